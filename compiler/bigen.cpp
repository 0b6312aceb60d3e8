#include "compiler/bigen.h"

#include <algorithm>
#include <cstring>

#include "compiler/bierrpos.h"
#include "compiler/bigen_internal.h"
#include "compiler/bimemory.h"
#include "compiler/binodekinds.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_objects.h"
#include "symbols/codeblock.h"
#include "symbols/opcodes.h"

namespace {

constexpr int64_t kFirstCodeWords = 256;
constexpr int64_t kFirstLineRecords = 128;
constexpr int64_t kFirstLabelEntries = 32;
constexpr int64_t kMaxBlockBytes = UINT32_MAX;
// Cells every block reserves above its statements' needs.
constexpr int64_t kStackDepthReserve = 4;

// A forward jump's operand word, patched when its label is defined.
struct FixUp {
  uint32_t codeIndex;
  FixUp* next;
};

struct LabelSlot {
  int32_t defined;
  int32_t codeIndex;
  FixUp* fixUps;  // the jumps waiting for the label, newest first
};

struct GeneratorState {
  LabelSlot* labels;
  int32_t labelCapacity;
  int32_t* code;
  int32_t wordCount;
  int32_t codeCapacity;
  LineRecord* lines;
  int32_t lineCount;
  int32_t lineCapacity;
  int32_t entryLinkIndex;
  bool temporariesPending;
  int32_t spanningCells;  // value cells that outlive their statement (GoSub return points)
  ParseNode* currentNode;  // the node whose words are being written, for -122
  CodeBlock* finishing;    // the block taking over the buffers, until it has them
};

GeneratorState g_state{};

// The code buffer cannot grow: the compile ends here, and nothing is ever
// written past the buffer (outside a compile the error returns, and the
// internal error ends what is running).
[[noreturn]] void CodeBufferFull() {
  EmitterCompileError(g_state.currentNode, kTooManyStatements);
  EmitterFault(__LINE__);
}

// The capacity a buffer of `capacity` entries grows to so that `needed`
// fit: doubled (from `first`), so that filling it costs linear time; at
// most `limit`, and 0 when even that is too small.
int64_t GrownCapacity(int64_t capacity, int64_t needed, int64_t first, int64_t limit) {
  int64_t grown = std::max(capacity, first);
  while (grown < needed && grown < limit) grown = std::min(grown * 2, limit);
  return grown >= needed ? grown : 0;
}

// Makes room for count more words.
void EnsureCodeRoom(int64_t count) {
  int64_t needed = static_cast<int64_t>(g_state.wordCount) + count;
  if (needed <= g_state.codeCapacity) return;
  int64_t capacity = GrownCapacity(g_state.codeCapacity, needed, kFirstCodeWords,
                                   std::min<int64_t>(kMaxBlockBytes / 4, INT32_MAX));
  if (capacity == 0) CodeBufferFull();
  g_state.code = static_cast<int32_t*>(
      CompilerRealloc(g_state.code, static_cast<uint32_t>(capacity * 4)));
  g_state.codeCapacity = static_cast<int32_t>(capacity);
}

// Makes the label's slot exist; false when the table cannot grow (the
// error is reported).
bool EnsureLabelSlot(int32_t label) {
  if (label < g_state.labelCapacity) return true;
  int64_t capacity = GrownCapacity(g_state.labelCapacity, static_cast<int64_t>(label) + 1,
                                   kFirstLabelEntries, kMaxBlockBytes / sizeof(LabelSlot));
  if (capacity == 0) {
    EmitterCompileError(g_state.currentNode, kTooManyStatements);
    return false;
  }
  g_state.labels = static_cast<LabelSlot*>(
      CompilerRealloc(g_state.labels, static_cast<uint32_t>(capacity * sizeof(LabelSlot))));
  std::memset(g_state.labels + g_state.labelCapacity, 0,
              static_cast<size_t>(capacity - g_state.labelCapacity) * sizeof(LabelSlot));
  g_state.labelCapacity = static_cast<int32_t>(capacity);
  return true;
}

void FreeFixUps() {
  for (int32_t label = 0; label < g_state.labelCapacity; ++label) {
    while (FixUp* fixUp = g_state.labels[label].fixUps) {
      g_state.labels[label].fixUps = fixUp->next;
      ZuFree(fixUp);
    }
  }
}

// Frees what the state owns and zeroes it.
void ClearState() {
  if (CodeBlock* block = g_state.finishing) {
    ZuFree(block->code);
    ZuFree(block->lines);
    ZuFree(block);
  }
  ZuFree(g_state.code);
  ZuFree(g_state.lines);
  FreeFixUps();
  ZuFree(g_state.labels);
  g_state = GeneratorState{};
}

// The first count elements of a buffer moved into a block of exactly their
// size (NULL for none).
template <typename T>
T* ExactCopy(T* buffer, int32_t count) {
  if (count == 0) return nullptr;
  return static_cast<T*>(CompilerRealloc(buffer, static_cast<uint32_t>(count * sizeof(T))));
}

const CodeQueries& SchemaQueries() {
  static const CodeQueries queries{
      [](int32_t number) {
        const BiSymbol* symbol = ObjectSymbol(number);
        return symbol && symbol->kind == kSymbolProperty;
      },
      nullptr};
  return queries;
}

}  // namespace

