#include "symbols/biverify_stack.h"

#include <array>
#include <cstring>
#include <vector>

#include "symbols/bisym_objects.h"
#include "symbols/builtin_slots.h"
#include "values/typecodes.h"

namespace {

// The top cells whose constant values the pass keeps: enough to see the
// count cells that the counted built-in shapes find on or below the top.
constexpr int kKnownCells = 16;
constexpr int64_t kUnknown = INT64_MIN;

// What a cell holds, where the instruction that pushed it tells: the
// address of a place (which by-reference parameters, indirect loads and
// stores and write-backs go through), or a value (which they must not).
enum class CellKind : uint8_t { Any, Address, Value };

struct StackState {
  int32_t depth = -1;  // -1: not reached yet
  std::array<int64_t, kKnownCells> top;  // top[0] is the top cell
  std::array<CellKind, kKnownCells> kinds;

  void Pop(int32_t n) {
    depth -= n;
    for (int i = 0; i < kKnownCells; ++i) {
      top[i] = i + n < kKnownCells ? top[i + n] : kUnknown;
      kinds[i] = i + n < kKnownCells ? kinds[i + n] : CellKind::Any;
    }
  }
  void Push(int64_t value, CellKind kind) {
    ++depth;
    for (int i = kKnownCells - 1; i > 0; --i) {
      top[i] = top[i - 1];
      kinds[i] = kinds[i - 1];
    }
    top[0] = value;
    kinds[0] = kind;
  }
  int64_t Below(int n) const { return n < kKnownCells ? top[n] : kUnknown; }
  CellKind KindBelow(int64_t n) const {
    return n >= 0 && n < kKnownCells ? kinds[static_cast<size_t>(n)] : CellKind::Any;
  }
};

StackState Entry() {
  StackState state;
  state.depth = 0;
  state.top.fill(kUnknown);
  state.kinds.fill(CellKind::Any);
  return state;
}

struct Effect {
  int32_t pops = 0;
  int32_t pushes = 0;
  int64_t pushed = kUnknown;  // the value of a single pushed constant
  CellKind kind = CellKind::Any;  // what a single pushed cell holds
};

// The type t when the opcode is the member kOpFamily<name> + t of the
// typed family at base, else 0.
int32_t FamilyType(const OpcodeInfo* info, int32_t base, const char* name) {
  const int32_t t = info->opcode - base;
  if (t <= 0 || t > kTypeObject) return 0;
  return std::strncmp(info->name, name, std::strlen(name)) == 0 ? t : 0;
}

// The typed loads push the value of their type (an address for Address).
struct Family {
  int32_t base;
  const char* name;
};
constexpr Family kLoadFamilies[] = {
    {kOpFamilyLoadFrame, "LoadFrame"},       {kOpFamilyLoadModule, "LoadModule"},
    {kOpFamilyLoadRef, "LoadRef"},           {kOpFamilyLoadIndirect, "LoadIndirect"},
    {kOpFamilyConstant, "Constant"},         {kOpFamilyLoadElement1, "LoadElement1"},
};
// The typed stores take the value of their type from the top cell.
constexpr Family kStoreFamilies[] = {
    {kOpFamilyStoreFrame, "StoreFrame"},     {kOpFamilyStoreModule, "StoreModule"},
    {kOpFamilyStoreRef, "StoreRef"},         {kOpFamilyStoreIndirect, "StoreIndirect"},
    {kOpFamilyStoreElement1, "StoreElement1"},
};
// The typed instructions that go through the address on top.
constexpr Family kThroughTopFamilies[] = {
    {kOpFamilyLoadIndirect, "LoadIndirect"},
    {kOpFamilyNextIndirect, "NextIndirect"},
    {kOpFamilyNextStepIndirect, "NextStepIndirect"},
};

template <size_t n>
int32_t TypeIn(const OpcodeInfo* info, const Family (&families)[n]) {
  for (const Family& family : families) {
    if (const int32_t t = FamilyType(info, family.base, family.name)) return t;
  }
  return 0;
}

CellKind KindOfType(int32_t type) {
  return (type & ~kTypeByRefTemp) == kTypeAddress ? CellKind::Address : CellKind::Value;
}

class StackPass {
public:
  StackPass(const CodeBlock* code, std::span<const VerifiedInstruction> instructions)
      : code_(code), instructions_(instructions), positions_(code->wordCount, -1),
        states_(instructions.size()) {
    for (size_t i = 0; i < instructions.size(); ++i)
      positions_[static_cast<size_t>(instructions[i].start)] = static_cast<int32_t>(i);
  }

