/*
 * Ties a native instance to its class's mixin binding and unties it again. Set references and
 * enters the binding and has the storage words filled. Release undoes this in reverse, disposing
 * of the instance in between, while the reference lasts until the next Set or the destructor.
 */
#include "broker/zynobjectbinding.h"

#include <new>

#include "broker/zynclass.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynfunction.h"
#include "broker/zynmixinbinding.h"

ZynObjectBinding::ZynObjectBinding(void* instance, ZynClass* boundClass) {
  ZynMixinBinding* binding =
      ZynMixinBinding::Obtain(boundClass, nullptr, nullptr, nullptr, nullptr, 0);
  Set(binding, instance, 0, ZynBindingKeeps);
  // Set has taken its own reference, so the one from Obtain is dropped here.
  if (binding) binding->Release();
}

ZynObjectBinding::~ZynObjectBinding() {
  Release(false);
  if (binding_) binding_->Release();
}

ZynClass* ZynObjectBinding::Class() const {
  return binding_ ? binding_->BoundClass() : nullptr;
}

intptr_t ZynObjectBinding::StorageWord(int32_t index) const {
  if (!storage_ || !binding_ || index < 0 || index >= binding_->StorageCount()) return 0;
  return storage_[index];
}

void ZynObjectBinding::Set(ZynMixinBinding* binding, void* instance, int32_t memberIndex,
                           int32_t mode) {
  // Referenced before the old binding is dropped, so that setting the same binding again cannot
  // free it in between.
  if (binding) binding->AddRef();
  Release(true);
  if (binding_) binding_->Release();
  binding_ = binding;
  instance_ = instance;
  mode_ = mode;
  if (!binding_) return;
  binding_->Enter();
  entered_ = true;
  if (binding_->StorageCount() > 0) {
    storage_ = new (std::nothrow) intptr_t[binding_->StorageCount()]();
    firstStored_ = memberIndex < 0 ? 0 : memberIndex;
    // Without memory the binding stays entered but has no words, and StorageWord answers 0.
    if (storage_) binding_->InitObject(instance_, storage_, firstStored_);
  }
}

void ZynObjectBinding::FreeStorage() {
  if (!storage_) return;
  binding_->FreeObject(storage_, firstStored_);
  delete[] storage_;
  storage_ = nullptr;
  firstStored_ = 0;
}

void ZynObjectBinding::Release(bool keepInstance) {
  FreeStorage();
  ZynClass* cls = Class();
  if (instance_ && cls && !keepInstance) {
    if (mode_ == ZynBindingReleases) {
      cls->ReleaseInstance(instance_);
    } else if (mode_ == ZynBindingDestroys) {
      if (ZynFunction* destructor = cls->Destructor()) {
        ZynVector none(false);
        // The destructor gets this object as its self, so instance_ must stay set until the call
        // is over.
        delete ZynCallFunction(destructor, this, &none, nullptr, nullptr, nullptr, nullptr, 0, 0);
        destructor->Release();
      }
    }
  }
  instance_ = nullptr;
  mode_ = ZynBindingKeeps;
  // Every Enter is matched, with or without an instance, so that the
  // binding does not keep its class for ever.
  if (entered_) {
    entered_ = false;
    binding_->Leave();
  }
}
