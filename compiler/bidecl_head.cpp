/*
 * Checks the modifiers and name of a procedure head and finds or creates its symbol. A new symbol
 * gets its kind, result state and storage class, while an existing one must agree with the head
 * or, for a property, have room for another accessor. A property symbol holds one accessor per
 * head kind, and these are procedures or routines in their own right. The name token leaves with
 * its symbol, head kind and flags set, and the procedure scope is entered, so that the parameters
 * read next are declared inside it.
 */
#include <strings.h>

#include <cstring>

#include "compiler/bidecl_internal.h"
#include "compiler/bimemory.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biclass.h"
#include "symbols/bimodulename.h"
#include "symbols/bistorage.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

// Procedure heads: Sub, Function and Property Get, Let and Set, defined or
// declared, with their modifiers.

using namespace decl_internal;

namespace {

constexpr const char* kConstructorName = "_new";

// Any other token gives 0, which sets no bit and passes each check on the modifiers.
uint32_t ModifierBit(int32_t code) {
  switch (code) {
    case kTokenReadOnly: return kModifierReadOnly;
    case kTokenWriteOnly: return kModifierWriteOnly;
    case kTokenPublic: return kModifierPublic;
    case kTokenPrivate: return kModifierPrivate;
    case kTokenStatic: return kModifierStatic;
    default: return 0;
  }
}

// Expects a single bit, not a combination; whatever is not listed comes out as "Static".
const char* ModifierWord(uint32_t bit) {
  switch (bit) {
    case kModifierReadOnly: return "ReadOnly";
    case kModifierWriteOnly: return "WriteOnly";
    case kModifierPublic: return "Public";
    case kModifierPrivate: return "Private";
    default: return "Static";
  }
}

bool IsPropertyHead(int32_t headKind) {
  return headKind == kHeadPropertyGet || headKind == kHeadPropertyLet ||
         headKind == kHeadPropertySet;
}

// Sub New, written with the keyword New or as a name.
bool IsNewName(const TokenRecord* name) {
  return name->code == kTokenNew ||
         (name->code == kTokenIdentifier && strcasecmp(NameOf(name), "new") == 0);
}

// The name token becomes the identifier "_new".
void RenameConstructor(TokenRecord* name) {
  // Only an identifier token has a text to free here; the keyword New is renamed without that
  // step.
  if (name->code == kTokenIdentifier) ZuFree(name->payload.cString);
  const size_t length = std::strlen(kConstructorName) + 1;
  name->payload = {};
  name->payload.cString = static_cast<char*>(CompilerAllocZeroed(static_cast<uint32_t>(length)));
  std::memcpy(name->payload.cString, kConstructorName, length);
  name->code = kTokenIdentifier;
  name->flags |= kTokenFlagConstructor;
}

// An accessor of the head kind for the property: declared (kind 7) for a
// Declare, a procedure for a definition.
BiSymbol* NewAccessor(BiSymbol* property, int32_t headKind, bool isDeclare) {
  BiSymbol* accessor = NewSymbol(property->name, isDeclare ? kSymbolRoutine : kSymbolProcedure);
  if (!accessor) return nullptr;
  accessor->parent = property;
  accessor->program = property->program;
  accessor->module = property->module;
  // Only the Get accessor has a result, which its head gives.
  accessor->typeCode = headKind == kHeadPropertyGet ? 0 : static_cast<int32_t>(kTypeNone);
  accessor->value = headKind;
  // The slot is assigned through the reference that AccessorSlot returns. A filled slot is how a
  // later head learns that this accessor exists.
  AccessorSlot(property, headKind) = accessor;
  return accessor;
}

// Storage class, level and flags of a new procedure.
void SetUpNewProcedure(BiSymbol* procedure, uint32_t modifiers, bool isDeclare, bool defaultMark,
                       TokenRecord* modifierTokens) {
  BindEventHandlerName(procedure);
  const BiSymbol* scope = CurrentScope();
  const bool isPrivate = modifiers & kModifierPrivate;
  int32_t storage;
  // The scope decides the default. In a standard module a procedure is kStorageNone unless
  // Private, in a form it is always module storage and the word Public is refused, and in another
  // class it is public unless Private.
  if (!IsObjectScope(scope)) {
    storage = isPrivate ? kStorageModule : kStorageNone;
  } else if (IsFormClass(ScopeClass(scope))) {
    storage = kStorageModule;
    if (modifiers & kModifierPublic) {
      // The loop ends with the error position on the last Public token in the list.
      for (TokenRecord* token = modifierTokens; token; token = token->listNext)
        if (token->code == kTokenPublic) PointAt(token);
      CompileError(kKeywordNotApplicable, "Public");
    }
  } else {
    storage = isPrivate ? kStorageModule : kStoragePublic;
  }
  procedure->storageClass = storage;
  // Static on a Declare is not recorded, as only a definition has a body whose variables it could
  // affect.
  if (!isDeclare && (modifiers & kModifierStatic)) procedure->flags |= kFlagStaticProcedure;
  if (defaultMark) procedure->flags |= kFlagDefaultMember;
  procedure->size = 0;
  if (storage == kStoragePublic && !IsObjectScope(scope)) {
    UnlinkName(procedure);
    procedure->scopeLevel = kScopeProgram;
    LinkNameInLevelOrder(procedure);
  }
}

// An existing procedure or property of the name, met again by a head.
void MatchExisting(BiSymbol* existing, TokenRecord* name, int32_t headKind, bool isDeclare,
                   bool isSub) {
  PointAt(name);
  if (existing->kind == kSymbolProcedure || existing->kind == kSymbolRoutine) {
    // A routine bound to a library has its code there, so a definition in the program is refused
    // and the error names that library.
    if (!isDeclare && (existing->flags & kFlagExternal) && existing->kind == kSymbolRoutine &&
        existing->kindWords.routine.libraryName)
      CompileError(kAlreadyExternal, existing->kindWords.routine.libraryName);
    // The caller passes isSub as false for a constructor, which therefore must not be stored as
    // returning nothing. A Function head that meets an earlier Sub fails here, as does a different
    // head kind or type suffix.
    const bool returnsNothing = existing->typeCode == kTypeNone;
    if (returnsNothing != isSub || existing->value != headKind ||
        existing->suffixType != name->declaredType)
      CompileError(isDeclare ? kDeclareDiffers : kDefinitionDiffers);
    // CompleteDeclare reads this mark and then compares the declaration instead of storing it.
    if (isDeclare) name->flags |= kTokenFlagMatchedDeclare;
    return;
  }
  // The first Get, Let or Set of an existing property adds its accessor. A second Declare of the
  // same accessor is an error, while a definition passes on to DefineProcedureHead, which rejects
  // it if the accessor already has code.
  if (existing->kind == kSymbolProperty && IsPropertyHead(headKind)) {
    if (!AccessorSlot(existing, headKind))
      NewAccessor(existing, headKind, isDeclare);
    else if (isDeclare)
      CompileError(kAlreadyExists, NameOf(name));
    return;
  }
  CompileError(kAlreadyExists, NameOf(name));
}

// The local "Me" of a constructor defined in a class or form module.
void DeclareConstructorMe(BiSymbol* classSymbol, const BiSourcePosition& position) {
  // Me is declared through the ordinary variable path, with tokens built for the purpose. They and
  // the record are released afterwards, while the variable's symbol stays in the procedure scope.
  TokenRecord* me = NewIdentifierToken("Me", 0);
  me->position = position;
  TokenRecord* type = NewToken();
  type->code = kTokenTypeName;
  type->symbol = classSymbol;
  type->position = position;
  DeclarationRecord* record = DeclareVariable(me, nullptr, type, false, kScopeProcedure);
  if (record) {
    record->symbol->flags |= kFlagMe | kFlagLocal;
    DeclareMeVariable(record->symbol);
    ZuFree(record);
  }
  FreeToken(type);
  FreeToken(me);
}

}  // namespace

