#include "broker/zyntypedvalue.h"

#include <new>

#include "broker/zynobjectbinding.h"
#include "broker/zynclass.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynfunction.h"
#include "broker/zynobjectref.h"

ZynTypedValue::ZynTypedValue(intptr_t value, ZynBase* object, bool destroy, bool release) {
  Set(value, object, destroy, release);
}

ZynTypedValue& ZynTypedValue::operator=(const ZynTypedValue& other) {
  Assign(other);
  return *this;
}

void ZynTypedValue::Set(intptr_t value, ZynBase* object, bool destroy, bool release) {
  Release();
  type_ = ZynHold(object ? object->Type() : nullptr);
  record_ = new (std::nothrow) Record{value, 1, destroy, release, ZynHold(type_)};
}

void ZynTypedValue::Assign(const ZynTypedValue& other) {
  if (this == &other) return;
  Release();
  type_ = ZynHold(other.type_);
  record_ = other.record_;
  if (record_) ++record_->count;
}

void ZynTypedValue::SetFlags(bool destroy, bool release) {
  if (!record_) return;
  record_->destroy = destroy;
  record_->release = release;
}

namespace {

// Ends an instance that a typed value owns: with destroy, the class's
// destructor runs on it when the class has one; else the class takes it
// back.
void EndInstance(ZynClass* cls, void* instance, bool destroy) {
  ZynFunction* destructor = destroy ? cls->Destructor() : nullptr;
  if (!destructor) {
    cls->ReleaseInstance(instance);
    return;
  }
  const ZynObjectBinding self(instance, cls);
  delete ZynCallFunction(destructor, &self, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
  destructor->Release();
}

}  // namespace

void ZynTypedValue::Release() {
  if (Record* record = record_; record && --record->count <= 0) {
    ZynType* type = record->type;
    if ((record->destroy || record->release) && type) {
      // Exactly an object reference of a class: the instance is destroyed
      // or goes back to its class. Any other value is freed by its type.
      auto* reference = type->GetClassDescriptor() == ZynObjectRef::ClassDescriptor()
                            ? static_cast<ZynObjectRef*>(type)
                            : nullptr;
      if (reference && reference->Class()) {
        if (record->value)
          EndInstance(reference->Class(), reinterpret_cast<void*>(record->value), record->destroy);
      } else {
        type->FreeValue(&record->value, 0);
      }
    }
    ZynRelease(type);
    delete record;
  }
  record_ = nullptr;
  ZynRelease(type_);
  type_ = nullptr;
}
