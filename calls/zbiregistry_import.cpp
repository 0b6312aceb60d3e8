// Registry functions, constants, types, classes and class members declared
// as compiler symbols.
#include "broker/zynadapter.h"
#include "broker/zynargument.h"
#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zynconstant.h"
#include "broker/zynfunction.h"
#include "broker/zynfundamental.h"
#include "broker/zynobjectref.h"
#include "broker/zynproperty.h"
#include "broker/zyntyperegistry.h"
#include "calls/zbiheld.h"
#include "calls/zbiimporttypes.h"
#include "calls/zbimember.h"
#include "calls/zbiregistry.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bipredef.h"
#include "symbols/biproc.h"
#include "symbols/biprocdecl.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_scope.h"

namespace {

// Calling-convention words of registry implementations.
constexpr uint16_t kConventionC = 0x41;
constexpr uint16_t kConventionCVariant = 0x8041;
constexpr uint16_t kConventionFastCall = 0xFFFE;
constexpr uint16_t kConventionThisCall = 0xFFFF;
constexpr uint16_t kConventionPascal = 0x16A;

// An argument that receives the registry's own value for it (computed,
// static "SignedInt" -1) is not declared.
constexpr int16_t kComputedByRegistry = -1;

// The interpreter type of a registry type, with the name of the type the
// interpreter takes (the replacement's, else the type's own).
struct InterpType {
  int32_t code = 0;
  const char* name = nullptr;
};

InterpType MapType(ZynType* type) {
  if (!type) type = ZynBuiltInType(ZynSubVoid);
  ZynType* replacement = nullptr;
  InterpType mapped;
  mapped.code = ZbiCvtToInterpType(type, &replacement);
  mapped.name = (replacement ? replacement : ZynStripAliases(type))->Name()->Text();
  ZynRelease(replacement);
  return mapped;
}

void ImportArguments(ZynFunction* function, RegistryParameterDeclarer parameter,
                     BiSymbol* procedure) {
  ZynVector arguments = function->Arguments();
  for (int32_t i = 0; i < arguments.Count(); ++i) {
    auto* argument = static_cast<ZynArgument*>(arguments.At(i));
    if (!ZbiIsDeclaredArgument(argument)) continue;
    const uint32_t flags = argument->Flags();
    const bool computed = flags & ZynArgComputed;
    const InterpType type = MapType(argument->Type());
    const void* staticValue =
        (flags & ZynArgStaticValue) && !computed ? argument->StaticValue().Value() : nullptr;
    parameter(argument->Name()->Text(), type.code, type.name, (flags & ZynArgWithoutValue) != 0,
              (flags & ZynArgHidden) != 0 || computed, (flags & ZynArgViaPointer) != 0,
              (flags & kFlagGlue29) != 0, staticValue, procedure);
  }
}

// Roles of imported accessors.
constexpr int32_t kRoleGetter = 1;
constexpr int32_t kRoleSetter = 0;

int32_t FlagOf(uint32_t flags, uint32_t bit) { return (flags & bit) != 0 ? 1 : 0; }

// Declares the property of the class symbol with its accessors; an indexed
// property gets the index arguments of its getter (else its setter) as its
// own parameters.
void ImportProperty(ZynCodedProperty* property, ZynFunction* getter, ZynFunction* setter,
                    const RegistryDeclarers& declarers, BiSymbol* classSymbol) {
  const uint32_t flags = property->Flags();
  const InterpType type = MapType(property->Type());
  const char* name = property->Name()->Text();
  BiSymbol* symbol = nullptr;
  if (flags & ZynPropertyIndexed) {
    symbol = declarers.indexedProperty(name, type.code, type.name, classSymbol);
    if (symbol) ImportArguments(getter ? getter : setter, declarers.parameter, symbol);
  } else {
    symbol = declarers.property(name, type.code, type.name, FlagOf(flags, ZynPropertyDefault),
                                FlagOf(flags, ZynPropertyReadOnly),
                                FlagOf(flags, ZynPropertyWriteOnly),
                                FlagOf(flags, ZynPropertyExpressionTest), classSymbol);
  }
  if (!symbol) return;
  if (getter) ZbiImportFunction(getter, declarers.procedure, declarers.parameter, kRoleGetter, symbol);
  if (setter) ZbiImportFunction(setter, declarers.procedure, declarers.parameter, kRoleSetter, symbol);
  PropertyParameterCounts(symbol);
}

// The members a class brings along when it is imported: its default
// properties (indexed ones are imported one by one), the last first, then
// its constructor and destructor. They are declared once the class is
// bound, as its other members are, so that calls bind them to the class
// of the object they are made on.
void ImportClassMembers(ZynClass* cls, const RegistryDeclarers& declarers, BiSymbol* classSymbol) {
  ZynVector properties = cls->Members(true, ZbiFilterProperties);
  for (int32_t i = properties.Count() - 1; i >= 0; --i) {
    auto* property = dynamic_cast<ZynCodedProperty*>(properties.At(i));
    if (!property) continue;
    const uint32_t flags = property->Flags();
    if ((flags & ZynPropertyIndexed) || !(flags & ZynPropertyDefault)) continue;
    ZbiHeld<ZynFunction> getter(property->Getter());
    ZbiHeld<ZynFunction> setter(property->Setter());
    ImportProperty(property, getter.get(), setter.get(), declarers, classSymbol);
  }
  ZbiHeld<ZynFunction> constructor(cls->Constructor());
  if (constructor)
    ZbiImportFunction(constructor.get(), declarers.procedure, declarers.parameter,
                      kRoleConstructor, classSymbol);
  ZbiHeld<ZynFunction> destructor(cls->Destructor());
  if (destructor)
    ZbiImportFunction(destructor.get(), declarers.procedure, declarers.parameter, kRoleDestructor,
                      classSymbol);
}

// The class's function of that name, case ignored, the last one first.
ZynFunction* FunctionNamed(ZynClass* cls, const char* name) {
  ZynVector functions = cls->Members(true, ZbiFilterFunctions);
  ZuAtom* wanted = ZuIntern(name);
  for (int32_t i = functions.Count() - 1; i >= 0; --i) {
    auto* function = dynamic_cast<ZynFunction*>(functions.At(i));
    if (function && ZynNamesMatch(function->Name(), wanted, 1)) {
      function->AddRef();
      return function;
    }
  }
  return nullptr;
}

}  // namespace

