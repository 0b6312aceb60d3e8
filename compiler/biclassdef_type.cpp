/*
 * Collects the fields of a Type as a list of declaration records, then gives that list to the
 * symbol of the Type or destroys it after comparing it with an earlier definition. NewTypeMember
 * grows the list and DefineUserType consumes it. In between, PendingDeclarations.typeMembers is
 * what FreePendingTypeMembers frees when a compile is abandoned, so it is cleared before the
 * members are handed over or destroyed. MemberEqual and MembersEqual call each other to compare
 * nested Types by structure.
 */
#include <strings.h>

#include <cstring>

#include "compiler/biclassdef.h"
#include "compiler/bidecl_internal.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biclassreport.h"
#include "symbols/bidestroy.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zinterp_preload.h"
#include "values/typecodes.h"

// User-defined Types: their members, the layout of their records, and the
// comparison of two definitions of one Type.

using namespace decl_internal;

namespace {

// Whether a member's values must be cleared: a Variant, a variable-length
// String or a Type that needs it, alone or as array elements.
bool NeedsClearing(const BiSymbol* member) {
  if (member->typeCode != kTypeArray) {
    if (member->typeCode == kTypeString) return !(member->flags & kFlagFixedString);
    // The nested Type's own flag answers for all its members, since Define worked it out when that
    // Type was defined.
    if (member->typeCode == kTypeUserType)
      return member->typeSymbol && (member->typeSymbol->flags & kFlagTypeNeedsClearing);
    return member->typeCode == kTypeVariant;
  }
  // An array member holds its element type in typeSymbol; arrays of arrays are followed down to
  // the innermost element.
  const BiSymbol* element = member->typeSymbol;
  while (element && element->typeCode == kTypeArray) element = element->typeSymbol;
  if (!element) return false;
  // The fixed-length mark is read from the element type here, because NewTypeMember does not set
  // it on a member that is an array.
  if (element->typeCode == kTypeString) return !(element->flags & kFlagFixedString);
  if (element->typeCode == kTypeUserType) return element->flags & kFlagTypeNeedsClearing;
  return element->typeCode == kTypeVariant;
}

// Chains the members through `sibling` in list order; the first member.
BiSymbol* ChainMembers(DeclarationRecord* members) {
  BiSymbol* first = nullptr;
  BiSymbol** link = &first;
  for (DeclarationRecord* record = members; record; record = record->next) {
    *link = record->symbol;
    // Resetting the link ends the chain at the last record and lets the same list be chained
    // again, as DefineUserType does for the layout and later for the definition.
    record->symbol->sibling = nullptr;
    link = &record->symbol->sibling;
  }
  return first;
}

// Frees the records alone; their symbols live on as members of the Type. FreeMemberList is the
// counterpart that destroys the symbols too.
void FreeRecords(DeclarationRecord* list) {
  while (list) {
    DeclarationRecord* next = list->next;
    ZuFree(list);
    list = next;
  }
}

void Define(BiSymbol* type, const TypeLayout& layout, DeclarationRecord* members,
            const TokenRecord* name) {
  // From here the Type holds the symbols, so the clean-up of an abandoned compile must no longer
  // find them on the pending list.
  PendingDeclarations.typeMembers = nullptr;
  type->kind = kSymbolType;
  type->typeCode = kTypeUserType;
  // The clearing flag is worked out afresh from the new members below. Dropping
  // kFlagPublicDeclared makes a later definition of the same Type go through the comparison in
  // DefineUserType instead of replacing this one.
  type->flags &= ~(kFlagPublicDeclared | kFlagTypeNeedsClearing);
  type->kindWords.type.alignment = layout.alignment;
  type->size = layout.size;
  type->kindWords.type.typeMembers = ChainMembers(members);
  ReportDeclaration(type, name->position);
  for (DeclarationRecord* record = members; record; record = record->next) {
    record->symbol->parent = type;
    // One such member is enough: a Type with an Integer and a variable-length String is marked,
    // and so is any Type defined later that contains it.
    if (NeedsClearing(record->symbol)) type->flags |= kFlagTypeNeedsClearing;
  }
  FreeRecords(members);
}

// Differences in flags outside this mask do not make two definitions unequal.
bool SameFlags(const BiSymbol* a, const BiSymbol* b) {
  constexpr uint32_t kCompared = kFlagDynamicArray | kFlagFixedString | kFlagTypeNeedsClearing |
                                 kFlagEventOrParameterList | kFlagDefaultMember |
                                 kFlagInitializerPending | kFlagAutoFormVariable | kFlagVariadic |
                                 kFlagArrayInPlace;
  return (a->flags & kCompared) == (b->flags & kCompared);
}

// A size equal to that of an Object matches any other size. Callers that need an exact match must
// test the size themselves.
bool SameSize(const BiSymbol* a, const BiSymbol* b) {
  const int32_t reference = TypeSize(kTypeObject);
  return a->size == b->size || a->size == reference || b->size == reference;
}

bool SameDimensions(const BiSymbol* a, const BiSymbol* b) {
  if (!a->dimensions || !b->dimensions) return !a->dimensions && !b->dimensions;
  return DimensionsEqual(a->dimensions, b->dimensions);
}

}  // namespace

