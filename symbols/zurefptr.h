#pragma once
#include <utility>

#include "foundation/zurefobject.h"

// One counted hold on a ZuRefObject: made from a pointer it adds a
// reference, and it releases it when it goes. The default holds NULL.
class ZuRefPtr {
public:
  ZuRefPtr() = default;
  explicit ZuRefPtr(ZuRefObject* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  ZuRefPtr(const ZuRefPtr& other) : ZuRefPtr(other.object_) {}
  ZuRefPtr& operator=(const ZuRefPtr& other) {
    ZuRefPtr copy(other);
    std::swap(object_, copy.object_);
    return *this;
  }
  ~ZuRefPtr() {
    if (object_) object_->Release();
  }

  ZuRefObject* Get() const { return object_; }

private:
  ZuRefObject* object_ = nullptr;
};