  const char* Run(int32_t* at) {
    for (size_t i = 0; i < instructions_.size(); ++i) {
      const DecodedInstruction& instruction = instructions_[i].decoded;
      if (instruction.info->opcode == kOpProcedureEntry && !Reach(static_cast<int32_t>(i), Entry()))
        return Fail(instructions_[i].start, at);
      for (int k = 0; k < instruction.info->operandCount; ++k) {
        const DecodedOperand& operand = instruction.operands[k];
        if (!StartsAtZero(operand.kind) || operand.words == 0) continue;
        const int32_t label = Word(operand.index);
        if (label > 0 && !Reach(positions_[static_cast<size_t>(label)], Entry()))
          return Fail(label, at);
      }
    }
    while (!pending_.empty()) {
      const int32_t position = pending_.back();
      pending_.pop_back();
      if (const char* problem = Step(position, at)) return problem;
    }
    return nullptr;
  }

private:
  // Error handlers and Resume points run on a stack cut back to the frame.
  static bool StartsAtZero(OperandKind kind) {
    return kind == OperandKind::ErrorTarget || kind == OperandKind::ResumePoint;
  }

  int32_t Word(int32_t index) const { return code_->code[index]; }

  const char* Fail(int32_t index, int32_t* at) {
    *at = index;
    return problem_ ? problem_ : "stack depths disagree";
  }

  // Merges a state into an instruction's; false when the depths differ.
  bool Reach(int32_t position, const StackState& state) {
    StackState& known = states_[static_cast<size_t>(position)];
    if (known.depth < 0) {
      known = state;
      pending_.push_back(position);
      return true;
    }
    if (known.depth != state.depth) return false;
    bool changed = false;
    for (int i = 0; i < kKnownCells; ++i) {
      if (known.top[i] != state.top[i] && known.top[i] != kUnknown) {
        known.top[i] = kUnknown;
        changed = true;
      }
      if (known.kinds[i] != state.kinds[i] && known.kinds[i] != CellKind::Any) {
        known.kinds[i] = CellKind::Any;
        changed = true;
      }
    }
    if (changed) pending_.push_back(position);
    return true;
  }

  const DecodedOperand* Operand(const DecodedInstruction& instruction, OperandKind kind) const {
    for (int k = 0; k < instruction.info->operandCount; ++k) {
      if (instruction.operands[k].kind == kind && instruction.operands[k].words > 0)
        return &instruction.operands[k];
    }
    return nullptr;
  }

  // A Location (or bounds location) of mode 3 pops the array's address.
  int32_t LocationPops(const DecodedInstruction& instruction) const {
    const DecodedOperand* location = Operand(instruction, OperandKind::Location);
    if (!location) location = Operand(instruction, OperandKind::BoundsLocation);
    return location && Word(location->index) == 3 ? 1 : 0;
  }

  int32_t OperandWord(const DecodedInstruction& instruction, OperandKind kind) const {
    const DecodedOperand* operand = Operand(instruction, kind);
    return operand ? Word(operand->index) : 0;
  }

  // The count a counted built-in finds in the cell that far below the top.
  bool Count(const StackState& state, int below, int32_t* count) {
    const int64_t value = state.Below(below);
    if (value < 0 || value > kValueStackLimit) {
      problem_ = "a built-in's argument count is not a constant";
      return false;
    }
    *count = static_cast<int32_t>(value);
    return true;
  }

  bool BuiltInEffect(const DecodedInstruction& instruction, const StackState& state,
                     Effect* effect) {
    const BuiltInSlotInfo* slot = BuiltInSlotLookup(OperandWord(instruction, OperandKind::Slot));
    int32_t count = 0;
    switch (slot->shape) {
      case BuiltInShape::Plain:
        *effect = {slot->argumentCount, slot->result != BuiltInValue::None ? 1 : 0};
        return true;
      case BuiltInShape::InPlace: *effect = {1, 1}; return true;
      case BuiltInShape::Choose:
        if (!Count(state, 0, &count)) return false;
        *effect = {count + 2, 1};
        return true;
      case BuiltInShape::Switch:
      case BuiltInShape::InputBox:
        if (!Count(state, 0, &count)) return false;
        *effect = {count + 1, 1};
        return true;
      case BuiltInShape::Close:
        if (!Count(state, 0, &count)) return false;
        *effect = {count + 1, 0};
        return true;
      case BuiltInShape::Write:
        if (!Count(state, 1, &count)) return false;
        *effect = {count + 2, 0};
        return true;
      case BuiltInShape::RecordIo: *effect = {6, 0}; return true;
      case BuiltInShape::New: *effect = {2, 1}; return true;
      case BuiltInShape::EventBinding: *effect = {2, 0}; return true;
      default: problem_ = "a built-in slot that no opcode 6 calls"; return false;
    }
  }

