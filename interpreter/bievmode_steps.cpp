/*
 * Swaps the first words of statements for 914 and back, with a class flag telling whether a
 * procedure is in that state. The flag turns a second planting into a no-op; without it the 914
 * words would be saved over the real opcodes. Looking up a replaced word leaves the code as it is.
 */
#include "foundation/zuerror.h"
#include "interpreter/bievmode.h"
#include "symbols/opcodes.h"

// Step breakpoints: 914 at the first word of statements, the replaced word
// kept in the statement's line record.

namespace {

bool IsStepping(const BiSymbol* procedure) { return procedure->classFlags & kClassStepBreaks; }

}  // namespace

void PlantStepBreakpoints(BiSymbol* procedure, bool everyStatement) {
  CodeBlock* code = ProcedureCode(procedure);
  if (!code || !code->code || code->lineCount <= 0 || IsStepping(procedure)) return;
  for (int32_t i = 0; i < code->lineCount; ++i) {
    LineRecord& record = code->lines[i];
    if (!everyStatement && i > 0 && record.line == code->lines[i - 1].line) continue;
    int32_t& word = code->code[record.codeIndex];
    record.savedOpcode = word;
    if (!IsBreakpointWord(word)) word = kOpStepBreak;
    RefreshDispatchWord(code, record.codeIndex);
  }
  procedure->classFlags |= kClassStepBreaks;
}

void RemoveStepBreaks(BiSymbol* procedure) {
  CodeBlock* code = ProcedureCode(procedure);
  if (!code || !code->code || code->lineCount <= 0 || !IsStepping(procedure)) return;
  procedure->classFlags &= ~kClassStepBreaks;
  for (int32_t i = 0; i < code->lineCount; ++i) {
    const LineRecord& record = code->lines[i];
    int32_t& word = code->code[record.codeIndex];
    // Only 914 is undone, so a 912 or 913 at a statement's first word stays planted when stepping
    // ends.
    if (word == kOpStepBreak) word = record.savedOpcode;
    RefreshDispatchWord(code, record.codeIndex);
  }
}

int32_t GetStepOpcode(BiSymbol* procedure, int32_t codeIndex) {
  CodeBlock* code = ProcedureCode(procedure);
  if (!code || !code->code || codeIndex < 0 || codeIndex >= code->wordCount)
    InternalError(-1, __LINE__, __FILE__);
  int32_t word = code->code[codeIndex];
  if (word != kOpStepBreak) return word;
  for (int32_t i = 0; i < code->lineCount; ++i) {
    if (code->lines[i].codeIndex == codeIndex) return code->lines[i].savedOpcode;
  }
  InternalError(-1, __LINE__, __FILE__);
}

int32_t RequestStepBreak(ThreadState* state) {
  if (!state || state->stepRequested) return 0;
  state->stepRequested = true;
  if (state->running && state->frame) PlantStepBreakpoints(state->frame->procedure, true);
  return 0;
}
