/*
 * Turns a member name and an object's class into a record that says how the call is to be made.
 * BindMember first searches the records kept on the member symbol, and only on a miss looks the
 * name up in the class and builds a new one. Records for procedure and native symbols join that
 * list and are shared by later calls; others are handed out as owned and freed with their
 * BoundMember. Registry members get no record here: they end in an error or in the base class
 * given back to the caller.
 */
#include "calls/bimemberbinding.h"

#include <cstring>

#include "calls/bicallbindings.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "values/typecodes.h"

// Member binding: a member's name looked up in the class of the object a
// call is made on, and the record of what the call then reaches.

namespace {

// A Let or Set record fits only a call without result, a Get record only one with a result. A
// cached Get looked up with kTypeNone gives false == true, so it is passed over and the setter
// gets a record of its own.
bool FitsCall(const CallCacheEntry* record, int32_t resultType) {
  if (record->accessorMode == kAccessorNone) return true;
  const bool setter = record->accessorMode == kAccessorLet || record->accessorMode == kAccessorSet;
  return setter == (resultType == kTypeNone);
}

CallCacheEntry* FindRecord(BiSymbol* member, BiSymbol* objectClass, int32_t resultType) {
  for (CallCacheEntry* record = member->callCache; record; record = record->next)
    if (record->objectClass == objectClass && FitsCall(record, resultType)) return record;
  return nullptr;
}

// Symbols whose list keeps the records made for them.
bool KeepsRecords(const BiSymbol* member) {
  return member->kind == kSymbolProcedure || member->kind == kSymbolNative;
}

bool IsRegistryMember(const BiSymbol* found, const BiSymbol* foundIn) {
  return found->kind == kSymbolNative || (found->flags & kFlagExternal) ||
         (foundIn && (foundIn->flags & kFlagExternal));
}

// The accessor of the property that the call uses, with its mode.
BiSymbol* SelectAccessor(const BiSymbol* property, int32_t resultType, int32_t* mode) {
  // The accessor may come back null, for example for a read of a property without Get; the caller
  // must test it before use.
  const PropertyWords& words = property->kindWords.property;
  if (resultType != kTypeNone) {
    *mode = kAccessorGet;
    return words.getAccessor;
  }
  *mode = words.letAccessor ? kAccessorLet : kAccessorSet;
  return words.letAccessor ? words.letAccessor : words.setAccessor;
}

ParameterBinding* BuildParameters(const BiSymbol* procedure, int32_t* count) {
  *count = 0;
  // Counted first so that the list is allocated once at its exact size; a procedure without
  // parameters gets a null list and count 0.
  for (const BiSymbol* p = procedure->kindWords.procedure.parameters; p; p = p->sibling) ++*count;
  if (*count == 0) return nullptr;
  auto* list = static_cast<ParameterBinding*>(
      ZuCalloc(static_cast<uint32_t>(*count), sizeof(ParameterBinding)));
  if (!list) RaiseError(kInsufficientMemory);
  int32_t i = 0;
  for (BiSymbol* p = procedure->kindWords.procedure.parameters; p; p = p->sibling, ++i) {
    list[i].typeCode = static_cast<uint8_t>(p->typeCode | ((p->flags & kFlagByRef) ? kTypeByRef : 0));
    list[i].typeSymbol = p->typeSymbol;
    // The parameter symbol itself stands for its default. For a required parameter the zeroed
    // allocation leaves this null.
    if (p->flags & (kFlagStoredValue | kFlagOptional)) list[i].defaultValue = p;
  }
  return list;
}

CallCacheEntry* NewRecord(BiSymbol* objectClass, BiSymbol* member, BiSymbol* owningClass) {
  auto* record = static_cast<CallCacheEntry*>(ZuCalloc(1, sizeof(CallCacheEntry)));
  if (!record) RaiseError(kInsufficientMemory);
  record->objectClass = objectClass;
  record->member = member;
  record->owningClass = owningClass;
  // Set explicitly because zeroed memory would not mean "no result"; kTypeNone is not 0.
  record->resultType = kTypeNone;
  return record;
}

}  // namespace

