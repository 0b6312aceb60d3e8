#pragma once
#include <cstdint>

#include "window/zwguicomponent.h"
#include "window/zwscale.h"

// A component that holds others (forms and frames, which this layer does
// not define): the operations its children call on it, and the scale its
// children's coordinates are expressed in. Abstract.
class Container : public GuiComponent, public ZwScaleContainer {
public:
  using GuiComponent::GuiComponent;

  // "Container", parent "GuiComponent".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
  const ZwScaleContainer* ScaleContainer() const override { return this; }

  // A child is going away.
  virtual void RemoveChild(GuiComponent* child) = 0;
  // A child whose focus-target flag is set is going away.
  virtual void FocusTargetRemoved() = 0;
  // A visible child's bounds (flag -1) or visibility (flag 0) changed.
  virtual void ChildLayoutChanged(void* layoutItem, int16_t flag) = 0;
  // A child is about to fire GotFocus.
  virtual void ChildGotFocus(int16_t flag) = 0;
  // A component below this top owner was disabled or hidden.
  virtual void ComponentUnavailable(GuiComponent* component) = 0;
  virtual GuiComponent* GetFocusComponent() = 0;
  virtual void SetFocusComponent(GuiComponent* component) = 0;
  virtual int16_t HasDefaultButton() = 0;
  virtual int16_t HasCancelButton() = 0;
  virtual void PressDefaultButton() = 0;
  virtual void PressCancelButton() = 0;
  // Whether the focus groups of the children pass on to this container's
  // own owner.
  virtual int16_t PassesGroupToOwner() = 0;
};

// A container that draws: mouse events on it come in its own scale.
class Drawable : public Container {
public:
  using Container::Container;

  // "Drawable", parent "Container".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
};

// The base of the dialogs: a GuiComponent with a class of its own.
class Primitive : public GuiComponent {
public:
  using GuiComponent::GuiComponent;

  // "Primitive", parent "GuiComponent".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
};