// Collects the modifiers as bits, testing each token against those before it. With Public Private,
// the set holds Public when Private arrives, so the error names Public. ReadOnly and WriteOnly
// exclude each other, and neither may stand on a Sub or Function.
uint32_t CheckProcedureModifiers(TokenRecord* modifiers, int32_t headKind) {
  uint32_t bits = 0;
  for (TokenRecord* token = modifiers; token; token = token->listNext) {
    const uint32_t bit = ModifierBit(token->code);
    PointAt(token);
    if (bits & bit) CompileError(kKeywordRepeated, ModifierWord(bit));
    if (bit == kModifierPrivate && (bits & kModifierPublic))
      CompileError(kKeywordRepeated, ModifierWord(kModifierPublic));
    if (bit == kModifierPublic && (bits & kModifierPrivate))
      CompileError(kKeywordRepeated, ModifierWord(kModifierPrivate));
    const uint32_t access = kModifierReadOnly | kModifierWriteOnly;
    if ((bit & access) && (bits & access)) CompileError(kKeywordRepeated, ModifierWord(bit));
    if ((bit & access) && (headKind == kHeadSub || headKind == kHeadFunction))
      CompileError(kKeywordNotApplicable, ModifierWord(bit));
    bits |= bit;
  }
  return bits;
}

