#pragma once
#include <climits>
#include <cstdint>
#include <cstring>

#include "interpreter/bievhot_internal.h"
#include "symbols/opcodes.h"

// For loops whose whole body is one common group, run round after round
// by the Next that closes them without going back to the dispatch: a
// Long counter that stores an Integer constant into the element it names
// (a fill, or the crossing out of a sieve):
//
//   body: LoadFrameLong counter     ToIntegerFromLong
//         ConstantInteger value     StoreElement1Integer frame|ref:array
//         NextFrameLong counter limit @body  (or NextStepFrameLong)
//
// Each round spends a unit of the budget for each of its five
// instructions and runs only while the budget keeps one after them, so the
// break poll comes at the same instruction as when they run one by one. A
// round that would not go through as a whole (a counter outside Integer, a
// subscript out of range, a counter that overflows) is not started: the
// instructions then run one by one and raise its error where it comes. A
// breakpoint planted in the body changes an opcode word, so the body no
// longer matches.

namespace hot {

inline constexpr int32_t kFillBodyWords = 8;
inline constexpr int32_t kFillRoundUnits = 5;

// What a run of rounds leaves: where the loop goes on (after the Next when
// the loop ended, at the body still otherwise) and the units spent.
struct Rounds {
  int32_t* pc;
  int32_t spent;
};

// body is where the Next at next (its opcode word) has just jumped back to,
// with the frame's locals at locals; budget is what is left after the Next.
template <bool kStepped>
Rounds FillRounds(int32_t* body, uint8_t* locals, int32_t budget, const int32_t* next) {
  Rounds rounds{body, 0};
  if (body + kFillBodyWords != next || body[0] != kOpLoadFrameLong || body[1] != next[1] ||
      body[2] != kOpToIntegerFromLong || body[3] != kOpConstantInteger ||
      body[5] != kOpStoreElement1Integer)
    return rounds;
  const ArrayDescriptor* array = FrameArray(locals, body + 6);
  if (!array || array->dimensionCount != 1 || !array->data || !array->bounds) return rounds;
  // Neither the element stores nor anything else in the rounds reaches the
  // descriptor or the loop's locals: they are read once, and the counter
  // is written back at the end.
  const int64_t lower = array->bounds[0].lower;
  // The counters a round takes: an Integer subscript within the bounds.
  const int64_t first = lower > -32768 ? lower : -32768;
  const int64_t lastInBounds = lower + array->bounds[0].count - 1;
  const int64_t last = lastInBounds < 32767 ? lastInBounds : 32767;
  auto* data = static_cast<uint8_t*>(array->data);
  const size_t elementSize = array->elementSize;
  const auto value = static_cast<int16_t>(body[4]);
  uint8_t* counterAt = locals + next[1];
  int32_t counter, limit, by = 1;
  std::memcpy(&counter, counterAt, sizeof counter);
  std::memcpy(&limit, locals + next[2], sizeof limit);
  if constexpr (kStepped) std::memcpy(&by, locals + next[3], sizeof by);
  for (int32_t left = (budget - 1) / kFillRoundUnits; left > 0; --left) {
    if (counter < first || counter > last) break;
    const int64_t following = static_cast<int64_t>(counter) + by;
    if (following > INT32_MAX || following < INT32_MIN) break;
    std::memcpy(data + static_cast<size_t>(counter - lower) * elementSize, &value, sizeof value);
    counter = static_cast<int32_t>(following);
    rounds.spent += kFillRoundUnits;
    if (by >= 0 ? counter > limit : counter < limit) {
      rounds.pc = const_cast<int32_t*>(next) + (kStepped ? 5 : 4);
      break;
    }
  }
  std::memcpy(counterAt, &counter, sizeof counter);
  return rounds;
}

}  // namespace hot
