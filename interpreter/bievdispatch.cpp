#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bientryroad.h"
#include "interpreter/bievdispatch_internal.h"
#include "interpreter/bievprim.h"
#include "values/typecodes.h"

#if TQ5_THREADED_DISPATCH
namespace dispatch {

void* g_byOpcode[kOpcodeMax + 1];
WordGroup g_groups[kMaxGroups];
size_t g_groupCount;
bool g_firstOfGroup[kOpcodeMax + 1];
ArgumentTemporary g_temporaries[kTemporaryTypes];
void* g_jumpToReturn;

namespace {

bool Matches(const WordGroup& group, const int32_t* code, int32_t wordCount, int32_t index) {
  if (group.first != code[index]) return false;
  for (const WordGroup::Behind& behind : group.behind) {
    if (behind.distance == 0) break;
    if (index + behind.distance >= wordCount || code[index + behind.distance] != behind.opcode) return false;
  }
  return true;
}

// The handler of a block's word: its opcode's, or that of the group it
// begins, or for a number temporary made for the call behind it, its
// type's, or for a jump to a Return, the jump into the return's. (A word
// inside an instruction gets one too, never used.)
void* HandlerOfWord(const int32_t* code, int32_t wordCount, int32_t index) {
  const int32_t opcode = code[index];
  const uint32_t slot = DispatchIndex(opcode);
  if (g_firstOfGroup[slot]) {
    for (size_t i = 0; i < g_groupCount; ++i)
      if (Matches(g_groups[i], code, wordCount, index)) return g_groups[i].handler;
  }
  if (opcode == kOpMakeTemporary && index + 3 < wordCount && code[index + 2] == kOpCallProcedure &&
      code[index + 3] > 0) {
    for (const ArgumentTemporary& temporary : g_temporaries)
      if (temporary.typeCode == (code[index + 1] & ~kTypeByRefTemp)) return temporary.handler;
  }
  if (opcode == kOpJump && index + 1 < wordCount) {
    const int32_t target = code[index + 1];
    if (target >= 0 && target < wordCount && code[target] == kOpReturn) return g_jumpToReturn;
  }
  return g_byOpcode[slot];
}

}  // namespace

BiSymbol* LookUpCallTarget(void** entries, const int32_t* operands) {
  BiSymbol* procedure = ObjectSymbol(operands[1]);
  if (!procedure || procedure->kind != kSymbolProcedure ||
      operands[0] != procedure->kindWords.procedure.parameterCount)
    return nullptr;
  entries[0] = procedure;
  entries[1] = ChangesStamp();
  return procedure;
}

}  // namespace dispatch
#endif

bool PrepareDispatch(CodeBlock* code) {
#if TQ5_THREADED_DISPATCH
  if (!code->code) return true;
  std::atomic_ref<void*> table(code->dispatchWords);
  if (table.load(std::memory_order_acquire)) return true;
  dispatch::EnsureHandlers();
  // A cache of the block's, as its call plans are: from the C heap, not
  // the engine's allocator, whose live blocks count a program's values.
  const size_t count = code->wordCount > 0 ? static_cast<size_t>(code->wordCount) : 1;
  auto* words = static_cast<void**>(std::malloc(count * sizeof(void*)));
  if (!words) return false;
  for (int32_t i = 0; i < code->wordCount; ++i) words[i] = dispatch::HandlerOfWord(code->code, code->wordCount, i);
  // Two states may start the block at once: the first table stays.
  void* none = nullptr;
  if (!table.compare_exchange_strong(none, words, std::memory_order_acq_rel)) std::free(words);
#else
  (void)code;
#endif
  return true;
}

uintptr_t DispatchBias(CodeBlock* code) {
  if (!code || !code->code) return 0;
  if (!PrepareDispatch(code)) RaiseError(kInsufficientMemory);
  return KnownDispatchBias(code);
}

void RefreshDispatchWord(CodeBlock* code, int32_t index) {
  // A breakpoint over the header sends calls by the general road, which
  // stops there: the road is chosen again at the next call.
  if (index == 0) code->entryRoad = kRoadUndecided;
#if TQ5_THREADED_DISPATCH
  if (!code->dispatchWords) return;
  // The word, and the words before it whose group it may be part of.
  auto* words = static_cast<void**>(code->dispatchWords);
  for (int32_t at = index > dispatch::kGroupReach ? index - dispatch::kGroupReach : 0; at <= index; ++at)
    words[at] = dispatch::HandlerOfWord(code->code, code->wordCount, at);
#else
  (void)code;
  (void)index;
#endif
}
