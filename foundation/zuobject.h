#pragma once
#include "foundation/zuextensible.h"

class ZuClassDescriptor;

// The root of every class with a class descriptor. Class identity never uses
// the language's type information: each class has one ZuClassDescriptor
// (its name and its parent's descriptor), returned by GetClassDescriptor.
// A class of the system declares
//   static ZuClassDescriptor* ClassDescriptor();
//   ZuClassDescriptor* GetClassDescriptor() const override;
// and builds its descriptor with ZuEnsureClassDescriptor (zuclass.h).
class ZuObject : public ZuExtensible {
public:
  // The descriptor "ZuObject", the root, without a parent.
  static ZuClassDescriptor* ClassDescriptor();
  virtual ZuClassDescriptor* GetClassDescriptor() const;

  // Whether the object is exactly of the class.
  virtual bool IsClass(const ZuClassDescriptor* descriptor) const;
  // Whether the object's class name is the text (case-sensitive; NULL is the
  // empty name).
  virtual bool IsClassNamed(const char* name) const;
  // Whether the object is of the class or of one derived from it.
  virtual bool IsA(const ZuClassDescriptor* descriptor) const;
  // Whether the object's class or an ancestor has the name.
  virtual bool IsANamed(const char* name) const;
};
