#pragma once
#include <cstdint>

#include "foundation/zumap.h"

struct BiSymbol;
struct CodeBlock;
struct ZynCallPlan;
class ZynFunction;

// A general call's plan kept for its instruction: the plan, the call
// descriptor it was built over (one use reference) and the class of the
// object it was built for (none for calls without an object).
struct CallPlanEntry {
  ZynCallPlan* plan;
  ZynFunction* descriptor;
  BiSymbol* objectClass;
};

// The plans of the general calls of one BASIC procedure's code block,
// keyed by the code-word index of each call instruction. Made on first
// use; each entry lives as long as the cache, unless a member call finds
// it built for another class.
class CallPlanCache : public ZuIntMap {
public:
  explicit CallPlanCache(int32_t buckets) : ZuIntMap(buckets) {}
  // Frees every entry's plan and gives its descriptor back.
  ~CallPlanCache() override;

  // The block's cache, made when there is none (a bucket per five code words).
  static CallPlanCache* Of(CodeBlock* code);

  CallPlanEntry* Find(int32_t codeIndex) const;
  // Keeps the plan and descriptor (whose use reference the cache takes
  // over) under the index; false, with nothing taken over, when memory
  // runs out.
  bool Store(int32_t codeIndex, const CallPlanEntry& entry);
  // Frees the entry under the index, if any.
  void Drop(int32_t codeIndex);
};

// Frees the call-plan cache of a BASIC procedure's code block, if it has
// one. The symbol teardown calls it before the code block goes.
void ReleaseCallPlanCache(BiSymbol* procedure);
