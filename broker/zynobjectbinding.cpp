#include "broker/zynobjectbinding.h"

#include "broker/zynclass.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynfunction.h"

ZynObjectBinding::ZynObjectBinding(void* instance, ZynClass* boundClass) {
  Set(boundClass, instance, ZynBindingKeeps);
}

ZynObjectBinding::~ZynObjectBinding() {
  Release(false);
  Drop();
}

void ZynObjectBinding::Drop() {
  ZynRelease(class_);
  class_ = nullptr;
}

void ZynObjectBinding::Set(ZynClass* boundClass, void* instance, int32_t mode) {
  if (boundClass) boundClass->AddRef();
  Drop();
  class_ = boundClass;
  instance_ = instance;
  mode_ = mode;
}

void ZynObjectBinding::Release(bool keepInstance) {
  if (!instance_ || !class_) return;
  if (!keepInstance && mode_ == ZynBindingReleases) {
    class_->ReleaseInstance(instance_);
  } else if (!keepInstance && mode_ == ZynBindingDestroys) {
    if (ZynFunction* destructor = class_->Destructor()) {
      ZynVector none(false);
      delete ZynCallFunction(destructor, this, &none, nullptr, nullptr, nullptr, nullptr, 0, 0);
      destructor->Release();
    }
  }
  instance_ = nullptr;
  mode_ = ZynBindingKeeps;
}