// Checks one field and appends its symbol to the list. Where no symbol can be made, the list comes
// back as it was, so the caller can always keep the result.
DeclarationRecord* NewTypeMember(TokenRecord* name, DimensionNode* bounds, TokenRecord* asClause,
                                 DeclarationRecord* members) {
  PointAt(name);
  if (!asClause) CompileError(kAsTypeExpected);
  if (name->declaredType) CompileError(kSuffixOnField);
  if (!asClause) return members;
  BiSymbol* type = asClause->symbol;
  if (!type || !IsDeclarableType(type->typeCode)) {
    PointAt(asClause);
    CompileError(kInvalidFieldType);
    return members;
  }
  // Field names ignore case: Count and COUNT are the same field.
  for (DeclarationRecord* record = members; record; record = record->next) {
    if (strcasecmp(record->symbol->name, NameOf(name)) == 0) CompileError(kFieldRepeated);
  }
  const int32_t fixedLength = asClause->payload.longValue;
  BiSymbol* elementType = type;
  // An Object field takes the fixed size of its type code, not the size recorded in its type
  // symbol.
  int32_t elementSize = type->typeCode == kTypeObject ? TypeSize(kTypeObject) : type->size;
  if (fixedLength > 0) {
    elementSize = fixedLength;
    // An array cannot carry the string length itself, so it moves into the element type. String *
    // 10 with bounds 0 To 4 gives an element size of 10 and a field of 50 bytes; without bounds
    // the field is 10 bytes and gets kFlagFixedString below.
    if (bounds) elementType = FixedStringType(static_cast<uint32_t>(fixedLength));
  }
  // The last argument refuses open bounds, as a record needs a size known now. The call also
  // writes the strides into the bounds the member keeps.
  const int32_t size = bounds ? ArrayByteSize(name, elementSize, bounds, false) : elementSize;
  BiSymbol* member = NewSymbol(NameOf(name), kSymbolTypeMember);
  if (!member) return members;
  member->typeCode = bounds ? static_cast<int32_t>(kTypeArray) : type->typeCode;
  member->typeSymbol = elementType;
  member->size = size;
  member->flags |= kFlagArrayInPlace;
  if (fixedLength > 0 && !bounds) member->flags |= kFlagFixedString;
  member->dimensions = bounds;
  member->scopeLevel = SymbolScopeState().declarationLevel;
  member->line = name->position.line;
  member->column = name->position.column;
  return AppendDeclaration(members, NewDeclarationRecord(member));
}

