#pragma once
#include <cstdint>

#include "foundation/zuobject.h"
#include "foundation/zuptrarray.h"

class GuiComponent;

// The controls of a top owner as its CollectControls lists them. The
// collection does not own its controls: discarding it releases the list
// only.
class ZwControlsCollection : public ZuObject {
public:
  explicit ZwControlsCollection(GuiComponent* component);

  // "ZwControlsCollection", parent "ZuObject".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int16_t Count() const { return static_cast<int16_t>(controls_.Count()); }
  GuiComponent* Item(int16_t index) const;
  void Remove(GuiComponent* component) { controls_.Remove(component); }

private:
  ZuPtrArray controls_;
};