void EmitWord(int32_t word) {
  EnsureCodeRoom(1);
  g_state.code[g_state.wordCount++] = word;
}

void EmitBytes(const void* bytes, uint32_t byteCount) {
  int64_t words = (static_cast<int64_t>(byteCount) + 3) / 4;
  EnsureCodeRoom(words);
  int32_t* at = g_state.code + g_state.wordCount;
  std::memset(at, 0, static_cast<size_t>(words) * 4);
  if (byteCount) std::memcpy(at, bytes, byteCount);
  g_state.wordCount += static_cast<int32_t>(words);
}

int32_t CurrentCodeIndex() { return g_state.wordCount; }

void PatchWord(int32_t index, int32_t word) {
  if (index < 0 || index >= g_state.wordCount) EmitterFault(__LINE__);
  g_state.code[index] = word;
}

int32_t BeginInstruction(int32_t opcode) {
  const OpcodeInfo* info = OpcodeLookup(static_cast<uint32_t>(opcode));
  if (!info || (info->flags & kOpBreak) || opcode == kOpNop) InternalError(-7, opcode);
  int32_t start = g_state.wordCount;
  EmitWord(opcode);
  return start;
}

void EndInstruction(int32_t start) {
  int32_t length = InstructionLength(g_state.code, g_state.wordCount, start, &SchemaQueries());
  if (length != g_state.wordCount - start) EmitterFault(__LINE__);
}

void EmitLabelReference(int32_t label) {
  if (label < 0) EmitterFault(__LINE__);
  if (label < g_state.labelCapacity && g_state.labels[label].defined) {
    EmitWord(g_state.labels[label].codeIndex);
    return;
  }
  if (!EnsureLabelSlot(label)) return;
  auto* fixUp = static_cast<FixUp*>(CompilerAllocZeroed(sizeof(FixUp)));
  fixUp->codeIndex = static_cast<uint32_t>(g_state.wordCount);
  fixUp->next = g_state.labels[label].fixUps;
  g_state.labels[label].fixUps = fixUp;
  EmitWord(0);
}

void DefineLabel(int32_t label) {
  if (label < 0) EmitterFault(__LINE__);
  if (!EnsureLabelSlot(label)) return;
  LabelSlot& slot = g_state.labels[label];
  slot.defined = 1;
  slot.codeIndex = g_state.wordCount;
  while (FixUp* fixUp = slot.fixUps) {
    PatchWord(static_cast<int32_t>(fixUp->codeIndex), g_state.wordCount);
    slot.fixUps = fixUp->next;
    ZuFree(fixUp);
  }
}

void AddSpanningCells(int32_t cells) { g_state.spanningCells += cells; }

void MarkTemporariesPending() { g_state.temporariesPending = true; }

