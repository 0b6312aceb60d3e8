// The classes that registry instances really have, and what their
// extensions are told when the interpreter lets an instance go.
#include "broker/zynclass.h"
#include "broker/zynextensionmixin.h"
#include "broker/zynfunction.h"
#include "broker/zynmixinids.h"
#include "broker/zynobjectref.h"
#include "broker/zyntyperegistry.h"
#include "calls/zbiimporttypes.h"
#include "calls/zbimember.h"
#include "calls/zbiregistry.h"
#include "foundation/zualloc.h"
#include "symbols/biresolvetype.h"

namespace {

// The class the instance at the address really has, when the type is an
// object reference of a class (a new use reference), else none.
ZynClass* ActualClassOf(ZynType* type, void* value) {
  // The value is the address of the variable that holds the object pointer, not the object itself,
  // hence the cast to void**.
  ZynClass* cls = ZynObjectRef::ClassOf(type);
  return cls ? cls->ActualClass(static_cast<void**>(value)) : nullptr;
}

// Gives a new use reference by either route: ActualClass supplies one for a plain object
// reference, and the variant route takes its own. A missing type, or a variant that holds no
// object, gives null.
ZynClass* ReturnedClass(ZynType* type, void* value) {
  if (!type) return nullptr;
  if (type->RegistryIndex() != ZynIndexVariant) return ActualClassOf(type, value);
  void* inner = nullptr;
  int32_t owned = 0;
  ZynType* actual = type->Unwrap(value, &inner, &owned, nullptr, 0);
  ZynClass* cls = ZynObjectRef::ClassOf(actual) ? ZynObjectRef::ClassOf(actual) : nullptr;
  // The class was reached through the unwrapped type, so it gets its reference before that type is
  // released below.
  if (cls) cls->AddRef();
  // Unwrap reports through this flag whether the inner value was allocated for the caller;
  // otherwise it must not be freed here.
  if (owned) ZuFree(inner);
  ZynRelease(actual);
  return cls;
}

}  // namespace

const char* ZbiReturnClassName(ZynFunction* function, const char* name, BiSymbol* module,
                               void* value, ZynClass** cls) {
  *cls = nullptr;
  // A function passed in is counted up and a looked-up one arrives with its own reference, so the
  // single Release below balances both cases.
  ZynFunction* held = function;
  if (!held) held = static_cast<ZynFunction*>(
      ZbiLookup(module ? module->decl : nullptr, name, ZbiFilterFunctions));
  else held->AddRef();
  if (!held) return nullptr;
  *cls = ReturnedClass(held->Type(), value);
  held->Release();
  // The text belongs to the class and is not copied, so the caller needs the reference left in
  // *cls for as long as it reads the name.
  return *cls ? (*cls)->Name()->Text() : nullptr;
}

// Each step that fails falls back to the symbol passed in, so the result is null only when that
// symbol was null.
BiSymbol* ZbiDynamicClassSymbol(BiSymbol* classSymbol, void** instance) {
  RegistryBinding* binding = classSymbol ? classSymbol->registryBinding : nullptr;
  if (!binding || !binding->boundClass) return classSymbol;
  ZynClass* actual = ActualClassOf(binding->boundClass->Type(), instance);
  if (!actual) return classSymbol;
  ZynType* replacement = nullptr;
  // The converted type itself is not used and is released at once; the conversion has to run
  // before the class name is resolved.
  ZbiCvtToInterpType(actual->Type(), &replacement);
  ZynRelease(replacement);
  BiSymbol* symbol = ResolveTypeName(actual->Name()->Text(), false);
  // Released only now because the name text read in the line above belongs to the class.
  actual->Release();
  return symbol ? symbol : classSymbol;
}

// Returns 0 when there is no symbol, no binding, no bound class or no extension mixin; otherwise
// the extension's own answer.
int32_t ZbiNotifyExtensionRelease(void* instance, BiSymbol* classSymbol) {
  RegistryBinding* binding = classSymbol ? classSymbol->registryBinding : nullptr;
  ZynClass* cls = binding ? binding->boundClass : nullptr;
  if (!cls) return 0;
  auto* extension =
      dynamic_cast<ZynExtensionMixin*>(cls->Mixin(ZynExtensionMixinId, ZuMixinOwner()));
  return extension ? extension->Released(instance) : 0;
}
