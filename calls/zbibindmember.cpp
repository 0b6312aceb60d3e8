// A call of a registry procedure or member bound to its registry function:
// the function, its implementation entry, its calling state, and the
// interpreter types of its parameters and result.
#include "broker/zynargument.h"
#include "broker/zynclass.h"
#include "broker/zynfunction.h"
#include "broker/zynobjectbinding.h"
#include "broker/zynobjectref.h"
#include "broker/zynproperty.h"
#include "broker/zynreference.h"
#include "calls/bicallbinding.h"
#include "calls/zbiimporttypes.h"
#include "calls/zbimember.h"
#include "calls/zbiregistry.h"
#include "foundation/zualloc.h"
#include "symbols/biresolveclass.h"
#include "symbols/biresolvetype.h"

namespace {

// A class whose members are bound as free registry functions.
constexpr uint32_t kMembersAreFree = kFlagDefined;
// A registry class known by name only is looked up by its name.
constexpr uint32_t kLookedUpByName = kFlagDeclaredOnly;
// Result conversion word of a result with a replacement type.
constexpr int32_t kResultReplaced = 2;

BiSymbol* NearestClass(BiSymbol* symbol) {
  for (BiSymbol* scope = symbol ? symbol->parent : nullptr; scope; scope = scope->parent)
    if (scope->kind == kSymbolType) return scope;
  return nullptr;
}

// The name a member is called by: an accessor's is its property's.
const char* MemberName(BiSymbol* member) {
  BiSymbol* parent = member->parent;
  return parent && parent->kind == kSymbolProperty ? parent->name : member->name;
}

ZiDecl* DeclOf(BiSymbol* module) { return module ? module->decl : nullptr; }

// The registry class a call of the class symbol's members goes to (a new
// use reference), or none.
ZynClass* ClassOfSymbol(BiSymbol* classSymbol, BiSymbol* module) {
  if (!classSymbol) return nullptr;
  RegistryBinding* binding = classSymbol->registryBinding;
  if ((classSymbol->flags & kFlagExternal) && !(classSymbol->flags & kLookedUpByName) && binding &&
      binding->boundClass) {
    binding->boundClass->AddRef();
    return binding->boundClass;
  }
  // A class imported through its adapter is looked up there.
  ZiDecl* decl = DeclOf(module);
  if (classSymbol->registryOwner) ZbiUseRegistryAdapter(decl, classSymbol->registryOwner);
  auto* cls = static_cast<ZynClass*>(ZbiLookup(decl, classSymbol->name, ZbiFilterClasses));
  if (classSymbol->registryOwner) ZbiUseRegistryAdapter(decl, nullptr);
  return cls;
}

void FollowClass(BiSymbol** classSymbol, ZynClass* found) {
  if (BiSymbol* symbol = GetClassByName(found->Name()->Text(), true, true)) *classSymbol = symbol;
}

// The function of the member in the class (none: its constructor), with
// the accessor mode a property's accessor gets.
ZynFunction* FindInClass(ZynClass* cls, const char* name, int32_t wantedResult,
                         ZynObjectBinding** binding, BiSymbol** classSymbol, int32_t* mode) {
  if (!name) return cls->Constructor();
  ZynClass* found = cls;
  if (ZynCodedProperty* property = ZbiFindProperty(&found, name, binding, true)) {
    FollowClass(classSymbol, found);
    ZynFunction* function = nullptr;
    if (wantedResult == kTypeNone) {
      function = ZbiFindMethod(&found, name, nullptr);
      if (!function && (function = property->Setter())) *mode = kAccessorLet;
    } else if ((function = property->Getter())) {
      *mode = kAccessorGet;
    }
    property->Release();
    return function;
  }
  found = cls;
  ZynFunction* method = ZbiFindMethod(&found, name, binding);
  if (method) FollowClass(classSymbol, found);
  return method;
}

// A free function: on the search list, or in the adapter it was imported
// from.
ZynFunction* FindFreeFunction(BiSymbol* member, BiSymbol* module) {
  ZiDecl* decl = DeclOf(module);
  if (member->registryOwner) ZbiUseRegistryAdapter(decl, member->registryOwner);
  auto* function =
      static_cast<ZynFunction*>(ZbiLookup(decl, MemberName(member), ZbiFilterFunctions));
  if (member->registryOwner) ZbiUseRegistryAdapter(decl, nullptr);
  return function;
}

ZynFunction* FindFunction(BiSymbol* member, BiSymbol* module, int32_t wantedResult,
                          ZynObjectBinding** binding, BiSymbol** classSymbol, int32_t* mode) {
  if (member && member->kind == kSymbolNative && member->kindWords.native.registryFunction) {
    auto* function = static_cast<ZynFunction*>(member->kindWords.native.registryFunction);
    function->AddRef();
    return function;
  }
  BiSymbol* enclosing = NearestClass(member);
  const bool freeFunction = member && (!enclosing || (enclosing->flags & kMembersAreFree));
  if (freeFunction) return FindFreeFunction(member, module);
  ZynClass* cls = ClassOfSymbol(*classSymbol, module);
  if (!cls) return nullptr;
  ZynFunction* function =
      FindInClass(cls, member ? MemberName(member) : nullptr, wantedResult, binding, classSymbol,
                  mode);
  cls->Release();
  return function;
}

// The type a reference stands for: its target.
ZynType* Dereferenced(ZynType* type) {
  auto* reference = dynamic_cast<ZynReference*>(type);
  return reference ? reference->Target() : type;
}

bool IsBoundParameter(ZynArgument* argument) {
  return ZbiIsDeclaredArgument(argument) && !(argument->Flags() & ZynArgComputed);
}

void BindParameter(ParameterBinding& entry, ZynArgument* argument) {
  ZynType* type = argument->Type();
  ZynType* replacement = nullptr;
  entry.typeCode = static_cast<uint8_t>(ZbiCvtToInterpType(type, &replacement));
  entry.registryType = type;
  if (type) type->AddRef();
  entry.replacement = replacement;
  const bool viaPointer = (argument->Flags() & ZynArgViaPointer) != 0;
  if (viaPointer) {
    entry.typeCode |= kTypeByRef;
    entry.viaPointer = 1;
  }
  if (replacement) entry.conversionMode = viaPointer ? kConvertViaPointer : kConvertReplacement;
}

// The parameters of a function that is not variadic, one entry per
// argument a call supplies.
void BindParameters(ZynFunction* function, CallCacheEntry* record) {
  if (function->Flags() & ZynFunctionVariadic) {
    record->parameterCount = -1;
    return;
  }
  ZynVector arguments = function->Arguments();
  int32_t count = 0;
  for (int32_t i = 0; i < arguments.Count(); ++i)
    if (IsBoundParameter(static_cast<ZynArgument*>(arguments.At(i)))) ++count;
  record->parameterCount = count;
  if (count == 0) return;
  record->parameters = static_cast<ParameterBinding*>(
      ZuCalloc(static_cast<uint32_t>(count), sizeof(ParameterBinding)));
  if (!record->parameters) {
    record->parameterCount = 0;
    return;
  }
  int32_t p = 0;
  for (int32_t i = 0; i < arguments.Count(); ++i) {
    auto* argument = static_cast<ZynArgument*>(arguments.At(i));
    if (IsBoundParameter(argument)) BindParameter(record->parameters[p++], argument);
  }
}

void BindResult(ZynFunction* function, CallCacheEntry* record) {
  ZynType* type = function->Type();
  if (!type) {
    record->resultType = kTypeNone;
    return;
  }
  if (type->IsA(ZynObjectRef::ClassDescriptor())) {
    record->resultType = kTypeObject;
    return;
  }
  ZynType* replacement = nullptr;
  record->resultType = ZbiCvtToInterpType(type, &replacement);
  if (!replacement) return;
  RegistryCallInfo& info = record->registry;
  info.resultReplacement = replacement;
  info.declaredResult = Dereferenced(type);
  ZynType* replaced = Dereferenced(replacement);
  info.replacementSize = replaced->Size();
  info.declaredSize = info.declaredResult->Size();
  info.resultConversion = kResultReplaced;
}

}  // namespace

