#include "symbols/biverify_stack.h"

#include <cstring>
#include <utility>
#include <vector>

#include "symbols/bisym_objects.h"
#include "symbols/bitypes.h"
#include "symbols/biverify_kinds.h"
#include "symbols/builtin_slots.h"
#include "symbols/callkinds.h"
#include "values/typecodes.h"

namespace {

constexpr int64_t kUnknown = INT64_MIN;

// A cell of the value stack as the pass knows it, linked to the cell under
// it. The states of the instructions share the cells below the point where
// their paths part, so a state costs no more than what its own
// instructions pushed, however deep the stack goes: every cell a call
// takes is known, whatever the number of its arguments.
struct Cell {
  int64_t value = kUnknown;  // the constant it holds; kUnknown for none
  CellKind kind = CellKind::Unknown;
  int32_t pusher = -1;  // the instruction that pushed it; -1 unknown
  int32_t under = -1;   // the cell under it; -1 at the bottom

  // Whether merging the other into this one forgets what this one tells.
  bool LosesBy(const Cell& other) const {
    return (value != other.value && value != kUnknown) ||
           (kind != other.kind && kind != CellKind::Unknown) ||
           (pusher != other.pusher && pusher != -1);
  }
  void Merge(const Cell& other) {
    if (value != other.value) value = kUnknown;
    if (kind != other.kind) kind = CellKind::Unknown;
    if (pusher != other.pusher) pusher = -1;
  }
};

struct StackState {
  int32_t depth = -1;  // -1: not reached yet
  int32_t top = -1;    // the top cell; -1 on an empty stack
};

StackState Entry() { return {0, -1}; }

// The cells of one state from the top down, found as far as asked.
class TopCells {
public:
  TopCells(const std::vector<Cell>& cells, const StackState& state)
      : cells_(cells), next_(state.top) {}

