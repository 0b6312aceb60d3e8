/*
 * Pairs each planted 912 or 913 with the opcode word it overwrote, so that the word can be handed
 * back when the run stops there. Planting pushes a record on the list and then overwrites the code
 * word; lookups go by procedure and code index. Neither a lookup nor a removal writes to the code,
 * so putting a word back is left to the caller.
 */
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievmode.h"
#include "symbols/bilabel.h"
#include "symbols/opcodes.h"

// The break list: permanent and one-shot breakpoints with the words they
// replaced.

namespace {

BreakRecord* g_breakList = nullptr;

// The link that points at the procedure's record for the code index, or
// NULL.
BreakRecord** FindLink(const BiSymbol* procedure, int32_t codeIndex) {
  // Walks the links rather than the records, so the caller can unlink the record found with one
  // assignment, even at the head of the list.
  for (BreakRecord** link = &g_breakList; *link; link = &(*link)->next) {
    if ((*link)->procedure == procedure && (*link)->codeIndex == codeIndex) return link;
  }
  return nullptr;
}

}  // namespace

const BreakRecord* FirstBreakRecord() { return g_breakList; }

int32_t PlantBreakpoint(BiSymbol* procedure, int32_t codeIndex, int32_t kind) {
  CodeBlock* code = ProcedureCode(procedure);
  if (!code || !code->code || codeIndex < 0 || codeIndex >= code->wordCount) return -1;
  int32_t& word = code->code[codeIndex];
  // A second plant here would save a breakpoint opcode as the replaced word, and the record would
  // no longer lead to the real instruction.
  if (IsBreakpointWord(word)) return -1;
  auto* record = static_cast<BreakRecord*>(ZuCalloc(1, sizeof(BreakRecord)));
  if (!record) {
    RaiseError(kInsufficientMemory);
    return -1;
  }
  record->kind = kind;
  record->savedOpcode = word;
  record->codeIndex = codeIndex;
  record->procedure = procedure;
  record->line = FindLineEntry(procedure, codeIndex);
  record->next = g_breakList;
  g_breakList = record;
  word = kind == kBreakOneShot ? kOpReturnBreak : kOpBreakpoint;
  RefreshDispatchWord(code, codeIndex);
  return 0;
}

int32_t PlantReturnBreakpoint(BiSymbol* procedure) {
  CodeBlock* code = ProcedureCode(procedure);
  if (!code || !code->code || code->wordCount < 1) return -1;
  int32_t last = code->wordCount - 1;
  if (code->code[last] != kOpReturn) return -1;
  return PlantBreakpoint(procedure, last, kBreakOneShot);
}

int32_t GetBreakOpcode(BiSymbol* procedure, int32_t codeIndex) {
  BreakRecord** link = FindLink(procedure, codeIndex);
  if (!link) InternalError(-1, __LINE__, __FILE__);
  BreakRecord* record = *link;
  int32_t saved = record->savedOpcode;
  if (record->kind == kBreakOneShot) {
    *link = record->next;
    ZuFree(record);
  }
  return saved;
}

void RemoveBreakpoints(BiSymbol* procedure) {
  for (BreakRecord** link = &g_breakList; *link;) {
    BreakRecord* record = *link;
    if (record->procedure == procedure) {
      *link = record->next;
      ZuFree(record);
    } else {
      // Moves on only when nothing was unlinked: after an unlink the same link already points at
      // the next record.
      link = &record->next;
    }
  }
}
