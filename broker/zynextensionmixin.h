#pragma once
#include <cstdint>

#include "foundation/zumixin.h"

class ZynClass;
class ZynObjectBinding;

// The "ZU:Pellandrix.Mixin.Extension" mixin of a class (ZynExtensionMixinId):
// the classes that extend it with further members, and what the
// interpreter tells it about the instances it holds. Adapter libraries
// implement it; the class's CreateMixin hands it out.
class ZynExtensionMixin : public ZuMixin {
public:
  // The extension classes, a null-terminated array that the mixin keeps.
  virtual ZynClass* const* ExtensionClasses() = 0;
  // A binding of the instance that the binding holds as an instance of
  // the extension class, or none when the extension does not take it. The
  // caller owns a binding given.
  virtual ZynObjectBinding* Rebind(ZynClass* cls, ZynObjectBinding* binding,
                                   ZynClass* extensionClass) = 0;
  // The instance to keep for a binding that Rebind made.
  virtual void* InstanceOf(ZynObjectBinding* binding) = 0;
  // The interpreter dropped its reference to the instance; the answer is
  // handed back to the caller.
  virtual int32_t Released(void* instance) = 0;
};