bool ZbiIsDeclaredArgument(ZynArgument* argument) {
  const uint32_t flags = argument->Flags();
  if ((flags & ZynArgHidden) && (flags & ZynArgSelf)) return false;
  if (!(flags & ZynArgComputed) || !(flags & ZynArgStaticValue)) return true;
  ZynTypedValue& value = argument->StaticValue();
  ZynType* type = value.Type();
  const bool signedInt = type && type->RegistryIndex() == ZynSubSignedInt && value.Value();
  return !(signedInt && *static_cast<const int16_t*>(value.Value()) == kComputedByRegistry);
}

int32_t ZbiCallingStateOf(uint16_t callFlags) {
  switch (callFlags) {
    case kConventionC:
    case kConventionCVariant: return 1;
    case kConventionFastCall: return 3;
    case kConventionThisCall: return 4;
    case kConventionPascal: return 5;
    default: return 1;
  }
}

BiSymbol* ZbiImportFunction(ZynFunction* function, RegistryProcedureDeclarer procedure,
                            RegistryParameterDeclarer parameter, int32_t role,
                            BiSymbol* owner) {
  uint16_t callFlags = 0;
  void* self = nullptr;
  void* entry = function->GetImplementation(nullptr, nullptr, &self, &callFlags);
  const InterpType result = MapType(function->Type());
  BiSymbol* symbol =
      procedure(function->Name()->Text(), result.code, result.name, function, entry,
                ZbiCallingStateOf(callFlags), (function->Flags() & ZynFunctionVariadic) != 0,
                role, owner);
  if (symbol) ImportArguments(function, parameter, symbol);
  return symbol;
}

int32_t ZbiImportRegistryFunction(const char* name, ZiDecl* module,
                                  RegistryProcedureDeclarer procedure,
                                  RegistryParameterDeclarer parameter) {
  auto* function = static_cast<ZynFunction*>(ZbiLookup(module, name, ZbiFilterFunctions));
  if (!function) return -1;
  ZbiImportFunction(function, procedure, parameter, ZbiRoleFunction, nullptr);
  function->Release();
  return 0;
}

int32_t ZbiImportRegistryConstant(const char* name, ZiDecl* module,
                                  RegistryConstantDeclarer constant, BiSymbol* symbol) {
  ZynToplevel* found = ZbiLookup(module, name, ZbiFilterConstants);
  auto* registryConstant = dynamic_cast<ZynConstant*>(found);
  if (!registryConstant) {
    ZynRelease(found);
    return -1;
  }
  ZynType* type = registryConstant->Type();
  ZynType* replacement = nullptr;
  const int32_t code = ZbiCvtToInterpType(type, &replacement);
  if (replacement) {
    // A constant holds its value as it is: one the interpreter reads only
    // through another type cannot be declared.
    ZynRelease(replacement);
    registryConstant->Release();
    RaiseError(kTypeMismatch);
    return -1;
  }
  // The adapter keeps the constant, whose value the symbol's storage is.
  constant(registryConstant->Name()->Text(), code, ZynStripAliases(type)->Name()->Text(),
           registryConstant, registryConstant->Value().Value(), 0, symbol);
  registryConstant->Release();
  return 0;
}

