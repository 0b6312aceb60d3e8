#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/zuobject.h"

// A shared object with a reference count, 0 after construction: the holders
// that share it raise the count, and the release that finds it at 1 or
// below destroys the object. The count changes atomically.
class ZuRefObject : public ZuObject {
public:
  // "ZuRefObject", parent "ZuObject".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Adds a reference; returns the new count.
  int32_t AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t References() const { return references_.load(std::memory_order_acquire); }
  // Drops a reference: returns the count left while it is above 0;
  // otherwise (it reached 0, or was 0 already) Destroy runs and its answer
  // is returned.
  int32_t Release();
  // Deletes the object and returns 0; subclasses run their own end-of-life
  // steps first.
  virtual int32_t Destroy();

private:
  std::atomic<int32_t> references_{0};
};

// A shared object without a class descriptor, counted like ZuRefObject;
// ZuRefArray holds its elements by it.
class ZuRefCounted : public ZuExtensible {
public:
  int32_t AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t References() const { return references_.load(std::memory_order_acquire); }
  // As ZuRefObject::Release.
  int32_t Release();
  // Deletes the object and returns 0.
  virtual int32_t Destroy();

private:
  std::atomic<int32_t> references_{0};
};
