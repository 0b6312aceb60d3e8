#include "symbols/bilabel.h"

#include <algorithm>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

namespace {

constexpr intptr_t kLabelGrowth = 16;

bool GrowLabelTable(ModuleWords& words) {
  const intptr_t capacity = words.labelCapacity + kLabelGrowth;
  const uint64_t bytes = static_cast<uint64_t>(capacity) * sizeof(LabelRecord*);
  if (bytes > UINT32_MAX) return false;
  auto* labels =
      static_cast<LabelRecord**>(ZuRealloc(words.labels, static_cast<uint32_t>(bytes)));
  if (labels == nullptr) return false;
  for (intptr_t slot = words.labelCapacity; slot < capacity; ++slot) labels[slot] = nullptr;
  words.labels = labels;
  words.labelCapacity = capacity;
  return true;
}

// The slot for a new label: the first free one, or a new one at the end.
LabelRecord** SlotForNewLabel(ModuleWords& words, LabelRecord** firstFree) {
  if (firstFree != nullptr) return firstFree;
  if (words.labelsInUse == words.labelCapacity && !GrowLabelTable(words)) return nullptr;
  return &words.labels[words.labelsInUse++];
}

}  // namespace

LabelRecord* FindOrAddLabel(char* name, bool create, LabelRecord** created) {
  if (created != nullptr) *created = nullptr;
  BiSymbol* module = CurrentModule();
  if (module == nullptr) return nullptr;
  ModuleWords& words = module->kindWords.module;
  LabelRecord** firstFree = nullptr;
  for (intptr_t slot = 0; slot < words.labelsInUse; ++slot) {
    LabelRecord* label = words.labels[slot];
    if (label == nullptr) {
      if (firstFree == nullptr) firstFree = &words.labels[slot];
    } else if (!label->removed && NamesEqual(label->name, name)) {
      return label;
    }
  }
  if (!create) return nullptr;
  auto* label = static_cast<LabelRecord*>(ZuCalloc(1, sizeof(LabelRecord)));
  LabelRecord** slot = label != nullptr ? SlotForNewLabel(words, firstFree) : nullptr;
  if (slot == nullptr) {
    ZuFree(label);
    ZuFree(name);
    CompileError(kInsufficientMemory);
    return nullptr;
  }
  label->name = name;
  label->scope = SymbolScopeState().currentScope;
  *slot = label;
  if (created != nullptr) *created = label;
  return label;
}

int32_t FindLineEntry(const BiSymbol* procedure, int32_t codeIndex) {
  const CodeBlock* code;
  if (procedure->kind == kSymbolProcedure)
    code = procedure->kindWords.procedure.code;
  else if (procedure->kind == kSymbolCodeBlock)
    code = procedure->kindWords.codeBlock.code;
  else
    return 0;
  if (code == nullptr || code->lineCount <= 0) return -1;
  const LineRecord* first = code->lines;
  const LineRecord* end = first + code->lineCount;
  if (codeIndex < first->codeIndex || codeIndex >= code->wordCount) return -1;
  // The last statement that starts at or before the index holds it.
  const LineRecord* next = std::upper_bound(
      first, end, codeIndex,
      [](int32_t index, const LineRecord& record) { return index < record.codeIndex; });
  return (next - 1)->line;
}
