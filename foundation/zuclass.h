#pragma once
#include <atomic>

#include "foundation/zuobject.h"
#include "foundation/zustring.h"

// The identity of one class: its name and its parent's descriptor (NULL for
// the root). One per class, built on first use and never freed.
class ZuClassDescriptor : public ZuObject {
public:
  ZuClassDescriptor(const char* name, ZuClassDescriptor* parent);

  // A descriptor has no descriptor of its own.
  ZuClassDescriptor* GetClassDescriptor() const override { return nullptr; }

  const char* Name() const { return name_.Text(); }
  ZuClassDescriptor* Parent() const { return parent_; }
  // Whether the class's name is the text (case-sensitive; NULL is the empty
  // name).
  bool HasName(const char* name) const { return name_.EqualsCStr(name) != 0; }

  // Whether the descriptor is this one or an ancestor's.
  virtual bool DerivesFrom(const ZuClassDescriptor* descriptor) const;
  // Whether this class or an ancestor has the name (case-sensitive; NULL is
  // the empty name).
  virtual bool DerivesFromNamed(const char* name) const;

private:
  ZuString name_;
  ZuClassDescriptor* parent_;
};

// The body of a class's descriptor getter: returns the descriptor in slot,
// building it under the class lock on first use with the name and the
// descriptor from the parent's getter (NULL for the root). Leaves the slot
// NULL when memory runs out, so the next call tries again. Usage:
//   ZuClassDescriptor* ZuRefObject::ClassDescriptor() {
//     static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
//     return ZuEnsureClassDescriptor(descriptor, "ZuRefObject", &ZuObject::ClassDescriptor);
//   }
ZuClassDescriptor* ZuEnsureClassDescriptor(std::atomic<ZuClassDescriptor*>& slot,
                                           const char* name,
                                           ZuClassDescriptor* (*parent)());