// Ends in one of four ways: a new symbol is filled in, a class placeholder is taken over, a symbol
// marked kFlagPublicDeclared is filled in, or the definition is compared with the existing one and
// dropped.
void DefineUserType(TokenRecord* access, TokenRecord* name, DeclarationRecord* members) {
  PointAt(name);
  if (name->declaredType) CompileError(kSuffixOnTypeName);
  TypeLayout layout{};
  // The layout walks the sibling links, so the members are chained first; its size is needed by
  // each path below.
  if (!LayoutTypeMembers(ChainMembers(members), &layout)) CompileError(kTypeTooLarge);
  // Without an access word the Type is public to the program.
  const int32_t level = access && access->code == kTokenPrivate ? kScopeModule : kScopeProgram;
  BiSymbol* created = nullptr;
  BiSymbol* type = LookupClassEx(NameOf(name), nullptr, true, level == kScopeModule, &created);
  if (!type) {
    PendingDeclarations.typeMembers = nullptr;
    FreeMemberList(members);
    return;
  }
  BiSymbol* module = CurrentModule();
  if (created) {
    type->parent = module;
    type->module = module;
    type->scopeLevel = level;
    Define(type, layout, members, name);
    return;
  }
  // Only a public Type may replace a class symbol that is external or merely declared; a Private
  // one of that name falls through to the name clash below.
  const bool takeOver = type->kind == kSymbolType && type->typeCode == kTypeObject &&
                        (type->flags & (kFlagExternal | kFlagDeclaredOnly)) &&
                        level == kScopeProgram;
  if (takeOver) {
    // Done while the symbol still has the flags and type code of a class, before its words are
    // reused for the Type.
    if (type->flags & kFlagExternal) DestroyClassMembers(type);
    type->flags &= ~(kFlagDeclaredOnly | kFlagExternal);
    type->scopeLevel = level;
    type->typeCode = kTypeUserType;
    type->kindWords.type.typeMembers = nullptr;
    type->parent = module;
    type->module = module;
    Define(type, layout, members, name);
    return;
  }
  // A public Type may be defined again, alike, in another module; the
  // preload pass meets each name of a module once.
  PointAt(name);
  if (type->module == module && PreloadPassActive()) CompileError(kAlreadyExists, NameOf(name));
  if (type->kind != kSymbolType || type->typeCode != kTypeUserType || type->scopeLevel != level)
    CompileError(kAlreadyExists, NameOf(name));
  if (type->flags & kFlagPublicDeclared) {
    Define(type, layout, members, name);
    return;
  }
  BiSymbol* fresh = ChainMembers(members);
  // Members are compared in order, so the same fields in another sequence count as a different
  // Type.
  if (type->size != layout.size || !MembersEqual(type->kindWords.type.typeMembers, fresh))
    CompileError(kAlreadyExists, NameOf(name));
  PendingDeclarations.typeMembers = nullptr;
  FreeMemberList(members);
  ReportDeclaration(type, name->position);
}

// Compares by structure, not identity: two separate symbols are equal when their attributes and,
// recursively, their types agree. Names of the types reached by recursion are compared even when
// compareNames is false.
bool MemberEqual(const BiSymbol* a, const BiSymbol* b, bool compareNames) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (compareNames && strcasecmp(a->name, b->name) != 0) return false;
  if (a->kind != b->kind || a->suffixType != b->suffixType || a->typeCode != b->typeCode ||
      !SameSize(a, b) || !SameFlags(a, b) || !SameDimensions(a, b))
    return false;
  if (a->typeSymbol != b->typeSymbol && !MemberEqual(a->typeSymbol, b->typeSymbol, true))
    return false;
  switch (a->kind) {
    case kSymbolProperty:
      return a->kindWords.property.parameterCount == b->kindWords.property.parameterCount;
    case kSymbolModule:
    case kSymbolVariable:
    case kSymbolProcedure:
    case kSymbolRoutine:
    case kSymbolTypeMember:
    case kSymbolNative: return true;
    case kSymbolConstant:
      return std::memcmp(a->kindWords.constant.value, b->kindWords.constant.value,
                         sizeof(a->kindWords.constant.value)) == 0;
    case kSymbolType:
      // SameSize above lets an Object-sized string type match any length, so lengths are compared
      // exactly here.
      if (a->typeCode == kTypeString) return a->size == b->size;
      if (a->typeCode == kTypeUserType)
        return a->kindWords.type.alignment == b->kindWords.type.alignment &&
               MembersEqual(a->kindWords.type.typeMembers, b->kindWords.type.typeMembers);
      return false;  // distinct classes or built-in types
    default: return false;
  }
}

bool MembersEqual(const BiSymbol* first, const BiSymbol* second) {
  for (; first && second; first = first->sibling, second = second->sibling)
    if (!MemberEqual(first, second, true)) return false;
  // Both chains must end together; a definition with one field more is not equal.
  return !first && !second;
}

void FreeMemberList(DeclarationRecord* list) {
  while (list) {
    DeclarationRecord* next = list->next;
    if (list->symbol) {
      // Unlinked first, so the dying symbol no longer leads to its neighbours, which are destroyed
      // in their own turn.
      list->symbol->sibling = nullptr;
      DestroySymbol(list->symbol);
    }
    ZuFree(list);
    list = next;
  }
}

// Does nothing on an empty list, and leaves it empty so that a second call frees nothing twice.
void FreePendingTypeMembers() {
  FreeMemberList(PendingDeclarations.typeMembers);
  PendingDeclarations.typeMembers = nullptr;
}
