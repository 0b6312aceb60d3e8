#pragma once
#include <cstdint>

#include "interpreter/bievprim.h"
#include "symbols/opcodes.h"

// Breakpoints and stepping. Three opcodes are written over the first word
// of an instruction: 912 a permanent breakpoint and 913 a one-shot one,
// whose replaced word a BreakRecord on the process-wide break list keeps,
// and 914 a step breakpoint at the first word of a statement, whose
// replaced word the statement's LineRecord keeps. A procedure is stepping
// (class flag kClassStepBreaks) while its step breakpoints are planted.

// A breakpoint opcode: 912, 913 or 914.
inline bool IsBreakpointWord(int32_t word) {
  return word >= kOpBreakpoint && word <= kOpStepBreak;
}

inline constexpr int32_t kBreakPermanent = 1;
inline constexpr int32_t kBreakOneShot = 2;

struct BreakRecord {
  BreakRecord* next;
  int32_t kind;         // kBreakPermanent or kBreakOneShot
  int32_t savedOpcode;  // the word the breakpoint replaced
  int32_t codeIndex;
  BiSymbol* procedure;
  int32_t line;         // the source line of the word
};

// The break list, newest first.
const BreakRecord* FirstBreakRecord();

// Writes a breakpoint of that kind (912 or 913) over the word at the code
// index, recording the word it replaces: 0, or -1 when the word already
// holds a breakpoint or the index lies outside the code.
int32_t PlantBreakpoint(BiSymbol* procedure, int32_t codeIndex, int32_t kind);

// Step out: a one-shot breakpoint on the procedure's last word, which must
// be a plain return (opcode 3); else -1.
int32_t PlantReturnBreakpoint(BiSymbol* procedure);

// Writes 914 at the first word of each statement (with everyStatement
// false, of the first statement of each source line), the replaced word
// going to the statement's line record; a word that already holds a
// breakpoint stays as it is. Nothing happens when the code has no line
// records or the procedure is already stepping; otherwise the procedure is
// then stepping.
void PlantStepBreakpoints(BiSymbol* procedure, bool everyStatement);

// Puts the replaced word back wherever the code of a stepping procedure
// holds 914, and clears the stepping mark.
void RemoveStepBreaks(BiSymbol* procedure);

// The word to run at the code index: the word a step breakpoint replaced
// when one is there, else the code word. A 914 without a line record at
// that index is an internal error.
int32_t GetStepOpcode(BiSymbol* procedure, int32_t codeIndex);

// The word a permanent or one-shot breakpoint replaced at the code index; a
// one-shot record is dropped. No such record is an internal error.
int32_t GetBreakOpcode(BiSymbol* procedure, int32_t codeIndex);

// Drops every break record of the procedure, leaving its code alone (for a
// procedure that is discarded or replaced).
void RemoveBreakpoints(BiSymbol* procedure);

// Asks the state's run to end: the step-requested byte is set (once) and,
// while the state runs, step breakpoints at every statement of its current
// procedure make the loop stop and End at the next statement. Returns 0.
int32_t RequestStepBreak(ThreadState* state);

// Opcodes 912 to 914 in the loop: End when the run was asked to end, else
// the run suspends at the breakpoint word (-2 for 912 and 913, whose word
// is put back, -1 for 914).
bool RunBreakpoint(EvalRegisters& r);
