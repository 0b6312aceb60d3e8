/*
 * Declares native procedures and their parameters, either afresh or over restored symbols.
 * DeclareProcedure finds or makes the symbol, gives it a result type, marks drawing methods and
 * records the native entry; DeclareParameter then adds parameters to that procedure in the order
 * of its calls. While BindingRestoredSymbols holds, existing members and parameters are refreshed
 * in place, so they are not listed twice. Result and address types whose class cannot be found
 * become Object instead of failing.
 */
#include "symbols/biprocdecl.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "symbols/biresolveclass.h"
#include "symbols/birestorebinding.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitokencodes.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_options.h"

namespace {

// Classes whose drawing and printing methods compile as their statements.
constexpr const char* kDrawingClasses[] = {"Form",    "FormBase", "PictureBox",
                                           "Printer", "Drawable", "Debug"};

struct StatementMethod {
  const char* name;
  int32_t token;  // of the statement's keyword
  uint32_t flags;
};

constexpr StatementMethod kStatementMethods[] = {
    {"Print", kTokenPrint, kFlagStatementMethod | kFlagVariadic},
    {"Circle", kTokenCircle, kFlagStatementMethod},
    {"Scale", kTokenScale, kFlagStatementMethod},
    {"PSet", kTokenPSet, kFlagStatementMethod},
    {"Line", kTokenLine, kFlagStatementMethod},
};

// Clears as well as sets, because a restored symbol may still carry the bit from its earlier
// declaration.
void SetFlag(BiSymbol* symbol, uint32_t flag, bool on) {
  symbol->flags = on ? symbol->flags | flag : symbol->flags & ~flag;
}

bool IsProperty(const BiSymbol* owner) { return owner->kind == kSymbolProperty; }

// A role other than the getter means the Let accessor; the Set accessor is not reached from here.
// Returning a reference lets ExistingMember read the slot and NewMember fill it.
BiSymbol*& AccessorSlot(BiSymbol* property, int32_t role) {
  PropertyWords& words = property->kindWords.property;
  return role == kRolePropertyGetter ? words.getAccessor : words.letAccessor;
}

BiSymbol* MethodOfExactName(BiSymbol* classSymbol, const char* name) {
  for (BiSymbol* method = classSymbol->kindWords.type.methods; method; method = method->sibling) {
    if (std::strcmp(method->name, name) == 0) return method;
  }
  return nullptr;
}

// The member the owner already has in that role.
BiSymbol* ExistingMember(BiSymbol* owner, const char* name, int32_t role) {
  if (IsProperty(owner)) return AccessorSlot(owner, role);
  switch (role) {
    case kRoleConstructor: return owner->kindWords.type.constructor;
    case kRoleDestructor: return owner->kindWords.type.destructor;
    default: return MethodOfExactName(owner, name);
  }
}

// A new member attached to the owner in that role.
BiSymbol* NewMember(BiSymbol* owner, const char* name, int32_t role) {
  BiSymbol* member = NewSymbol(name, kSymbolNative);
  if (!member) return nullptr;
  member->parent = owner;
  // Used only when the owner is a class; a property's member goes into an accessor slot instead.
  TypeWords& words = owner->kindWords.type;
  if (IsProperty(owner)) {
    AccessorSlot(owner, role) = member;
  } else if (role == kRoleConstructor) {
    words.constructor = member;
  } else if (role == kRoleDestructor) {
    words.destructor = member;
  } else {
    // Added at the head, so the methods list runs newest first.
    member->sibling = words.methods;
    words.methods = member;
  }
  return member;
}

BiSymbol* ProcedureSymbol(const char* name, int32_t role, BiSymbol* owner) {
  if (!owner) {
    BiSymbol* symbol = FindOrDeclareName(name, nullptr, 0, true, false, nullptr);
    const BiSymbol* scope = SymbolScopeState().currentScope;
    // Inside an open procedure the name keeps the level FindOrDeclareName gave it. Elsewhere, with
    // no scope open or one of another kind, it is put at module level.
    if (symbol && !(scope && scope->kind == kSymbolProcedure)) symbol->scopeLevel = kScopeModule;
    return symbol;
  }
  BiSymbol* member = BindingRestoredSymbols() ? ExistingMember(owner, name, role) : nullptr;
  return member ? member : NewMember(owner, name, role);
}

// A type named for an address or user-Type result: the class of that name,
// or the type a function-pointer class stands for; NULL when there is none.
const BiSymbol* NamedResultType(int32_t typeCode, const char* typeName) {
  const BiSymbol* found = typeName ? FindClass(typeName, nullptr, false, false, nullptr) : nullptr;
  if (!found) return nullptr;
  // An address result needs a class with a typeSymbol. Without one it counts as unresolved, and
  // SetResultType then makes the result Object.
  if (typeCode == kTypeAddress && !found->typeSymbol) return nullptr;
  return found->typeCode == kTypeAddress ? found->typeSymbol : found;
}

void SetResultType(BiSymbol* procedure, int32_t typeCode, const char* typeName) {
  if (typeCode != kTypeAddress && typeCode != kTypeUserType) {
    procedure->typeCode = typeCode;
    procedure->size = TypeSize(typeCode);
    return;
  }
  if (const BiSymbol* type = NamedResultType(typeCode, typeName)) {
    procedure->typeSymbol = const_cast<BiSymbol*>(type);
    // The code comes from the type that was found, not from the argument, which only said that a
    // name had to be looked up.
    procedure->typeCode = type->typeCode;
    procedure->size = type->size;
  } else {
    // Cleared because a reused symbol may still point at the type of its earlier declaration.
    procedure->typeSymbol = nullptr;
    procedure->typeCode = kTypeObject;
    procedure->size = TypeSize(kTypeObject);
  }
}

void MarkStatementMethod(BiSymbol* procedure) {
  const BiSymbol* parent = procedure->parent;
  if (!parent || !parent->name) return;
  const auto drawing = [&](const char* name) { return NamesEqual(parent->name, name); };
  if (std::none_of(kDrawingClasses, kDrawingClasses + std::size(kDrawingClasses), drawing)) return;
  for (const StatementMethod& method : kStatementMethods) {
    if (!NamesEqual(procedure->name, method.name)) continue;
    // Print on a PictureBox gets kTokenPrint in value and both of its flags; a method of another
    // name in that class is left unmarked.
    procedure->value = method.token;
    procedure->flags |= method.flags;
  }
}

// The native entry keeps its object number while restored symbols are
// bound, so the p-code that names it reaches it.
void NumberNativeEntry(NativeWords& words) {
  // Zero means no number is held yet. In that case, outside binding, or when the old number cannot
  // be placed, the number comes from ObjectNumber.
  const auto number = static_cast<int32_t>(words.entryNumber);
  if (BindingRestoredSymbols() && number && PlaceObject(number, kObjectEntry, words.entry)) return;
  words.entryNumber = ObjectNumber(words.entry, kObjectEntry, true);
}

BiSymbol* ParameterOfExactName(BiSymbol* procedure, const char* name) {
  for (BiSymbol* parameter = procedure->kindWords.procedure.parameters; parameter;
       parameter = parameter->sibling) {
    if (std::strcmp(parameter->name, name) == 0) return parameter;
  }
  return nullptr;
}

void AppendParameter(BiSymbol* procedure, BiSymbol* parameter) {
  // Words 1 and 2 are the parameter list and count of every callable kind.
  ProcedureWords& words = procedure->kindWords.procedure;
  // The walk stops at the null link that ends the list, which is the list head itself when there
  // are no parameters, so one assignment serves both cases. The new parameter must arrive with no
  // sibling of its own.
  BiSymbol** link = &words.parameters;
  while (*link) link = &(*link)->sibling;
  *link = parameter;
  ++words.parameterCount;
}

}  // namespace

