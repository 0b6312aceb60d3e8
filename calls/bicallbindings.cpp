/*
 * Binds procedures and members for calling and keeps the records on the symbol's callCache list,
 * so that later calls find them there. BindRegistryCall tries the registry through Bind, then
 * BindNativeService; BindRegistryMember first searches the list for a record of the same object
 * class that FitsCall accepts. A record is linked only once it is filled in, so a failed bind
 * leaves the list unchanged. ReleaseCallCache hands the records one by one to FreeCallBinding.
 */
#include "calls/bicallbindings.h"

#include "broker/zynfunction.h"
#include "calls/bicallbinding.h"
#include "calls/zbimember.h"
#include "foundation/zualloc.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"

namespace {

BiSymbol* ModuleOf(BiSymbol* symbol) { return symbol->module ? symbol->module : CurrentModule(); }

// Binds a new record and links it at the head of the symbol's list; none
// when nothing binds.
CallCacheEntry* Bind(BiSymbol* symbol, BiSymbol* member, BiSymbol* objectClass,
                     int32_t wantedResult, ZynObjectBinding** binding) {
  auto* record = static_cast<CallCacheEntry*>(ZuCalloc(1, sizeof(CallCacheEntry)));
  if (!record) return nullptr;
  // The binder gets the address of this copy and may change it; the record is filed under the
  // caller's class, which BindRegistryMember compares later.
  BiSymbol* classSymbol = objectClass;
  if (ZbiBindMemberCall(member, ModuleOf(symbol), wantedResult, binding, &classSymbol, record) !=
      0) {
    ZuFree(record);
    return nullptr;
  }
  record->objectClass = objectClass;
  // An assignment gives no value, so the result type is overwritten whatever the binder stored.
  if (record->accessorMode == kAccessorLet || record->accessorMode == kAccessorSet)
    record->resultType = kTypeNone;
  record->next = symbol->callCache;
  symbol->callCache = record;
  return record;
}

// A native procedure that no registry function stands for but whose entry
// is known (a run-time service, bound when its module was compiled or
// read back): called as a foreign routine with the parameters it declares,
// text as NUL-terminated text.
CallCacheEntry* BindNativeService(BiSymbol* symbol) {
  const NativeWords& words = symbol->kindWords.native;
  if (symbol->kind != kSymbolNative || words.registryFunction || !words.entry) return nullptr;
  int32_t count = 0;
  for (const BiSymbol* p = words.parameters; p; p = p->sibling) ++count;
  auto* record = static_cast<CallCacheEntry*>(ZuCalloc(1, sizeof(CallCacheEntry)));
  if (!record) return nullptr;
  // Without parameters the array stays null and the fill loop below does not run. The zeroed
  // bindings mean no replacement, no registry type and no conversion.
  if (count > 0) {
    record->parameters = static_cast<ParameterBinding*>(
        ZuCalloc(static_cast<uint32_t>(count), sizeof(ParameterBinding)));
    if (!record->parameters) {
      ZuFree(record);
      return nullptr;
    }
  }
  ParameterBinding* parameter = record->parameters;
  for (const BiSymbol* p = words.parameters; p; p = p->sibling, ++parameter) {
    // Both string types become kTypeCString; a by-reference one then gets the kTypeByRef bit on
    // top, so the bit must be added after the code is set.
    const bool text = p->typeCode == kTypeString || p->typeCode == kTypeFixedString;
    parameter->typeCode = static_cast<uint8_t>(text ? kTypeCString : p->typeCode);
    if (p->flags & kFlagByRef) parameter->typeCode |= kTypeByRef;
  }
  record->parameterCount = count;
  // Type code 0 on the symbol is recorded as kTypeNone, the value CallNative takes for a routine
  // without result.
  record->resultType = symbol->typeCode == 0 ? kTypeNone : symbol->typeCode;
  record->callingState = kCallingForeign;
  record->entry = words.entry;
  record->member = symbol;
  record->next = symbol->callCache;
  symbol->callCache = record;
  return record;
}

bool FitsCall(const CallCacheEntry* record, int32_t wantedResult) {
  // A call that wants a Long skips a Let record and takes a Get record; one that passes kTypeNone
  // does the opposite. One property can therefore hold records for reading and for assigning under
  // the same class.
  switch (record->accessorMode) {
    case kAccessorGet: return wantedResult != kTypeNone;
    case kAccessorLet:
    case kAccessorSet: return wantedResult == kTypeNone;
    default: return true;
  }
}

}  // namespace

CallCacheEntry* BindRegistryCall(BiSymbol* symbol) {
  // A procedure needs just one record, so the head is enough. After a failed bind the list is
  // still empty and the next call tries again.
  if (symbol->callCache) return symbol->callCache;
  if (!(symbol->flags & kFlagExternal) ||
      (symbol->kind != kSymbolProcedure && symbol->kind != kSymbolNative))
    return nullptr;
  if (CallCacheEntry* record = Bind(symbol, symbol, nullptr, symbol->typeCode, nullptr))
    return record;
  return BindNativeService(symbol);
}

CallCacheEntry* BindRegistryMember(BiSymbol* member, BiSymbol* objectClass, int32_t wantedResult,
                                   ZynObjectBinding** binding) {
  // A record found here leaves *binding untouched; only a new bind can replace the connection.
  for (CallCacheEntry* record = member->callCache; record; record = record->next)
    if (record->objectClass == objectClass && FitsCall(record, wantedResult)) return record;
  return Bind(member, member, objectClass, wantedResult, binding);
}

void FreeCallBinding(CallCacheEntry* record) {
  if (!record) return;
  // Unbinding works on the record's fields, so the record's own memory goes last.
  ZbiUnbindMemberCall(record);
  ZynRelease(record->descriptor);
  ZuFree(record);
}

void ReleaseCallCache(BiSymbol* symbol) {
  CallCacheEntry* record = symbol->callCache;
  // The list is taken off the symbol first, so the symbol does not point at records being freed.
  symbol->callCache = nullptr;
  while (record) {
    CallCacheEntry* next = record->next;
    FreeCallBinding(record);
    record = next;
  }
}