int32_t ZbiBindMemberCall(BiSymbol* member, BiSymbol* module, int32_t wantedResult,
                          ZynObjectBinding** binding, BiSymbol** classSymbol,
                          CallCacheEntry* record) {
  int32_t mode = kAccessorNone;
  ZynFunction* function = FindFunction(member, module, wantedResult, binding, classSymbol, &mode);
  if (!function) return -1;
  uint16_t callFlags = 0;
  void* self = nullptr;
  void* instance = binding && *binding ? (*binding)->Instance() : nullptr;
  void* entry = function->GetImplementation(nullptr, instance, &self, &callFlags);
  if (!entry) {
    function->Release();
    return -1;
  }
  record->function = function;
  record->entry = entry;
  record->callingState = ZbiCallingStateOf(callFlags);
  record->accessorMode = mode;
  record->owningClass = *classSymbol;
  record->member = member;
  BindParameters(function, record);
  BindResult(function, record);
  return 0;
}

void ZbiUnbindMemberCall(CallCacheEntry* record) {
  for (int32_t p = 0; p < record->parameterCount; ++p) {
    ZynRelease(record->parameters[p].registryType);
    ZynRelease(record->parameters[p].replacement);
  }
  ZuFree(record->parameters);
  record->parameters = nullptr;
  record->parameterCount = 0;
  ZynRelease(record->registry.resultReplacement);
  record->registry = {};
  ZynRelease(record->function);
  record->function = nullptr;
  record->entry = nullptr;
}