BiSymbol* DeclareProcedure(const char* name, int32_t resultTypeCode, const char* resultTypeName,
                           void* registryFunction, void* nativeEntry, int32_t callingValue,
                           int32_t variadic, int32_t memberRole, BiSymbol* owner) {
  BiSymbol* procedure = ProcedureSymbol(name, memberRole, owner);
  if (!procedure) return nullptr;
  if (owner && IsProperty(owner) && memberRole != kRolePropertyGetter)
    resultTypeCode = kTypeNone;  // a Let accessor
  // SetResultType leaves typeSymbol alone for a built-in result code, so the owner survives there;
  // an address or user-Type result replaces it.
  if (owner && !IsProperty(owner) && memberRole == kRoleConstructor) procedure->typeSymbol = owner;
  SetResultType(procedure, resultTypeCode, resultTypeName);
  procedure->kind = kSymbolNative;
  // Must come before MarkStatementMethod: for a Print method declared with variadic 0, this clears
  // the bit that the marking then sets.
  SetFlag(procedure, kFlagVariadic, variadic);
  procedure->flags |= kFlagExternal;
  MarkStatementMethod(procedure);

  // An accessor's owner is the property, so its class is one step further up.
  const BiSymbol* ownerClass = owner && IsProperty(owner) ? owner->parent : owner;
  // For a class bound to the registry the native words keep what they held, and no object number
  // is requested for the entry.
  if (ownerClass && ownerClass->registryBinding) return procedure;
  NativeWords& words = procedure->kindWords.native;
  words.registryFunction = registryFunction;
  words.callingValue = callingValue;
  words.entry = nativeEntry;
  if (nativeEntry) NumberNativeEntry(words);
  return procedure;
}

