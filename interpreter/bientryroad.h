#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The road a call of a BASIC procedure takes. Most procedures of a program
// are plain module procedures: no class around them (no late binding, no
// instance), parameters of fixed slots, none an Object (no class check),
// and a result that is a scalar, a String or a Variant. Their calls and
// returns take a short road that does only what such a procedure needs;
// everything else, and every call while the debugger steps, takes the
// general road. The choice depends on the procedure's declaration and on
// its block's header word (a breakpoint there sends calls by the general
// road), so it is made at its first call and kept on its code block, and
// made again when a breakpoint over the header is planted or lifted.
enum EntryRoad : uint8_t {
  kRoadUndecided = 0,
  kRoadGeneral = 1,
  kRoadShort = 2,          // no local needs more than its bytes dropped at return
  kRoadShortClearing = 3,  // some local holds a String, Variant, Object, Type or array
};

// Beside a short road, the block's word carries a mark that its frames
// keep (CallFrame::entryRoad): the procedure returns a number, which its
// return moves as the 8 bytes at its result slot, all within the locals.
inline constexpr uint8_t kRoadNumberResult = 0x20;

// The procedure's road (kind 6 with code), chosen now if not yet, without
// its mark.
EntryRoad ProcedureEntryRoad(const BiSymbol* procedure, CodeBlock* code);