ParseNode* SetCurrentNode(ParseNode* node) {
  ParseNode* previous = g_state.currentNode;
  g_state.currentNode = node;
  return previous;
}

void EmitStatementMarker() {
  EndInstruction(BeginInstruction(kOpStatementEnd));
  g_state.temporariesPending = false;
}

void EmitPendingStatementMarker() {
  if (g_state.temporariesPending) EmitStatementMarker();
}

int32_t LastEntryLinkIndex() { return g_state.entryLinkIndex; }
void SetLastEntryLinkIndex(int32_t index) { g_state.entryLinkIndex = index; }

[[noreturn]] void EmitterFault(int32_t line) { InternalError(-1, line, "bigen"); }

void EmitterCompileError(ParseNode* node, int32_t number) {
  ErrorPositionNode = node;
  CompileError(number);
}

void AddLineRecord(const ParseNode* statement) {
  if (g_state.lineCount == g_state.lineCapacity) {
    int64_t capacity = GrownCapacity(g_state.lineCapacity, g_state.lineCount + 1, kFirstLineRecords,
                                     std::min<int64_t>(kMaxBlockBytes / sizeof(LineRecord), INT32_MAX));
    if (capacity == 0) {
      EmitterCompileError(const_cast<ParseNode*>(statement), kTooManyStatements);
      return;
    }
    g_state.lines = static_cast<LineRecord*>(
        CompilerRealloc(g_state.lines, static_cast<uint32_t>(capacity * sizeof(LineRecord))));
    g_state.lineCapacity = static_cast<int32_t>(capacity);
  }
  int32_t line = statement->position.line;
  int32_t statementIndex = statement->value.longValue;
  if (g_state.lineCount > 0) {
    LineRecord& last = g_state.lines[g_state.lineCount - 1];
    if (last.codeIndex == g_state.wordCount) {
      last = {line, statementIndex, g_state.wordCount, 0};
      return;
    }
  }
  g_state.lines[g_state.lineCount++] = {line, statementIndex, g_state.wordCount, 0};
}

// The value stack is empty at every statement boundary but for the return
// points of GoSubs: the depth a block needs is its deepest statement's,
// plus those.
CodeBlock* GenerateProcedure(ParseNode* first) {
  int32_t depth = 0;
  int32_t deepest = 0;
  for (ParseNode* statement = first; statement; statement = statement->next) {
    if (statement->kind == kNodeStatement) {
      deepest = std::max(deepest, depth);
      depth = 0;
    }
    EmitNode(statement, &depth);
    if (g_state.temporariesPending) EmitStatementMarker();
  }
  int64_t stackDepth = static_cast<int64_t>(std::max(deepest, depth)) + g_state.spanningCells +
                       kStackDepthReserve;
  // The evaluation loop and the image reader refuse a block this deep.
  if (stackDepth >= kValueStackLimit) EmitterCompileError(first, kTooManyStatements);
  // Each buffer belongs to the block as soon as it is moved, so that an
  // abandoned compile frees everything once.
  auto* block = static_cast<CodeBlock*>(CompilerAllocZeroed(sizeof(CodeBlock)));
  g_state.finishing = block;
  block->code = ExactCopy(g_state.code, g_state.wordCount);
  if (block->code) g_state.code = nullptr;
  block->wordCount = g_state.wordCount;
  block->stackDepth = static_cast<int32_t>(stackDepth);
  block->lines = ExactCopy(g_state.lines, g_state.lineCount);
  if (block->lines) g_state.lines = nullptr;
  block->lineCount = g_state.lineCount;
  // Labels and any fix-up left over never reach the next procedure.
  g_state.finishing = nullptr;
  ClearState();
  return block;
}

void ResetGenerator() { ClearState(); }

int32_t NodeSecondWord(const ParseNode* node) {
  int32_t word;
  std::memcpy(&word, reinterpret_cast<const char*>(&node->value) + 8, sizeof word);
  return word;
}

void SetNodeSecondWord(ParseNode* node, int32_t word) {
  std::memcpy(reinterpret_cast<char*>(&node->value) + 8, &word, sizeof word);
}