BiSymbol* DeclareParameter(const char* name, int32_t typeCode, const char* typeName,
                           int32_t optional, int32_t hidden, int32_t byReference,
                           int32_t flag3Inverse, const void* defaultValue, BiSymbol* procedure) {
  BiSymbol* parameter =
      BindingRestoredSymbols() ? ParameterOfExactName(procedure, name) : nullptr;
  // Remembered because only a new parameter is appended. A reused one is already in the list;
  // linking it again would close the list into a loop and count it twice.
  const bool isNew = !parameter;
  if (isNew && !(parameter = NewSymbol(name, kSymbolVariable))) return nullptr;
  parameter->parent = procedure;
  parameter->typeCode = typeCode;
  if (typeCode == kTypeUserType || typeCode == kTypeAddress || typeCode == kTypeArray) {
    parameter->size = TypeSize(kTypeAddress);
    parameter->typeSymbol = typeName ? GetClassByName(typeName, true, true) : nullptr;
    const bool objectClass = typeCode == kTypeAddress && parameter->typeSymbol &&
                             parameter->typeSymbol->typeCode == kTypeObject;
    // User Types, arrays and addresses of anything but an object class go by reference whatever
    // byReference says. For an object class, 0 clears the flag, while 1 sets it and also adds
    // kTypeByRef to the type code.
    SetFlag(parameter, kFlagByRef, !objectClass || byReference);
    if (objectClass && byReference) parameter->typeCode = kTypeObject | kTypeByRef;
  } else {
    parameter->size = TypeSize(typeCode);
    SetFlag(parameter, kFlagByRef, byReference);
    parameter->typeSymbol = BuiltinTypeSymbol(typeCode);
  }
  // The argument works in reverse: 0 sets the flag and any other value clears it.
  SetFlag(parameter, kFlagRegistryProperty, flag3Inverse == 0);
  SetFlag(parameter, kFlagHidden, hidden);
  SetFlag(parameter, kFlagStoredValue, defaultValue != nullptr);
  SetFlag(parameter, kFlagOptional, optional);
  parameter->kind = kSymbolVariable;
  parameter->storageClass = kStorageFrame;

  auto& value = parameter->kindWords.variable.storedValue;
  std::memset(value, 0, sizeof value);
  if (defaultValue) {
    // A 2-byte type copies two bytes and leaves the rest of the field zero; the clamp keeps a
    // larger size from running past it. A type given by name still has the pointer size here,
    // since ResolveParameterType sets a user Type's real size later.
    const auto size = std::clamp<int32_t>(parameter->size, 0, int32_t{sizeof value});
    std::memcpy(value, defaultValue, static_cast<size_t>(size));
  }
  if (isNew) AppendParameter(procedure, parameter);
  // Takes the declared typeCode, because parameter->typeCode may already be kTypeObject |
  // kTypeByRef. The parent must be set by now, as its name is compared with the type name.
  ResolveParameterType(parameter, typeCode, typeName);
  return parameter;
}

void ResolveParameterType(BiSymbol* parameter, int32_t typeCode, const char* typeName) {
  if (!typeName) return;
  if (typeCode == kTypeUserType) {
    // When no such Type is found, the typeSymbol and size set earlier stay as they are.
    if (BiSymbol* type = FindClass(typeName, nullptr, false, false, nullptr)) {
      parameter->typeSymbol = type;
      parameter->size = type->size;
    }
    return;
  }
  if (typeCode != kTypeAddress) return;
  // An object passed by reference keeps its mark.
  const int32_t byReferenceMark = parameter->typeCode & kTypeByRef;
  const BiSymbol* procedure = parameter->parent;
  BiSymbol* type = nullptr;
  if (!procedure || !NamesEqual(typeName, procedure->name)) {
    type = GetClassByName(typeName, true, true);
  } else if (const BiSymbol* found = FindClass(typeName, nullptr, false, false, nullptr)) {
    type = found->typeSymbol;
  }
  parameter->typeSymbol = type;
  // With no class and the mark set this gives kTypeObject | kTypeByRef; with no class and no mark,
  // plain kTypeObject.
  parameter->typeCode = (type ? type->typeCode : kTypeObject) | byReferenceMark;
}

BiSymbol* DeclareLateBoundMethod(BiSymbol* classSymbol, const char* name) {
  if (GetOptionTypeCheckingStatic()) return nullptr;
  // SetResultType does not look up "void", since kTypeNone needs no name. The null entry means no
  // object number is requested, and variadic is 1 because the parameters are not known.
  BiSymbol* method =
      DeclareProcedure(name, kTypeNone, "void", nullptr, nullptr, 0, 1, kRoleMethod, classSymbol);
  if (!method) return nullptr;
  // Replaces the kTypeNone that SetResultType stored; the size it set is kept.
  method->typeCode = 0;
  method->flags |= kFlagDeclaredOnly;
  return method;
}