  bool ProcedureCallPushes(const DecodedInstruction& instruction) const {
    const BiSymbol* callee = ObjectSymbol(OperandWord(instruction, OperandKind::ObjectNumber));
    if (!callee) return false;
    if (callee->kind == kSymbolProperty && OperandWord(instruction, OperandKind::Accessor) != 0)
      return false;
    return callee->typeCode != kTypeNone;
  }

  bool EffectOf(const DecodedInstruction& instruction, const StackState& state, Effect* effect) {
    const OpcodeInfo* info = instruction.info;
    *effect = {info->pops, info->pushes};
    switch (info->stack) {
      case StackRule::Fixed: effect->pops += LocationPops(instruction); break;
      case StackRule::BuiltIn: return BuiltInEffect(instruction, state, effect);
      case StackRule::GeneralCall: {
        const int32_t result = OperandWord(instruction, OperandKind::TypeWord);
        *effect = {OperandWord(instruction, OperandKind::ArgumentCount),
                   (result & ~kTypeByRefTemp) == kTypeNone ? 0 : 1};
        break;
      }
      case StackRule::ProcedureCall:
        *effect = {OperandWord(instruction, OperandKind::ArgumentCount),
                   ProcedureCallPushes(instruction) ? 1 : 0};
        break;
      case StackRule::ReDim:
        effect->pops += 2 * OperandWord(instruction, OperandKind::DimensionCount);
        break;
      case StackRule::OnGoSub: break;
      case StackRule::Subscripts:
        effect->pops += OperandWord(instruction, OperandKind::SubscriptCount) +
                        LocationPops(instruction);
        break;
    }
    switch (info->opcode) {
      case kOpConstantInteger:
      case kOpConstantInt32:
      case kOpConstantLong: effect->pushed = Word(instruction.operands[0].index); break;
      default: break;
    }
    effect->kind = PushedKind(instruction);
    return true;
  }

  CellKind PushedKind(const DecodedInstruction& instruction) const {
    const OpcodeInfo* info = instruction.info;
    switch (info->opcode) {
      case kOpAddressFrame: case kOpAddressRef: case kOpAddressModule: case kOpElementAddress:
      case kOpConstantElementAddress: case kOpMakeTemporary: case kOpConvertReference:
      case kOpConvertElementReference: case kOpObjectAddress:
        return CellKind::Address;
      case kOpLoadElement:
        return KindOfType(OperandWord(instruction, OperandKind::TypeWord));
      default:
        break;
    }
    if (const int32_t t = TypeIn(info, kLoadFamilies)) return KindOfType(t);
    return CellKind::Any;
  }

  // The cells an element instruction takes: n subscripts on top (one for
  // the one-dimension families), the value a store stores below them (on
  // top of the one subscript for StoreElement1), the array's address below
  // all when its location is on the stack. False for another instruction.
  struct ElementCells {
    int32_t stored;        // the stored type, 0 for a load or address
    int64_t valueBelow;
    int64_t addressBelow;
  };
  bool ElementCellsOf(const DecodedInstruction& instruction, ElementCells* cells) const {
    const OpcodeInfo* info = instruction.info;
    switch (info->opcode) {
      case kOpLoadElement:
      case kOpElementAddress:
      case kOpStoreElement: {
        const int32_t n = OperandWord(instruction, OperandKind::SubscriptCount);
        const bool store = info->opcode == kOpStoreElement;
        *cells = {store ? OperandWord(instruction, OperandKind::TypeWord) : 0, n, n + (store ? 1 : 0)};
        return true;
      }
      default:
        break;
    }
    if (FamilyType(info, kOpFamilyLoadElement1, "LoadElement1")) {
      *cells = {0, 0, 1};
      return true;
    }
    if (const int32_t t = FamilyType(info, kOpFamilyStoreElement1, "StoreElement1")) {
      *cells = {t, 0, 2};
      return true;
    }
    return false;
  }

