#include "platform/oleauto.h"
#include "symbols/builtin_slots.h"
#include "symbols/callkinds.h"
#include "symbols/opcodes.h"

// Instruction walking over untrusted code: every word is read through the
// bounds of the vector, and lengths are computed in 64 bits so that no count
// or text length can wrap.

namespace {

struct Walk {
  const int32_t* code;
  int64_t end;       // word count
  int64_t at;        // index of the operand being decoded
  int32_t first;     // value of the first operand word
  int32_t count;     // last SubscriptCount or ArgumentCount
  int32_t object;    // last ObjectNumber
  const CodeQueries* queries;
};

bool Peek(const Walk& walk, int64_t offset, int32_t* value) {
  int64_t index = walk.at + offset;
  if (index < 0 || index >= walk.end) return false;
  *value = walk.code[index];
  return true;
}

// Words of a call target: the call kind and the words it names.
int64_t CallTargetWords(const Walk& walk) {
  int32_t kind = 0;
  int32_t second = 0;
  if (!Peek(walk, 0, &kind)) return -1;
  if (kind == kCallBuiltIn && !Peek(walk, 1, &second)) return -1;
  const int32_t words = CallTargetWordCount(kind, second);
  return words > 0 ? words : -1;
}

// Words of an array location; with bounds, mode 4 lists constant bounds.
int64_t LocationWords(const Walk& walk, bool bounds) {
  int32_t mode = 0;
  int32_t dimensions = 0;
  if (!Peek(walk, 0, &mode)) return -1;
  if (mode >= 0 && mode <= 2) return 2;
  if (mode == 3) return 1;
  if (mode != 4 || !bounds || !Peek(walk, 1, &dimensions) || dimensions < 0) return -1;
  return 2 + static_cast<int64_t>(dimensions);
}

int64_t VariantConstantWords(const Walk& walk) {
  int32_t typeWord = 0;
  int32_t length = 0;
  if (!Peek(walk, 0, &typeWord)) return -1;
  if (static_cast<VARTYPE>(typeWord) != VT_BSTR) return 4;
  if (!Peek(walk, 4, &length) || length < 0) return -1;
  return 4 + 1 + BstrTextWords(length);
}

// Words the operand takes at walk.at, -1 when it cannot be decoded.
int64_t OperandWords(OperandKind kind, Walk& walk) {
  int32_t value = 0;
  switch (kind) {
    case OperandKind::SlotTarget:
      return BuiltInSlotTakesObjectNumber(walk.first) ? 1 : 0;
    case OperandKind::FormClass:
      return walk.first != 0 ? 1 : 0;
    case OperandKind::Accessor:
      if (!walk.queries || !walk.queries->isProperty) return -1;
      return walk.queries->isProperty(walk.object) ? 1 : 0;
    case OperandKind::ElementExtra:
      return walk.first == kTypeFixedString || walk.first == kTypeUserType ? 1 : 0;
    case OperandKind::ElementVariantFlag:
      return walk.first == kTypeVariant ? 1 : 0;
    case OperandKind::SourceFixedLength:
      return walk.first == kTypeFixedString ? 1 : 0;
    case OperandKind::LabelList:
      if (!Peek(walk, 0, &value) || value < 0) return -1;
      return 1 + static_cast<int64_t>(value);
    case OperandKind::Location:
      return LocationWords(walk, false);
    case OperandKind::BoundsLocation:
      return LocationWords(walk, true);
    case OperandKind::SubscriptCount:
    case OperandKind::ArgumentCount:
      if (!Peek(walk, 0, &value) || value < 0) return -1;
      walk.count = value;
      return 1;
    case OperandKind::DimensionPairs:
      return 2 * static_cast<int64_t>(walk.count);
    case OperandKind::ArgumentTypes:
      return walk.count;
    case OperandKind::ObjectNumber:
      if (!Peek(walk, 0, &value)) return -1;
      walk.object = value;
      return 1;
    case OperandKind::CallTarget:
      return CallTargetWords(walk);
    case OperandKind::DoubleConstant:
    case OperandKind::CurrencyConstant:
      return 2;
    case OperandKind::StringConstant:
      if (!Peek(walk, 0, &value) || value < 0) return -1;
      return StringConstantWords(value);
    case OperandKind::VariantConstant:
      return VariantConstantWords(walk);
    default:
      return 1;
  }
}

// The opcode whose operands follow the word at index: a breakpoint stands
// for the opcode it replaced.
const OpcodeInfo* ExecutedOpcode(int32_t word, int32_t index, const CodeQueries* queries) {
  const OpcodeInfo* info = OpcodeLookup(static_cast<uint32_t>(word));
  if (!info || !(info->flags & kOpBreak)) return info;
  if (!queries || !queries->savedOpcode) return nullptr;
  const OpcodeInfo* saved = OpcodeLookup(static_cast<uint32_t>(queries->savedOpcode(index)));
  return saved && !(saved->flags & kOpBreak) ? saved : nullptr;
}

}  // namespace

bool DecodeInstruction(const int32_t* code, int32_t wordCount, int32_t index,
                       const CodeQueries* queries, DecodedInstruction* out) {
  if (!code || index < 0 || index >= wordCount) return false;
  const OpcodeInfo* info = ExecutedOpcode(code[index], index, queries);
  if (!info) return false;
  Walk walk{code, wordCount, static_cast<int64_t>(index) + 1, 0, 0, 0, queries};
  for (int i = 0; i < info->operandCount; ++i) {
    int64_t words = OperandWords(info->operands[i], walk);
    if (words < 0 || words > walk.end - walk.at) return false;
    if (i == 0 && words > 0) walk.first = code[walk.at];
    out->operands[i] = {info->operands[i], static_cast<int32_t>(walk.at), static_cast<int32_t>(words)};
    walk.at += words;
  }
  out->info = info;
  out->length = static_cast<int32_t>(walk.at - index);
  return true;
}

int32_t InstructionLength(const int32_t* code, int32_t wordCount, int32_t index,
                          const CodeQueries* queries) {
  DecodedInstruction decoded;
  return DecodeInstruction(code, wordCount, index, queries, &decoded) ? decoded.length : 0;
}
