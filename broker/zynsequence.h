#pragma once
#include <cstdint>
#include <vector>

#include "broker/zyntype.h"

// A value made of elements of the element type (the referenced type):
// arrays laid out in place, safe arrays and strings behind a handle. Index
// vectors run first index fastest, as the interpreter lays out its arrays,
// so that arrays crossing the broker keep their order.
class ZynSequence : public ZynType {
public:
  // The sequence takes the layout of a representation (a handle type) when
  // it has one.
  ZynSequence(ZuAtom* name, ZynType* representation, ZynType* element,
              uint8_t code = ZynTypeSequence);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;
  ZynType* Resolve() override { return representation_; }
  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  // Element by element.
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  // Frees every element (nothing when they are flat).
  void FreeValue(void* value, intptr_t extra) override;

  // Dimensions of the value (asked without a value: of the type).
  virtual int32_t DimensionCount(void* value);
  // Copies each dimension's element count and lower bound (either output
  // may be absent); answers the fixed maximum or first extent.
  virtual int32_t Bounds(void* value, int32_t* extents, int32_t* lowers) = 0;
  // The address of the element at the index vector; null when outside.
  virtual void* ElementAddress(void* value, const int32_t* indexes) = 0;
  // Sets the first extent; here only the current one succeeds.
  virtual int32_t SetLength(void* value, int32_t count);
  virtual int32_t Lock(void*) { return 1; }
  virtual void Unlock(void*) {}

  // Converts the source's elements into the target's, which has the same
  // shape; 0 or a failure kind.
  int32_t ConvertElements(ZynType* source, void* value, void* target, int32_t assign,
                          uint32_t flags, intptr_t extra);
  // Frees or initialises the elements of a one-dimensional value from the
  // index (counted from the lower bound) on.
  void FreeElementsFrom(void* value, int32_t index, intptr_t extra);
  void InitElementsFrom(void* value, int32_t index);

  ZynType* Element() const { return Referenced(); }
  ZynType* Representation() const { return representation_; }

protected:
  // The value's shape: extents and lower bounds per dimension.
  struct Shape {
    std::vector<int32_t> extents;
    std::vector<int32_t> lowers;
    int64_t Count() const;
  };
  Shape ShapeOf(void* value);
  // Walks the element addresses of a value in index order (first index
  // fastest), from an element number on.
  class Cursor {
  public:
    Cursor(ZynSequence* sequence, void* value, const Shape& shape, int64_t first);
    void* Address() const { return address_; }
    void Next();

  private:
    ZynSequence* sequence_;
    void* value_;
    const Shape& shape_;
    std::vector<int32_t> index_;
    char* address_ = nullptr;
  };

private:
  ZynType* representation_ = nullptr;
};