  // The cells the instruction goes through must be addresses and the
  // values it stores must be values, as far as the pushes tell.
  const char* KindProblem(const DecodedInstruction& instruction, const StackState& state) const {
    const OpcodeInfo* info = instruction.info;
    auto isValue = [&](int64_t below) { return state.KindBelow(below) == CellKind::Value; };
    auto isAddress = [&](int64_t below) { return state.KindBelow(below) == CellKind::Address; };
    const char* notAddress = "a value is used as an address";
    const char* notValue = "an address is stored as a value";
    if ((info->opcode == kOpConvertReference || info->opcode == kOpConvertElementReference) &&
        isValue(0))
      return notAddress;
    if (TypeIn(info, kThroughTopFamilies) && isValue(0)) return notAddress;
    if (const int32_t t = TypeIn(info, kStoreFamilies)) {
      if (KindOfType(t) == CellKind::Value && isAddress(0)) return notValue;
    }
    if (FamilyType(info, kOpFamilyStoreIndirect, "StoreIndirect") && isValue(1)) return notAddress;
    ElementCells cells;
    if (ElementCellsOf(instruction, &cells)) {
      if (cells.stored && KindOfType(cells.stored) == CellKind::Value && isAddress(cells.valueBelow))
        return notValue;
      if (LocationPops(instruction) && isValue(cells.addressBelow)) return notAddress;
    }
    if (info->opcode == kOpCallProcedure) {
      const BiSymbol* callee = ObjectSymbol(OperandWord(instruction, OperandKind::ObjectNumber));
      if (callee && callee->kind == kSymbolProcedure) {
        const int32_t count = OperandWord(instruction, OperandKind::ArgumentCount);
        int32_t index = 0;
        for (const BiSymbol* p = callee->kindWords.procedure.parameters; p && index < count;
             p = p->sibling, ++index) {
          if ((p->flags & kFlagByRef) && isValue(index))
            return "a by-reference argument is not an address";
        }
      }
    }
    return nullptr;
  }

  const char* Step(int32_t position, int32_t* at) {
    const VerifiedInstruction& instruction = instructions_[static_cast<size_t>(position)];
    const OpcodeInfo* info = instruction.decoded.info;
    // A GoSub's two cells and its subroutine's stack lie above the depth
    // it continues with after the Return, which takes the cells from below
    // the subroutine's own.
    const bool goSub = info->opcode == kOpGoSub || info->opcode == kOpOnGoSub;
    if (info->opcode == kOpGoSubReturn) return nullptr;
    StackState state = states_[static_cast<size_t>(position)];
    Effect effect;
    if (!EffectOf(instruction.decoded, state, &effect)) return Fail(instruction.start, at);
    if (const char* problem = KindProblem(instruction.decoded, state)) {
      problem_ = problem;
      return Fail(instruction.start, at);
    }
    if (effect.pops < 0 || effect.pushes < 0 || effect.pops > state.depth) {
      problem_ = "the stack would go below empty";
      return Fail(instruction.start, at);
    }
    state.Pop(effect.pops);
    if (!goSub) {
      for (int32_t i = 0; i < effect.pushes; ++i) {
        const bool single = effect.pushes == 1;
        state.Push(i == 0 ? effect.pushed : kUnknown, single ? effect.kind : CellKind::Any);
      }
    }
    if (state.depth > code_->stackDepth) {
      problem_ = "the stack would pass the block's depth";
      return Fail(instruction.start, at);
    }
    if (info->flags & kOpJumps) {
      for (int k = 0; k < info->operandCount; ++k) {
        const DecodedOperand& operand = instruction.decoded.operands[k];
        if (operand.words == 0) continue;
        const StackState target = goSub ? Entry() : state;
        if (operand.kind == OperandKind::Label &&
            !Reach(positions_[static_cast<size_t>(Word(operand.index))], target))
          return Fail(Word(operand.index), at);
        if (operand.kind != OperandKind::LabelList) continue;
        for (int32_t i = 1; i < operand.words; ++i) {
          const int32_t label = Word(operand.index + i);
          if (!Reach(positions_[static_cast<size_t>(label)], target)) return Fail(label, at);
        }
      }
    }
    if (info->flags & kOpEnds) return nullptr;
    const size_t next = static_cast<size_t>(position) + 1;
    if (next >= instructions_.size() || !Reach(static_cast<int32_t>(next), state))
      return Fail(instruction.start, at);
    return nullptr;
  }

  const CodeBlock* code_;
  std::span<const VerifiedInstruction> instructions_;
  std::vector<int32_t> positions_;  // instruction position of each code index
  std::vector<StackState> states_;
  std::vector<int32_t> pending_;
  const char* problem_ = nullptr;
};

}  // namespace

const char* StackEffectProblem(const CodeBlock* code,
                               std::span<const VerifiedInstruction> instructions, int32_t* at) {
  return StackPass(code, instructions).Run(at);
}
