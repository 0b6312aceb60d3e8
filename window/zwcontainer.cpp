/*
 * Gives Container, Drawable and Primitive their runtime class descriptors, each obtained with its
 * parent's accessor, so that the chain runs from Drawable through Container to GuiComponent, and
 * from Primitive straight to GuiComponent.
 */
#include "window/zwcontainer.h"

#include "foundation/zuclass.h"

ZuClassDescriptor* Container::ClassDescriptor() {
  // Constant-initialised, so it is already NULL before any dynamic initialiser can ask for the
  // class.
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "Container", &GuiComponent::ClassDescriptor);
}

ZuClassDescriptor* Container::GetClassDescriptor() const { return ClassDescriptor(); }

ZuClassDescriptor* Drawable::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "Drawable", &Container::ClassDescriptor);
}

ZuClassDescriptor* Drawable::GetClassDescriptor() const { return ClassDescriptor(); }

ZuClassDescriptor* Primitive::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "Primitive", &GuiComponent::ClassDescriptor);
}

ZuClassDescriptor* Primitive::GetClassDescriptor() const { return ClassDescriptor(); }
