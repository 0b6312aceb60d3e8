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
  BiSymbol* classSymbol = objectClass;
  if (ZbiBindMemberCall(member, ModuleOf(symbol), wantedResult, binding, &classSymbol, record) !=
      0) {
    ZuFree(record);
    return nullptr;
  }
  record->objectClass = objectClass;
  if (record->accessorMode == kAccessorLet || record->accessorMode == kAccessorSet)
    record->resultType = kTypeNone;
  record->next = symbol->callCache;
  symbol->callCache = record;
  return record;
}

bool FitsCall(const CallCacheEntry* record, int32_t wantedResult) {
  switch (record->accessorMode) {
    case kAccessorGet: return wantedResult != kTypeNone;
    case kAccessorLet:
    case kAccessorSet: return wantedResult == kTypeNone;
    default: return true;
  }
}

}  // namespace

CallCacheEntry* BindRegistryCall(BiSymbol* symbol) {
  if (symbol->callCache) return symbol->callCache;
  if (!(symbol->flags & kFlagExternal) ||
      (symbol->kind != kSymbolProcedure && symbol->kind != kSymbolNative))
    return nullptr;
  return Bind(symbol, symbol, nullptr, symbol->typeCode, nullptr);
}

CallCacheEntry* BindRegistryMember(BiSymbol* member, BiSymbol* objectClass, int32_t wantedResult,
                                   ZynObjectBinding** binding) {
  for (CallCacheEntry* record = member->callCache; record; record = record->next)
    if (record->objectClass == objectClass && FitsCall(record, wantedResult)) return record;
  return Bind(member, member, objectClass, wantedResult, binding);
}

void FreeCallBinding(CallCacheEntry* record) {
  if (!record) return;
  ZbiUnbindMemberCall(record);
  ZynRelease(record->descriptor);
  ZuFree(record);
}

void ReleaseCallCache(BiSymbol* symbol) {
  CallCacheEntry* record = symbol->callCache;
  symbol->callCache = nullptr;
  while (record) {
    CallCacheEntry* next = record->next;
    FreeCallBinding(record);
    record = next;
  }
}