// A record on a callCache list is not owned and must survive, since later calls find it there.
BoundMember::~BoundMember() {
  if (owned_) FreeCallBinding(record_);
}

CallCacheEntry* NewBasicBinding(BiSymbol* procedure, BiSymbol* owningClass, int32_t accessorMode) {
  CallCacheEntry* record = NewRecord(owningClass, procedure, owningClass);
  record->callingState = kCallingBasic;
  record->accessorMode = accessorMode;
  record->procedure = procedure;
  const int32_t declared = procedure->typeCode;
  // A setter yields nothing whatever type it declares, and a declared type of 0 also becomes
  // kTypeNone.
  record->resultType = accessorMode == kAccessorLet || accessorMode == kAccessorSet || declared == 0
                           ? kTypeNone
                           : declared;
  record->parameters = BuildParameters(procedure, &record->parameterCount);
  return record;
}

BoundMember BindMember(BiSymbol* objectClass, BiSymbol* member, int32_t resultType,
                       BiSymbol** registryBase) {
  if (!objectClass || !member || !member->name) InternalError(-1, __LINE__, "bievcall");
  if (CallCacheEntry* record = FindRecord(member, objectClass, resultType)) return {record, false};
  BiSymbol* foundIn = nullptr;
  BiSymbol* found = FindMember(objectClass, member->name, true, false, &foundIn);
  if (!found) return {};
  // Tested before the registry error below, so a caller that passes registryBase gets the base
  // class instead of an error. The pointer is written only here, so the caller must clear it
  // beforehand.
  if (registryBase && foundIn && foundIn != objectClass && (foundIn->flags & kFlagExternal)) {
    *registryBase = foundIn;
    return {};
  }
  if (IsRegistryMember(found, foundIn)) RaiseRegistryMemberNotJoined();
  CallCacheEntry* record = nullptr;
  switch (found->kind) {
    case kSymbolVariable:
      record = NewRecord(objectClass, member, foundIn);
      record->callingState = kCallingDataMember;
      record->procedure = found;
      record->resultType = found->typeCode;
      break;
    case kSymbolProcedure:
      record = NewBasicBinding(found, foundIn, kAccessorNone);
      break;
    case kSymbolProperty: {
      int32_t mode = kAccessorNone;
      BiSymbol* accessor = SelectAccessor(found, resultType, &mode);
      if (!accessor) return {};
      // The accessor is a symbol of its own and can be a registry member even when the property
      // passed the test above.
      if (IsRegistryMember(accessor, foundIn)) RaiseRegistryMemberNotJoined();
      record = NewBasicBinding(accessor, foundIn, mode);
      break;
    }
    default:
      return {};
  }
  // NewBasicBinding filled in the declaring class and the procedure found. FindRecord compares the
  // object's class, so for an inherited procedure the record would otherwise not be found again;
  // owningClass keeps the declaring class.
  record->objectClass = objectClass;
  record->member = member;
  // Decided by the symbol the call names, not by the one found in the class.
  if (!KeepsRecords(member)) return {record, true};
  record->next = member->callCache;
  member->callCache = record;
  return {record, false};
}

void RaiseBindFailure(const BiSymbol* member) {
  const BiSymbol* parent = member->parent;
  // An accessor is reported under its property's name, the one the program uses.
  if (parent && (parent->kind == kSymbolType || parent->kind == kSymbolProperty)) {
    const char* name = parent->kind == kSymbolProperty ? parent->name : member->name;
    RaiseErrorWithText(kPropertyNotAvailable, const_cast<char*>(name),
                       static_cast<uint32_t>(std::strlen(name)));
  }
  RaiseError(kNoEntryPoint);
  InternalError(-1, __LINE__, "bievcall");
}

void RaiseRegistryMemberNotJoined() {
  RaiseError(kMethodNotFound);
  InternalError(-1, __LINE__, "bievcall");
}
