/*
 * Has a component fill a pointer array once, at construction, and then serves the entries by
 * index.
 */
#include "window/zwcontrols.h"

#include "foundation/zuclass.h"
#include "window/zwguicomponent.h"

ZwControlsCollection::ZwControlsCollection(GuiComponent* component) {
  component->CollectControls(&controls_);
}

ZuClassDescriptor* ZwControlsCollection::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZwControlsCollection", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZwControlsCollection::GetClassDescriptor() const { return ClassDescriptor(); }

GuiComponent* ZwControlsCollection::Item(int16_t index) const {
  // With 3 controls, indexes 0 to 2 pass, while -1 and 3 answer NULL.
  if (index < 0 || index >= Count()) return nullptr;
  return static_cast<GuiComponent*>(controls_.GetAt(index));
}
