#include "symbols/bilabel.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

namespace {

constexpr intptr_t kFirstLabelSlots = 16;

// The current module's labels by folded name: a name maps to the slot of
// the label last made under it. The index follows the table it was built
// for; a slot that no longer holds the label (freed or removed) is a miss.
struct LabelIndex {
  const BiSymbol* module = nullptr;
  LabelRecord** table = nullptr;
  intptr_t indexedSlots = 0;
  std::unordered_map<std::string, intptr_t> slots;
};

LabelIndex& CurrentIndex() {
  static LabelIndex index;
  return index;
}

std::string FoldedName(const char* name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(FoldNameByte(static_cast<unsigned char>(c)));
  return folded;
}

// The index of the module's table, brought up to date with slots added
// since it was built.
LabelIndex& IndexFor(const BiSymbol* module, const ModuleWords& words) {
  LabelIndex& index = CurrentIndex();
  if (index.module != module || index.table != words.labels ||
      index.indexedSlots > words.labelsInUse) {
    index = LabelIndex{};
    index.module = module;
    index.table = words.labels;
  }
  for (; index.indexedSlots < words.labelsInUse; ++index.indexedSlots) {
    const LabelRecord* label = words.labels[index.indexedSlots];
    if (label != nullptr && !label->removed)
      index.slots[FoldedName(label->name)] = index.indexedSlots;
  }
  return index;
}

// The table doubles, so that filling it costs linear time.
bool GrowLabelTable(ModuleWords& words) {
  const intptr_t capacity = std::max(kFirstLabelSlots, words.labelCapacity * 2);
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

// The slot for a new label: the next one at the end while the table has
// room; when it is full, the first free one, else a new one after growing.
LabelRecord** SlotForNewLabel(ModuleWords& words) {
  if (words.labelsInUse == words.labelCapacity) {
    for (intptr_t slot = 0; slot < words.labelsInUse; ++slot)
      if (words.labels[slot] == nullptr) return &words.labels[slot];
    if (!GrowLabelTable(words)) return nullptr;
  }
  return &words.labels[words.labelsInUse++];
}

}  // namespace

void ResetLabelIndex() { CurrentIndex() = LabelIndex{}; }

LabelRecord* FindOrAddLabel(char* name, bool create, LabelRecord** created) {
  if (created != nullptr) *created = nullptr;
  BiSymbol* module = CurrentModule();
  if (module == nullptr) return nullptr;
  ModuleWords& words = module->kindWords.module;
  LabelIndex& index = IndexFor(module, words);
  const std::string folded = FoldedName(name);
  auto found = index.slots.find(folded);
  if (found != index.slots.end()) {
    LabelRecord* label = words.labels[found->second];
    if (label != nullptr && !label->removed && NamesEqual(label->name, name)) return label;
    index.slots.erase(found);
  }
  if (!create) return nullptr;
  auto* label = static_cast<LabelRecord*>(ZuCalloc(1, sizeof(LabelRecord)));
  LabelRecord** slot = label != nullptr ? SlotForNewLabel(words) : nullptr;
  if (slot == nullptr) {
    ZuFree(label);
    ZuFree(name);
    CompileError(kInsufficientMemory);
    return nullptr;
  }
  label->name = name;
  label->scope = SymbolScopeState().currentScope;
  *slot = label;
  // The table may have moved; the new label is indexed under its slot.
  index.table = words.labels;
  index.indexedSlots = std::max(index.indexedSlots, words.labelsInUse);
  index.slots[folded] = slot - words.labels;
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
