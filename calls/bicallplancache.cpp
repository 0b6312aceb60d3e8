/*
 * Keeps the call plans of a code block under their code-word indexes and frees them. Of makes the
 * cache on first use and hangs it on the block, Store and Drop replace or remove single entries,
 * and ReleaseCallPlanCache deletes the whole cache.
 */
#include "calls/bicallplancache.h"

#include <new>

#include "broker/zyncallplan.h"
#include "broker/zynfunction.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bisym.h"

namespace {

void FreeEntry(void* value) {
  auto* entry = static_cast<CallPlanEntry*>(value);
  if (!entry) return;
  // The plan goes before the descriptor it was built over.
  ZynFreeCallPlan(entry->plan, 0);
  ZynRelease(entry->descriptor);
  delete entry;
}

}  // namespace

CallPlanCache::~CallPlanCache() {
  int32_t position = 0;
  ZuIntMapEntry* cursor = nullptr;
  intptr_t key = 0;
  while (void* value = Next(&position, &cursor, &key)) FreeEntry(value);
}

CallPlanCache* CallPlanCache::Of(CodeBlock* code) {
  if (!code->callPlanCache) {
    // 42 code words give 8 buckets; fewer than 5 would give 0, so 1 is used.
    const int32_t buckets = code->wordCount / 5 > 0 ? code->wordCount / 5 : 1;
    code->callPlanCache = new (std::nothrow) CallPlanCache(buckets);
    if (!code->callPlanCache) RaiseError(kInsufficientMemory);
  }
  return static_cast<CallPlanCache*>(code->callPlanCache);
}

CallPlanEntry* CallPlanCache::Find(int32_t codeIndex) const {
  void* value = nullptr;
  return Lookup(codeIndex, &value) ? static_cast<CallPlanEntry*>(value) : nullptr;
}

bool CallPlanCache::Store(int32_t codeIndex, const CallPlanEntry& entry) {
  // The old entry goes even if storing then fails, and the entry passed in must not be the kept
  // one itself.
  Drop(codeIndex);
  auto* kept = new (std::nothrow) CallPlanEntry(entry);
  if (kept && Set(codeIndex, kept)) return true;
  // Frees only the copy; plan and descriptor still belong to the caller.
  delete kept;
  return false;
}

void CallPlanCache::Drop(int32_t codeIndex) { FreeEntry(Remove(codeIndex)); }

void ReleaseCallPlanCache(BiSymbol* procedure) {
  if (!procedure || procedure->kind != kSymbolProcedure) return;
  CodeBlock* code = procedure->kindWords.procedure.code;
  if (!code || !code->callPlanCache) return;
  delete static_cast<CallPlanCache*>(code->callPlanCache);
  code->callPlanCache = nullptr;
}
