#include <vector>

#include "foundation/zualloc.h"
#include "interpreter/bieverr_internal.h"
#include "interpreter/bievcall.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym_objects.h"
#include "symbols/builtin_slots.h"
#include "symbols/opcodes.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// The values a statement leaves on the stack when an error stops it. The
// cells carry no type, so the statement's code is read again from its
// first instruction to the failing one: each instruction's pops and the
// type of the cell it pushes give the types of the cells still held below
// the failing instruction's operands. Those are owned by nobody once the
// error is taken: Variants are cleared, temporary Strings and the copies
// of text made for a call's arguments freed, and Objects lose their use.
// Where the code cannot be followed for certain (a jump, a planted
// breakpoint, a call whose argument count only the run knows) nothing is
// freed.

namespace {

// A pushed cell that holds no Variant, String or Object.
constexpr int32_t kOtherCell = 0;
// A NUL-terminated copy made for a call's argument, which the cell owns
// (a _CString loaded from a variable does not).
constexpr int32_t kOwnedCString = -1;
constexpr int32_t kTypeMask = 0x3F;  // a TypeWord without its by-reference bits

struct StackEffect {
  int32_t pops;
  int32_t pushes;
  int32_t pushedType;  // of the one cell pushed; kOtherCell when none is owned
};

int32_t OperandValue(const int32_t* code, const DecodedInstruction& d, OperandKind kind) {
  for (int i = 0; i < d.info->operandCount; ++i) {
    if (d.operands[i].kind == kind && d.operands[i].words > 0) return code[d.operands[i].index];
  }
  return -1;
}

// A Location (or BoundsLocation) of mode 3 pops the array's address too.
int32_t LocationPops(const int32_t* code, const DecodedInstruction& d) {
  int32_t mode = OperandValue(code, d, OperandKind::Location);
  if (mode < 0) mode = OperandValue(code, d, OperandKind::BoundsLocation);
  return mode == 3 ? 1 : 0;
}

bool InFamily(int32_t opcode, int32_t base, int32_t last) { return opcode >= base && opcode <= last; }

// The type of the cell a fixed-shape instruction pushes, as far as it can
// own anything.
int32_t FixedPushedType(int32_t opcode, const int32_t* code, const DecodedInstruction& d) {
  switch (opcode) {
    case kOpMemberObject:
    case kOpNew:
    case kOpUnwrapObject:
      return kTypeObject;
    case kOpWrapObject:
    case kOpToNumericVariant:
    case kOpToTextVariant:
    case kOpCheckNull:
    case kOpCVDate:
      return kTypeVariant;
    case kOpChr:
      return kTypeString;
    case kOpLoadElement:
      return OperandValue(code, d, OperandKind::TypeWord) & kTypeMask;
    default:
      break;
  }
  // Loads and constants push their member type; so do the arithmetic and
  // logic families and Len (whose Variant member gives a Variant).
  struct Family {
    int32_t base;
    int32_t last;
  };
  static constexpr Family kMemberTyped[] = {
      {kOpFamilyLoadModule, kOpFamilyLoadModule + 17},
      {kOpFamilyLoadFrame, kOpFamilyLoadFrame + 17},
      {kOpFamilyLoadRef, kOpFamilyLoadRef + 17},
      {kOpFamilyLoadIndirect, kOpFamilyLoadIndirect + 17},
      {kOpFamilyLoadElement1, kOpFamilyLoadElement1 + 17},
      {kOpFamilyConstant, kOpFamilyConstant + 17},
      {kOpFamilyConcat, kOpFamilyConcat + 13},
      {kOpFamilyAdd, kOpFamilyAdd + 13},
      {kOpFamilySubtract, kOpFamilyImp + 9},
      {kOpFamilyFix, kOpFamilyInt + 9},
  };
  for (const Family& family : kMemberTyped) {
    if (!InFamily(opcode, family.base, family.last)) continue;
    int32_t t = opcode - family.base;
    return t == kTypeFixedString ? kTypeString : t;
  }
  // Comparisons and Len leave a Variant for Variant operands, else a number.
  switch (opcode) {
    case kOpLessVariant:
    case kOpLessEqualVariant:
    case kOpGreaterVariant:
    case kOpGreaterEqualVariant:
    case kOpEqualVariant:
    case kOpNotEqualVariant:
    case kOpLenVariant:
    case kOpLenBVariant:
      return kTypeVariant;
    default:
      break;
  }
  if (InFamily(opcode, kOpFamilyToVariantFrom, kOpFamilyToVariantFrom + 17)) return kTypeVariant;
  if (InFamily(opcode, kOpFamilyToStringFrom, kOpFamilyToStringFrom + 17)) return kTypeString;
  if (InFamily(opcode, kOpFamilyToCStringFrom, kOpFamilyToCStringFrom + 17)) return kOwnedCString;
  return kOtherCell;
}

int32_t BuiltInValueType(BuiltInValue value) {
  if (value == BuiltInValue::String) return kTypeString;
  if (value == BuiltInValue::Variant) return kTypeVariant;
  return kOtherCell;
}

// The stack effect of an instruction; false when only the run knows it.
bool EffectOf(const int32_t* code, const DecodedInstruction& d, StackEffect* effect) {
  const OpcodeInfo* info = d.info;
  *effect = {info->pops, info->pushes, kOtherCell};
  switch (info->stack) {
    case StackRule::Fixed:
      effect->pops += LocationPops(code, d);
      if (effect->pushes == 1) effect->pushedType = FixedPushedType(info->opcode, code, d);
      return true;
    case StackRule::Subscripts:
      effect->pops += OperandValue(code, d, OperandKind::SubscriptCount) + LocationPops(code, d);
      if (effect->pushes == 1) effect->pushedType = FixedPushedType(info->opcode, code, d);
      return true;
    case StackRule::ReDim:
      effect->pops += 2 * OperandValue(code, d, OperandKind::DimensionCount);
      return true;
    case StackRule::BuiltIn: {
      const BuiltInSlotInfo* slot = BuiltInSlotLookup(OperandValue(code, d, OperandKind::Slot));
      if (!slot || slot->shape != BuiltInShape::Plain) return false;
      effect->pops = slot->argumentCount;
      effect->pushes = slot->result == BuiltInValue::None ? 0 : 1;
      effect->pushedType = BuiltInValueType(slot->result);
      return true;
    }
    case StackRule::GeneralCall: {
      int32_t result = OperandValue(code, d, OperandKind::TypeWord) & kTypeMask;
      effect->pops = OperandValue(code, d, OperandKind::ArgumentCount);
      effect->pushes = result == kTypeNone ? 0 : 1;
      effect->pushedType = result == kTypeFixedString ? kTypeString : result;
      return true;
    }
    case StackRule::ProcedureCall: {
      BiSymbol* procedure = ObjectSymbol(OperandValue(code, d, OperandKind::ObjectNumber));
      if (!procedure) return false;
      int32_t accessor = OperandValue(code, d, OperandKind::Accessor);
      bool value = procedure->typeCode != kTypeNone && accessor <= 0;
      effect->pops = OperandValue(code, d, OperandKind::ArgumentCount);
      effect->pushes = value ? 1 : 0;
      effect->pushedType = value ? procedure->typeCode : kOtherCell;
      return true;
    }
    case StackRule::OnGoSub:
      return false;
  }
  return false;
}

bool IsPropertyNumber(int32_t number) {
  BiSymbol* symbol = ObjectSymbol(number);
  return symbol && symbol->kind == kSymbolProperty;
}

// The code being followed, for the opcode a step breakpoint replaced: a
// thread stopped while stepping has one at the start of each statement.
thread_local const CallFrame* t_followedFrame = nullptr;

int32_t StepBreakOpcode(int32_t codeIndex) {
  const CallFrame* frame = t_followedFrame;
  const CodeBlock* code = frame ? ProcedureCode(frame->procedure) : nullptr;
  if (!code || frame->codeBase[codeIndex] != kOpStepBreak) return 0;
  for (int32_t i = 0; i < code->lineCount; ++i) {
    if (code->lines[i].codeIndex == codeIndex) return code->lines[i].savedOpcode;
  }
  return 0;
}

// An instruction that fails before it takes its operands: a call of a
// property's accessor that the property lacks, and a Return without GoSub,
// which finds no GoSub record and takes no cell.
bool FailsBeforeItsOperands(const int32_t* code, const DecodedInstruction& d) {
  if (d.info->opcode == kOpGoSubReturn) return true;
  if (d.info->opcode != kOpCallProcedure) return false;
  const BiSymbol* symbol = ObjectSymbol(OperandValue(code, d, OperandKind::ObjectNumber));
  return symbol && symbol->kind == kSymbolProperty &&
         !PropertyAccessor(symbol, OperandValue(code, d, OperandKind::Accessor));
}

// The types of the cells the statement holding the failing instruction
// pushed before it and did not consume, failing instruction's operands
// excluded unless it failed before taking them; false when the code
// cannot be followed. The failing word is
// any word of the failing instruction: one that failed after reading its
// inline operands leaves the run past them.
bool AbandonedTypes(const CallFrame* frame, const int32_t* failing, std::vector<int32_t>* types) {
  const CodeBlock* code = ProcedureCode(frame->procedure);
  if (!code || !code->code || code->lineCount < 1 || !frame->codeBase) return false;
  const int32_t failIndex = CodeIndex(frame, failing);
  if (failIndex < 0 || failIndex >= frame->codeWords) return false;
  int32_t index = StatementStartIndex(frame, failIndex);
  if (index < 0 || failIndex < index) return false;
  static const CodeQueries queries{IsPropertyNumber, StepBreakOpcode};
  struct Following {
    explicit Following(const CallFrame* frame) { t_followedFrame = frame; }
    ~Following() { t_followedFrame = nullptr; }
  } following(frame);
  DecodedInstruction d;
  StackEffect effect;
  for (;;) {
    if (!DecodeInstruction(frame->codeBase, frame->codeWords, index, &queries, &d)) return false;
    if (!EffectOf(frame->codeBase, d, &effect) || effect.pops < 0) return false;
    if (failIndex < index + d.length) break;
    if (effect.pops > static_cast<int32_t>(types->size())) return false;
    if (d.info->flags & (kOpJumps | kOpEnds)) return false;
    types->resize(types->size() - effect.pops);
    for (int32_t i = 0; i < effect.pushes; ++i)
      types->push_back(i == 0 ? effect.pushedType : kOtherCell);
    index += d.length;
  }
  if (FailsBeforeItsOperands(frame->codeBase, d)) return true;
  if (effect.pops > static_cast<int32_t>(types->size())) return false;
  types->resize(types->size() - effect.pops);
  return true;
}

void FreeCell(ValueCell* cell, int32_t type) {
  switch (type) {
    case kTypeVariant:
      ClearVariant(&cell->variant);
      break;
    case kTypeString:
      FreeTemporaryString(cell->string.text, cell->string.length);
      break;
    case kTypeObject:
      if (cell->object) DropHeldObjectUse(cell->object);
      break;
    case kOwnedCString:
      ZuFree(cell->cString);
      break;
    default:
      return;
  }
  *cell = {};
}

}  // namespace

void FreeAbandonedValues(ThreadState* state, const CallFrame* frame, const int32_t* failing,
                         const ValueCell* top) {
  std::vector<int32_t> types;
  if (!state->stackBase || !AbandonedTypes(frame, failing, &types)) return;
  ValueCell* base = state->stackBase + frame->frameDepth;
  if (base + types.size() > top) return;  // the stack is not what the code says
  for (size_t i = 0; i < types.size(); ++i) FreeCell(base + i, types[i]);
}