TokenRecord* DeclareProcedureHead(TokenRecord* modifiers, int32_t headKind, TokenRecord* name,
                                  bool isFunction, bool isDeclare, bool defaultMark,
                                  bool implicit) {
  PointAt(name);
  if (name->declaredType && headKind != kHeadFunction) CompileError(kSuffixOnSub);
  // Procedures do not nest. An implicit head inside a procedure is reported as an unknown
  // identifier, because the source there holds just a name.
  if (CurrentProcedure()) {
    if (implicit)
      CompileError(kIdentifierNotDefined, NameOf(name));
    else
      CompileError(kNotAllowedAtScope);
  }
  const uint32_t bits = CheckProcedureModifiers(modifiers, headKind);
  PointAt(name);
  // Renaming comes before the lookup, so that constructors are stored and found under "_new"
  // however New was written.
  if (IsNewName(name)) {
    if (headKind != kHeadSub) CompileError(kNewOnlySub);
    RenameConstructor(name);
  } else if (name->code == kTokenIdentifier && strcasecmp(NameOf(name), "delete") == 0) {
    if (headKind != kHeadSub) CompileError(kDeleteOnlySub);
    name->flags |= kTokenFlagDestructor;
  }
  name->valueType = headKind;
  BiSymbol* scope = CurrentScope();
  // The lookup is also told to treat the name as private inside a class or form module, even
  // without the word Private.
  const bool isPrivate =
      (bits & kModifierPrivate) || (scope && scope->kind == kSymbolModule && IsObjectScope(scope)) ||
      IsFormClass(ScopeClass(scope));
  BiSymbol* created = nullptr;
  BiSymbol* procedure =
      LookupNameInModule(NameOf(name), name->declaredType, true, isPrivate, &created);
  if (!procedure) return nullptr;
  const bool isConstructor = name->flags & kTokenFlagConstructor;
  if (created) {
    procedure->kind = IsPropertyHead(headKind) ? kSymbolProperty
                      : isDeclare              ? kSymbolRoutine
                                               : kSymbolProcedure;
    // Zero marks a result type still to be settled from the rest of the head; a Sub is fixed as
    // returning nothing at once.
    procedure->typeCode = isFunction || IsPropertyHead(headKind) ? 0 : static_cast<int32_t>(kTypeNone);
    procedure->value = headKind;
    procedure->line = name->position.line;
    procedure->column = name->position.column;
    // The property symbol only groups its accessors, so the one for this head is made together
    // with it.
    if (procedure->kind == kSymbolProperty) NewAccessor(procedure, headKind, isDeclare);
    SetUpNewProcedure(procedure, bits, isDeclare, defaultMark, modifiers);
  } else {
    MatchExisting(procedure, name, headKind, isDeclare, headKind == kHeadSub && !isConstructor);
  }
  // For a property this is the property symbol, not the accessor; later steps find the accessor
  // through the head kind kept in valueType.
  name->symbol = procedure;
  ScopeState& state = SymbolScopeState();
  state.currentScope = procedure;
  state.declarationLevel = kScopeProcedure;
  // A Declare has no body to use Me. The class comes from the scope saved before the procedure
  // became current, and Me itself must be declared after that change to land inside the
  // constructor.
  if (isConstructor && !isDeclare) {
    if (BiSymbol* classSymbol = ScopeClass(scope)) DeclareConstructorMe(classSymbol, name->position);
  }
  return name;
}