  Cell Below(int64_t n) {
    while (n >= 0 && static_cast<int64_t>(found_.size()) <= n && next_ >= 0) {
      found_.push_back(next_);
      next_ = cells_[static_cast<size_t>(next_)].under;
    }
    if (n < 0 || n >= static_cast<int64_t>(found_.size())) return Cell{};
    return cells_[static_cast<size_t>(found_[static_cast<size_t>(n)])];
  }

private:
  const std::vector<Cell>& cells_;
  std::vector<int32_t> found_;
  int32_t next_;
};

struct Effect {
  int32_t pops = 0;
  int32_t pushes = 0;
  int64_t pushed = kUnknown;  // the value of a single pushed constant
  CellKind kind = CellKind::Unknown;  // what a single pushed cell holds
};

bool HasPrefix(const char* name, const char* prefix) {
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// The typed families that read or write through an address on the stack:
// the family, and how far below the top the address lies.
struct ThroughAddress {
  int32_t base;
  const char* name;
  int32_t below;
};
constexpr ThroughAddress kThroughAddress[] = {
    {kOpFamilyLoadIndirect, "LoadIndirect", 0},
    {kOpFamilyStoreIndirect, "StoreIndirect", 1},
    {kOpFamilyNextIndirect, "NextIndirect", 0},
    {kOpFamilyNextStepIndirect, "NextStepIndirect", 0},
};

// Why a cell does not hold what the instruction takes there.
const char* KindText(CellKind wanted) {
  switch (wanted) {
    case CellKind::Number: return "an instruction takes a number from a cell that holds none";
    case CellKind::String: return "an instruction takes a String from a cell that holds none";
    case CellKind::Variant: return "an instruction takes a Variant from a cell that holds none";
    case CellKind::Object:
      return "an instruction takes an object reference from a cell that holds none";
    case CellKind::CString: return "an instruction takes a text pointer from a cell that holds none";
    case CellKind::UserType: return "an instruction takes a Type's value from a cell that holds none";
    case CellKind::Address: return "a value is used as an address";
    default: return "an instruction takes a cell of no known kind";
  }
}

class StackPass {
public:
  StackPass(const CodeBlock* code, std::span<const VerifiedInstruction> instructions,
            const PushedPlace& placeOf, const PlaceHolds& holds)
      : code_(code), instructions_(instructions), placeOf_(placeOf), holds_(holds),
        positions_(code->wordCount, -1), states_(instructions.size()),
        places_(instructions.size()), placed_(instructions.size(), false),
        statementStarts_(instructions.size(), false) {
    for (size_t i = 0; i < instructions.size(); ++i)
      positions_[static_cast<size_t>(instructions[i].start)] = static_cast<int32_t>(i);
    for (int32_t i = 0; i < code->lineCount; ++i) {
      const int32_t start = positions_[static_cast<size_t>(code->lines[i].codeIndex)];
      statementStarts_[static_cast<size_t>(start)] = true;
    }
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
  // Of equal depth, the two meet where their paths parted (or both at the
  // bottom); the cells above that are merged into new ones when the
  // instruction's state forgets something by it.
  bool Reach(int32_t position, const StackState& state) {
    StackState& known = states_[static_cast<size_t>(position)];
    if (known.depth < 0) {
      known = state;
      pending_.push_back(position);
      return true;
    }
    if (known.depth != state.depth) return false;
    std::vector<std::pair<int32_t, int32_t>> parted;
    bool changed = false;
    int32_t mine = known.top;
    int32_t theirs = state.top;
    while (mine != theirs && mine >= 0 && theirs >= 0) {
      const Cell& own = cells_[static_cast<size_t>(mine)];
      const Cell& other = cells_[static_cast<size_t>(theirs)];
      changed = changed || own.LosesBy(other);
      parted.emplace_back(mine, theirs);
      mine = own.under;
      theirs = other.under;
    }
    if (!changed) return true;
    int32_t under = mine;
    for (auto pair = parted.rbegin(); pair != parted.rend(); ++pair) {
      Cell merged = cells_[static_cast<size_t>(pair->first)];
      merged.Merge(cells_[static_cast<size_t>(pair->second)]);
      merged.under = under;
      under = NewCell(merged);
    }
    known.top = under;
    pending_.push_back(position);
    return true;
  }

  int32_t NewCell(const Cell& cell) {
    cells_.push_back(cell);
    return static_cast<int32_t>(cells_.size() - 1);
  }

  void Pop(StackState& state, int32_t n) const {
    state.depth -= n;
    for (int32_t i = 0; i < n && state.top >= 0; ++i)
      state.top = cells_[static_cast<size_t>(state.top)].under;
  }

  void Push(StackState& state, int64_t value, CellKind kind, int32_t pusher) {
    ++state.depth;
    state.top = NewCell({value, kind, pusher, state.top});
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
  bool Count(TopCells& cells, int below, int32_t* count) {
    const int64_t value = cells.Below(below).value;
    if (value < 0 || value > kValueStackLimit) {
      problem_ = "a built-in's argument count is not a constant";
      return false;
    }
    *count = static_cast<int32_t>(value);
    return true;
  }

  bool BuiltInEffect(const DecodedInstruction& instruction, TopCells& cells, Effect* effect) {
    const BuiltInSlotInfo* slot = BuiltInSlotLookup(OperandWord(instruction, OperandKind::Slot));
    int32_t count = 0;
    switch (slot->shape) {
      case BuiltInShape::Plain:
        *effect = {slot->argumentCount, slot->result != BuiltInValue::None ? 1 : 0};
        return true;
      case BuiltInShape::InPlace: *effect = {1, 1}; return true;
      case BuiltInShape::Choose:
        if (!Count(cells, 0, &count)) return false;
        *effect = {count + 2, 1};
        return true;
      case BuiltInShape::Switch:
      case BuiltInShape::InputBox:
        if (!Count(cells, 0, &count)) return false;
        *effect = {count + 1, 1};
        return true;
      case BuiltInShape::Close:
        if (!Count(cells, 0, &count)) return false;
        *effect = {count + 1, 0};
        return true;
      case BuiltInShape::Write:
        if (!Count(cells, 1, &count)) return false;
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
    if (callee->kind == kSymbolProperty && !callee->kindWords.property.getAccessor)
      return GetlessReadType(callee) != kTypeNone;
    return callee->typeCode != kTypeNone;
  }

  bool EffectOf(const DecodedInstruction& instruction, TopCells& cells, Effect* effect) {
    const OpcodeInfo* info = instruction.info;
    *effect = {info->pops, info->pushes};
    switch (info->stack) {
      case StackRule::Fixed: effect->pops += LocationPops(instruction); break;
      case StackRule::BuiltIn:
        if (!BuiltInEffect(instruction, cells, effect)) return false;
        effect->kind = PushedKind(code_->code, instruction);
        return true;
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
    effect->kind = PushedKind(code_->code, instruction);
    return true;
  }

  // Every cell the instruction reads holds the kind it takes there.
  const char* KindProblem(const DecodedInstruction& instruction, TopCells& cells,
                          int32_t pops) const {
    CellKind wanted = CellKind::Unknown;
    bool held = true;
    const bool sound = TakenKinds(
        code_->code, instruction, pops, [&](int32_t below) { return cells.Below(below).value; },
        [&](int32_t below, CellKind kind) {
          wanted = kind;
          held = below >= 0 && below < pops && cells.Below(below).kind == kind;
          return held;
        });
    if (sound) return nullptr;
    // Every cell held its kind: the counts and codes among them did not fit.
    if (held) return "the item list of a call does not match its arguments";
    if (instruction.info->opcode == kOpCallProcedure && wanted == CellKind::Address)
      return "a by-reference argument is not an address";
    return KindText(wanted);
  }

  // What the cell that far below the top leads to, as its pusher told.
  const AddressedPlace* PlaceOfCell(TopCells& cells, int32_t below) const {
    const int32_t pusher = cells.Below(below).pusher;
    return pusher < 0 ? nullptr : &places_[static_cast<size_t>(pusher)];
  }

  // What the address in that cell leads to, where its pusher tells.
  const AddressedPlace* ToldPlace(TopCells& cells, int32_t below) const {
    const AddressedPlace* place = PlaceOfCell(cells, below);
    if (!place || (!place->declared && !place->valueType && place->instanceOffset < 0))
      return nullptr;
    return place;
  }

  // Whether the address in that cell leads to a value of type t at the
  // member offset (bytes as PlaceHolds takes them); true where its pusher
  // does not tell.
  bool Reaches(TopCells& cells, int32_t below, int32_t memberOffset, int32_t type,
               const DecodedInstruction& reader, int64_t bytes = 0) const {
    const AddressedPlace* place = ToldPlace(cells, below);
    return !place || holds_(*place, memberOffset, type, reader, bytes);
  }

  // A Get or Put reads or writes the value its address leads to as its
  // constant TypeCode tells: a number over the bytes of its type, a
  // fixed-length String over as many as the size word gives. So the
  // address leads to a value of that type, the size is a number's own, and
  // a fixed-length String, whose length its address must tell, is as long
  // as the size. A user Type's parts are listed from its Type.
  const char* RecordItemProblem(const DecodedInstruction& instruction, TopCells& cells) const {
    if (instruction.info->opcode != kOpCallBuiltIn) return nullptr;
    const BuiltInSlotInfo* slot = BuiltInSlotLookup(OperandWord(instruction, OperandKind::Slot));
    if (!slot || slot->shape != BuiltInShape::RecordIo) return nullptr;
    const int64_t type = cells.Below(3).value;
    const int64_t size = cells.Below(5).value;
    int64_t bytes = 0;
    switch (type) {
      case kTypeUserType: return nullptr;
      case kTypeVariant:
      case kTypeString: break;
      case kTypeInteger:
      case kTypeLong:
      case kTypeSingle:
      case kTypeDouble:
      case kTypeCurrency:
        if (size != BuiltinTypeLayout(static_cast<int32_t>(type)).size)
          return "a record item's size is not its number's";
        break;
      case kTypeFixedString:
        if (size <= 0 || size > INT32_MAX || !ToldPlace(cells, 4))
          return "a record item's fixed-length String has no length it tells";
        bytes = size;
        break;
      default: return "a record item of a type that has no record form";
    }
    return Reaches(cells, 4, 0, static_cast<int32_t>(type), instruction, bytes)
               ? nullptr
               : "a record item's address leads to no value of its type and size";
  }

  // Whether the Type's value in that cell (a Function's result, in a block
  // of its Type's size) is one of that Type.
  bool TypeResultOf(TopCells& cells, int32_t below, const BiSymbol* type) const {
    const AddressedPlace* place = PlaceOfCell(cells, below);
    return type && place && place->typeSymbol == type;
  }

  // LSet of records copies as many bytes as the smaller of its two sizes
  // from the source's address into the target's: each size is a constant
  // no larger than the record its address leads to, which the address
  // must tell, or than the Type of the Function's result it copies from.
  // It takes the target's address, its size, the source's, its size.
  const char* RecordCopyProblem(const DecodedInstruction& instruction, TopCells& cells) const {
    if (instruction.info->opcode != kOpCallBuiltIn ||
        OperandWord(instruction, OperandKind::Slot) != static_cast<int32_t>(BuiltInSlot::LSetRecord))
      return nullptr;
    for (const int32_t address : {0, 2}) {
      const int64_t size = cells.Below(address + 1).value;
      const AddressedPlace* place = PlaceOfCell(cells, address);
      const bool fits =
          cells.Below(address).kind == CellKind::UserType
              ? place && place->typeSymbol && size <= place->typeSymbol->size
              : ToldPlace(cells, address) &&
                    Reaches(cells, address, 0, kTypeUserType, instruction, size);
      if (size < 0 || size > INT32_MAX || !fits) return "an LSet copies a record past its place";
    }
    return nullptr;
  }

  // Line Input # and Input # store what they read at each item's address
  // as the item's constant TypeCode tells: the address leads to a value of
  // that type, and for a fixed-length String, whose length its address
  // must tell, the length word is that String's. Line Input # takes the
  // file number, the TypeCode, the length and the address; Input # the
  // file number, the count of items, then per item its TypeCode, for a
  // fixed-length String its length, and its address.
  const char* InputItemProblem(const DecodedInstruction& instruction, TopCells& cells) const {
    const int32_t opcode = instruction.info->opcode;
    if (opcode == kOpCallBuiltIn) {
      if (OperandWord(instruction, OperandKind::Slot) != static_cast<int32_t>(BuiltInSlot::LineInput))
        return nullptr;
      const int64_t type = cells.Below(1).value;
      if (type != kTypeString && type != kTypeFixedString && type != kTypeVariant)
        return "a Line Input # item's TypeCode is none that it reads";
      return InputItemAddressProblem(cells, instruction, type, 2, 3);
    }
    if (opcode != kOpGeneralCall) return nullptr;
    const DecodedOperand* target = Operand(instruction, OperandKind::CallTarget);
    if (!target || Word(target->index) != kCallBuiltIn ||
        Word(target->index + 1) != static_cast<int32_t>(BuiltInSlot::Input))
      return nullptr;
    const char* mismatch = "the item list of an Input # does not match its arguments";
    const int32_t count = OperandWord(instruction, OperandKind::ArgumentCount);
    const int64_t items = count >= 2 ? cells.Below(1).value : kUnknown;
    if (items < 0) return mismatch;
    int32_t below = 2;
    for (int64_t item = 0; item < items; ++item) {
      if (below >= count) return mismatch;
      // It reads the value types a program declares, and fixed-length Strings.
      const int64_t type = cells.Below(below).value;
      const bool valueType = type >= 0 && type <= kTypeAny &&
                             IsDeclarableType(static_cast<int32_t>(type)) &&
                             type != kTypeUserType && type != kTypeObject;
      if (!valueType && type != kTypeFixedString)
        return "an Input # item's TypeCode is none that it reads";
      const int32_t address = below + (type == kTypeFixedString ? 2 : 1);
      if (address >= count) return mismatch;
      if (const char* problem = InputItemAddressProblem(cells, instruction, type, below + 1, address))
        return problem;
      below = address + 1;
    }
    return below == count ? nullptr : mismatch;
  }

  // The address of an item of that type, and for a fixed-length String its
  // length, `lengthBelow` the length's cell.
  const char* InputItemAddressProblem(TopCells& cells, const DecodedInstruction& instruction,
                                      int64_t type, int32_t lengthBelow, int32_t addressBelow) const {
    int64_t bytes = 0;
    if (type == kTypeFixedString) {
      bytes = cells.Below(lengthBelow).value;
      if (bytes <= 0 || bytes > INT32_MAX || !ToldPlace(cells, addressBelow))
        return "an input item's fixed-length String has no length it tells";
    }
    return Reaches(cells, addressBelow, 0, static_cast<int32_t>(type), instruction, bytes)
               ? nullptr
               : "an input item's address leads to no value of its type and size";
  }

  // Takes the place the instruction's pushed cell leads to; it must be the
  // same on every path into the instruction, since what reads the cell
  // was checked against the first. Whether the instruction may take the
  // cells it takes is decided with it.
  const char* Place(int32_t position, TopCells& cells) {
    const DecodedInstruction& instruction = instructions_[static_cast<size_t>(position)].decoded;
    AddressedPlace place;
    const PlaceBelow below = [&](int32_t n) { return PlaceOfCell(cells, n); };
    if (const char* problem = placeOf_(instruction, below, &place)) return problem;
    const size_t at = static_cast<size_t>(position);
    if (placed_[at] && !(places_[at] == place))
      return "an address leads to different places on different paths";
    places_[at] = place;
    placed_[at] = true;
    return nullptr;
  }

  // The addresses the instruction reads or writes through, or passes for a
  // by-reference parameter, lead to values of the type it takes there. A
  // whole array passed to a routine must be one whose descriptor the code
  // tells: the call reads the array's data through it. An Object passed by
  // reference (itself, or through an address-typed holder) must lead to an
  // object reference: the call reads the handle through it, and stores the
  // reference the routine hands back there.
  const char* AddressProblem(const DecodedInstruction& instruction, TopCells& cells) const {
    const OpcodeInfo* info = instruction.info;
    const int32_t member = OperandWord(instruction, OperandKind::MemberOffset);
    const char* mismatch = "an address leads to no value of the type the instruction takes";
    for (const auto& [base, name, below] : kThroughAddress) {
      const int32_t t = info->opcode - base;
      if (t <= 0 || t > kTypeObject || !HasPrefix(info->name, name)) continue;
      return Reaches(cells, below, member, t, instruction) ? nullptr : mismatch;
    }
    // A ReDim or an Erase makes or clears the elements of the array it
    // names in the one its address leads to: never in a descriptor made
    // over a fixed-size array's storage, which is no array of its own.
    if (info->opcode == kOpReDim || info->opcode == kOpErase) {
      const AddressedPlace* place = PlaceOfCell(cells, 0);
      if ((place && place->madeDescriptor) || !Reaches(cells, 0, 0, kTypeArray, instruction))
        return "an array's address leads to no array like the one it names";
    }
    // A by-reference argument of another type than its variable is passed
    // as a copy of the value its address leads to, read as its source
    // TypeCode tells: a fixed-length String over as many bytes as its
    // length word, which the address must tell.
    if (info->opcode == kOpConvertReference || info->opcode == kOpConvertElementReference) {
      const int32_t source = Word(instruction.operands[0].index) & ~kTypeByRefTemp;
      const int64_t length =
          source == kTypeFixedString ? OperandWord(instruction, OperandKind::SourceFixedLength) : 0;
      if ((source == kTypeFixedString && (length <= 0 || !ToldPlace(cells, 0))) ||
          !Reaches(cells, 0, 0, source, instruction, length))
        return "a converted argument's address leads to no value of its source type";
    }
    // A control array's descriptor is written where the address leads.
    if (info->opcode == kOpInitControlArray) {
      const AddressedPlace* place = PlaceOfCell(cells, 0);
      if (!place || !holds_(*place, 0, kTypeArray, instruction, 0))
        return "a control array is made where no array's descriptor is";
    }
    if (info->opcode == kOpGeneralCall) {
      const int32_t count = OperandWord(instruction, OperandKind::ArgumentCount);
      const DecodedOperand* types = Operand(instruction, OperandKind::ArgumentTypes);
      for (int32_t i = 0; types && i < count && i < types->words; ++i) {
        const int32_t word = Word(types->index + i);
        if ((word == (kTypeByRef | kTypeObject) || word == (kTypeByRef | kTypeAddress)) &&
            !Reaches(cells, count - 1 - i, 0, kTypeObject, instruction))
          return "an object argument by reference leads to no object reference";
        if (word != kArrayDescriptorArgument) continue;
        const AddressedPlace* place = PlaceOfCell(cells, count - 1 - i);
        if (!place || !holds_(*place, 0, kTypeArray, instruction, 0))
          return "an array argument leads to no array's descriptor";
      }
    }
    if (const char* problem = RecordItemProblem(instruction, cells)) return problem;
    if (const char* problem = InputItemProblem(instruction, cells)) return problem;
    if (const char* problem = RecordCopyProblem(instruction, cells)) return problem;
    if (info->opcode == kOpCallProcedure) {
      const BiSymbol* callee = ObjectSymbol(OperandWord(instruction, OperandKind::ObjectNumber));
      if (!callee || callee->kind != kSymbolProcedure) return nullptr;
      const int32_t count = OperandWord(instruction, OperandKind::ArgumentCount);
      int32_t index = 0;
      for (const BiSymbol* p = callee->kindWords.procedure.parameters; p && index < count;
           p = p->sibling, ++index) {
        if (!(p->flags & kFlagByRef)) continue;
        if (cells.Below(index).kind == CellKind::UserType ? !TypeResultOf(cells, index, p->typeSymbol)
                                                          : !Reaches(cells, index, 0, p->typeCode, instruction))
          return mismatch;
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
    // A statement starts on a stack that holds nothing of the frame's (a
    // subroutine's relative to its GoSub): what stops a statement frees the
    // cells that its own code pushed, counted from there.
    if (statementStarts_[static_cast<size_t>(position)] && state.depth != 0) {
      problem_ = "a statement starts with values left on the stack";
      return Fail(instruction.start, at);
    }
    Effect effect;
    TopCells cells(cells_, state);
    if (!EffectOf(instruction.decoded, cells, &effect)) return Fail(instruction.start, at);
    const char* problem = KindProblem(instruction.decoded, cells, effect.pops);
    if (!problem) problem = AddressProblem(instruction.decoded, cells);
    if (!problem) problem = Place(position, cells);
    if (problem) {
      problem_ = problem;
      return Fail(instruction.start, at);
    }
    if (effect.pops < 0 || effect.pushes < 0 || effect.pops > state.depth) {
      problem_ = "the stack would go below empty";
      return Fail(instruction.start, at);
    }
    Pop(state, effect.pops);
    if (!goSub) {
      for (int32_t i = 0; i < effect.pushes; ++i) {
        const bool single = effect.pushes == 1;
        Push(state, i == 0 ? effect.pushed : kUnknown, single ? effect.kind : CellKind::Unknown,
             single ? position : -1);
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
    // What leaves the code for no label of it (a return, End, Resume) pops
    // nothing more: a value left on the stack there is never freed.
    if ((info->flags & kOpEnds) && state.depth != 0 &&
        !Operand(instruction.decoded, OperandKind::Label)) {
      problem_ = "the code ends with values left on the stack";
      return Fail(instruction.start, at);
    }
    if (info->flags & kOpEnds) return nullptr;
    const size_t next = static_cast<size_t>(position) + 1;
    if (next >= instructions_.size() || !Reach(static_cast<int32_t>(next), state))
      return Fail(instruction.start, at);
    return nullptr;
  }

  const CodeBlock* code_;
  std::span<const VerifiedInstruction> instructions_;
  const PushedPlace& placeOf_;
  const PlaceHolds& holds_;
  std::vector<int32_t> positions_;  // instruction position of each code index
  std::vector<StackState> states_;
  std::vector<Cell> cells_;  // the cells every state's stack is made of
  std::vector<AddressedPlace> places_;  // what each instruction's pushed cell leads to
  std::vector<bool> placed_;
  std::vector<bool> statementStarts_;  // instructions a line record names
  std::vector<int32_t> pending_;
  const char* problem_ = nullptr;
};

}  // namespace

const char* StackEffectProblem(const CodeBlock* code,
                               std::span<const VerifiedInstruction> instructions,
                               const PushedPlace& placeOf, const PlaceHolds& holds, int32_t* at) {
  return StackPass(code, instructions, placeOf, holds).Run(at);
}
