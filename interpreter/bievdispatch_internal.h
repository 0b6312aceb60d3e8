#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/zuerror.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"

// The handlers the evaluation loop jumps to (bievprim.cpp) and the tables
// beside code blocks that give each word its handler (bievprim.h).
//
// With computed goto (GCC and Clang) every handler ends in its own indirect
// jump to the next one, so that the processor predicts each jump from the
// instruction before it; otherwise the loop is a plain switch and blocks
// have no tables.
#if defined(__GNUC__)
#define TQ5_THREADED_DISPATCH 1
#else
#define TQ5_THREADED_DISPATCH 0
#endif

#if TQ5_THREADED_DISPATCH
namespace dispatch {

struct OpcodeHandler {
  int32_t opcode;
  void* handler;
};

// An instruction with others right behind it in the stored code, run as one
// by a handler of their own, which the table gives the first instruction's
// word. Each instruction behind is named by its word's distance from the
// first word and its opcode (distance 0: none).
struct WordGroup {
  int32_t first;
  struct Behind {
    int32_t distance;
    int32_t opcode;
  } behind[3];
  void* handler;
};
// The farthest word a group looks at, from its first.
inline constexpr int32_t kGroupReach = 6;

// A number made a temporary for the call right behind it, which takes the
// cell as a by-reference argument: the number holds itself in the upper
// half of its own cell. The table gives the word a handler for the number's
// type, which need not look behind it.
struct ArgumentTemporary {
  int32_t typeCode;
  void* handler;
};

// The handler of each opcode, indexed by DispatchIndex: other (the general
// handler) for any opcode without an entry, and for any number outside
// 1..kOpcodeMax (index 0). Then the groups, with a mark for each opcode
// that begins one, the temporaries' handlers and the jump to a Return's.
inline constexpr size_t kMaxGroups = 128;
inline constexpr size_t kTemporaryTypes = 3;  // Integer, Long, Double
extern void* g_byOpcode[kOpcodeMax + 1];
extern WordGroup g_groups[kMaxGroups];
extern size_t g_groupCount;
extern bool g_firstOfGroup[kOpcodeMax + 1];
extern ArgumentTemporary g_temporaries[kTemporaryTypes];
// A jump to a Return goes on into the return; its handler checks the
// target's word as it runs (a breakpoint planted there may be far from the
// jump, whose entry is then not chosen again).
extern void* g_jumpToReturn;

inline uint32_t DispatchIndex(int32_t opcode) {
  return static_cast<uint32_t>(opcode) <= static_cast<uint32_t>(kOpcodeMax) ? static_cast<uint32_t>(opcode) : 0;
}

// Filled once, by the loop, which alone knows its handlers' addresses.
// Inline, in the loop's own file: handing the lists of its labels to a
// function the compiler cannot see would cost the loop a register (the
// compiler then keeps a frame pointer).
inline void FillHandlers(void* other, std::span<const OpcodeHandler> handlers, std::span<const WordGroup> groups,
                         std::span<const ArgumentTemporary> temporaries, void* jumpToReturn) {
  if (groups.size() > kMaxGroups || temporaries.size() != kTemporaryTypes)
    InternalError(-1, __LINE__, __FILE__);
  for (void*& handler : g_byOpcode) handler = other;
  for (const OpcodeHandler& entry : handlers) g_byOpcode[entry.opcode] = entry.handler;
  for (const WordGroup& group : groups) {
    g_groups[g_groupCount++] = group;
    g_firstOfGroup[DispatchIndex(group.first)] = true;
  }
  for (size_t i = 0; i < temporaries.size(); ++i) g_temporaries[i] = temporaries[i];
  g_jumpToReturn = jumpToReturn;
}
// Has the loop fill the handlers if it has not yet (bievprim.cpp).
void EnsureHandlers();

// A call instruction's target is kept in its block's table, in the entries
// of its two operand words, which no handler uses: the procedure's symbol,
// and the object table's change count when its number was looked up,
// inverted. An entry that a breakpoint's refresh overwrote holds a
// handler's address, which no inverted count can equal (a count would have
// to pass 2^63), so the number is then looked up again.
inline void** OperandEntries(uintptr_t bias, const int32_t* operands) {
  return reinterpret_cast<void**>(bias + 2 * reinterpret_cast<uintptr_t>(operands));
}
inline void* ChangesStamp() { return reinterpret_cast<void*>(~objecttable::g_changes); }
// Looks the procedure up by the number (operands[1]) and keeps it; NULL,
// nothing kept, when the number names no procedure or one whose parameter
// count is not the instruction's argument count (operands[0]).
BiSymbol* LookUpCallTarget(void** entries, const int32_t* operands);

// The handler entry of the word before pc (the opcode just stepped over),
// by the frame's bias: the table's entries are twice as wide as the words.
inline void* const* HandlerOfWordBefore(uintptr_t bias, const int32_t* pc) {
  return reinterpret_cast<void* const*>(bias + 2 * reinterpret_cast<uintptr_t>(pc) - sizeof(void*));
}

}  // namespace dispatch
#endif