int32_t ZbiGetObjectConstant(BiSymbol* variable, const char** className, uintptr_t* handle) {
  BiSymbol* module = variable;
  while (module && module->kind != kSymbolModule) module = module->parent;
  ZynToplevel* found =
      variable ? ZbiLookup(module ? module->decl : nullptr, variable->name, ZbiFilterConstants)
               : nullptr;
  auto* registryConstant = dynamic_cast<ZynConstant*>(found);
  ZynClass* cls = registryConstant ? ZynObjectRef::ClassOf(ZynStripAliases(registryConstant->Type())) : nullptr;
  const void* value = registryConstant ? registryConstant->Value().Value() : nullptr;
  int32_t result = -1;
  if (cls && value) {
    *className = cls->Name()->Text();
    *handle = *static_cast<const uintptr_t*>(value);
    result = 0;
  }
  ZynRelease(found);
  return result;
}

BiSymbol* ZbiImportRegistryType(ZiDecl* module, const char* name) {
  if (BiSymbol* imported = ZbiImportedType(name)) return imported;
  ZynToplevel* found = ZbiLookup(module, name, ZbiFilterTypes);
  if (!found) return nullptr;
  auto* type = static_cast<ZynType*>(found);
  ZynType* replacement = nullptr;
  const int32_t code = ZbiCvtToInterpType(type, &replacement);
  // The symbol the mapping declared, else the built-in one of the code.
  BiSymbol* symbol = ZbiImportedType(ZynStripAliases(type)->Name()->Text());
  if (!symbol && code != 0) symbol = PredefinedTypeSymbol(code);
  ZynRelease(replacement);
  type->Release();
  return symbol;
}

int32_t ZbiImportRegistryClass(ZiDecl* module, const char* name,
                               const RegistryDeclarers& declarers, BiSymbol* classSymbol) {
  auto* found = static_cast<ZynClass*>(ZbiLookup(module, name, ZbiFilterClasses));
  if (!found) return -1;
  const bool firstImport =
      !classSymbol->registryBinding || !classSymbol->registryBinding->boundClass;
  if (!classSymbol->registryBinding) {
    classSymbol->registryBinding =
        static_cast<RegistryBinding*>(ZuCalloc(1, sizeof(RegistryBinding)));
    if (!classSymbol->registryBinding) {
      found->Release();
      return -1;
    }
  }
  RegistryBinding* binding = classSymbol->registryBinding;
  ZynRelease(binding->boundClass);
  binding->boundClass = found;
  // The broker keeps the adapter registered; the symbol names it only.
  ZynAdapter* adapter = found->Adapter();
  classSymbol->registryOwner = adapter;
  ZynRelease(adapter);
  if (firstImport) ImportClassMembers(found, declarers, classSymbol);
  return 0;
}

bool ZbiImportClassMember(RegistryBinding* registryClass, const char* name,
                          const RegistryDeclarers& declarers, BiSymbol** classSymbol,
                          bool useExtensions) {
  ZynClass* cls = registryClass ? registryClass->boundClass : nullptr;
  if (!cls || !name) return false;
  // The classes the member's types name are its adapter's, which the
  // program may know only through the qualified name of this class.
  BiSymbol* module = CurrentModule();
  ZbiAdapterAskedLast adapter(module ? module->decl : nullptr, (*classSymbol)->registryOwner);
  ZynClass* found = cls;
  ZbiHeld<ZynCodedProperty> property(ZbiFindProperty(&found, name, nullptr, useExtensions));
  if (property) {
    ZbiHeld<ZynFunction> getter(property->Getter());
    ZbiHeld<ZynFunction> setter(property->Setter());
    if (getter || setter) {
      // A property of an extension class belongs to that class's symbol.
      if (found != cls) {
        BiSymbol* extension = GetClassByName(found->Name()->Text(), true, true);
        if (!extension) return false;
        *classSymbol = extension;
      }
      ImportProperty(property.get(), getter.get(), setter.get(), declarers, *classSymbol);
      return true;
    }
  }
  ZbiHeld<ZynFunction> function(FunctionNamed(cls, name));
  if (!function) return false;
  return ZbiImportFunction(function.get(), declarers.procedure, declarers.parameter,
                           ZbiRoleFunction, *classSymbol) != nullptr;
}
