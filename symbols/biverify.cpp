/*
 * Checks a block of code words in passes and stops at the first failure. VerifyProcedureCode finds
 * the block of a symbol and the frame it runs on, and VerifyCodeBlock gives both to a Verifier.
 * Its walk decodes the whole block and records where instructions start; the operand, line table
 * and stack checks that follow read those records, so the walk must come first. Rules about frame,
 * module and element places are left to PlaceRules, which the stack check reaches through two
 * callbacks.
 */
#include "symbols/biverify.h"

#include <vector>

#include "symbols/biclass.h"
#include "symbols/bisym_objects.h"
#include "symbols/bitypes.h"
#include "symbols/callkinds.h"
#include "symbols/biverify_places.h"
#include "symbols/biverify_stack.h"
#include "symbols/builtin_slots.h"
#include "symbols/opcodes.h"

namespace {

constexpr int32_t kGoSubMarker = 16;
constexpr int32_t kMaxDimensions = 63;
constexpr int32_t kMaxExpressionValue = 16;  // an expression's value is one cell

// The decoder asks this through kQueries while it decodes. A number that names no symbol answers
// false.
bool IsPropertyNumber(int32_t number) {
  const BiSymbol* symbol = ObjectSymbol(number);
  return symbol && symbol->kind == kSymbolProperty;
}

// Breakpoints never occur in images: no saved opcode is ever answered.
const CodeQueries kQueries{IsPropertyNumber, nullptr};

bool IsTypeWord(int32_t word) {
  // The temporary flag is masked off first, so each listed type passes with or without it.
  switch (word & ~kTypeByRefTemp) {
    case kTypeVariant: case kTypeInteger: case kTypeInt32: case kTypeLong: case kTypeSingle:
    case kTypeDouble: case kTypeCurrency: case kTypeAddress: case kTypeString:
    case kTypeFixedString: case kTypeCString: case kTypeUserType: case kTypeObject:
    case kTypeArray: case kTypeNone:
      return true;
    default:
      return false;
  }
}

bool IsCallable(const BiSymbol* symbol) {
  // A null symbol is read as kSymbolNone and ends in the default, so callers need no null test of
  // their own.
  switch (symbol ? symbol->kind : kSymbolNone) {
    case kSymbolProcedure: case kSymbolRoutine: case kSymbolCodeBlock: case kSymbolNative:
    case kSymbolProperty:
      return true;
    default:
      return false;
  }
}

// Variant constants rebuild their text; any other value word is a number.
bool IsPlainVariantType(int32_t word) {
  // The cast keeps 16 bits, so the whole word is tested too: 0x10003 would be cut to 3 and pass as
  // VT_I4. The unsigned comparison also refuses negative words.
  auto vt = static_cast<VARTYPE>(word);
  return static_cast<uint32_t>(word) <= 0xFFFF && vt <= VT_BOOL && vt != VT_DISPATCH;
}

// An array whose element type the image gives.
bool IsArrayWithElements(const BiSymbol* symbol) {
  return symbol && symbol->typeCode == kTypeArray && symbol->typeSymbol;
}

bool IsNumberFormat(int32_t form) {
  return form == 0 || form == 10 || form == -10 || form == 8 || form == 16;
}

// Serves one check of one block: instructions_ grows during Run and is not cleared, so each check
// needs a new object. The block must not be null; VerifyCodeBlock returns before it would be.
class Verifier {
public:
  Verifier(const CodeBlock* code, int32_t objectNumber, const FrameSlots& frame,
           const ValueExtents& extents, CodeCheckFailure* failure)
      : code_(code), objectNumber_(objectNumber), failure_(failure),
        places_(code, frame, extents) {}

  bool Run() {
    // WalkInstructions reads words 0 and 2 and takes the last instruction without testing that
    // they exist. Three words at least make both valid.
    if (!code_->code || code_->wordCount < 3) return Fail(-1, "no procedure header");
    if (code_->stackDepth < 0 || static_cast<uint32_t>(code_->stackDepth) >= kValueStackLimit)
      return Fail(-1, "bad stack depth");
    // A label may point forward, so every start has to be known before the first operand is
    // checked.
    if (!WalkInstructions()) return false;
    for (const VerifiedInstruction& instruction : instructions_) {
      for (int i = 0; i < instruction.decoded.info->operandCount; ++i) {
        if (!CheckOperand(instruction.decoded, i)) return Fail(instruction.start, "bad operand");
      }
      // Runs after all operands of the instruction have passed one by one, since these two rules
      // look at the instruction as a whole.
      if (!places_.CheckElement(instruction.decoded))
        return Fail(instruction.start, "the element does not hold a value of this type");
      if (!places_.CheckNamedMember(instruction.decoded))
        return Fail(instruction.start, "the variable it names holds no value of this type there");
    }
    if (!CheckLines()) return false;
    int32_t at = -1;
    // The callbacks capture this and lend places_ to the stack check, which can then ask what
    // place an instruction pushes and whether a place holds a value of a given type.
    const PushedPlace placeOf = [this](const DecodedInstruction& instruction,
                                       const PlaceBelow& below, AddressedPlace* place) {
      return places_.PushedPlaceOf(instruction, below, place);
    };
    const PlaceHolds holds = [this](const AddressedPlace& place, int32_t memberOffset,
                                    int32_t type, const DecodedInstruction& reader,
                                    int64_t bytes) {
      return places_.PlaceHoldsValue(place, memberOffset, type, reader, bytes);
    };
    if (const char* problem = StackEffectProblem(code_, instructions_, placeOf, holds, &at))
      return Fail(at, problem);
    return true;
  }

private:
  // Returns false so that a caller can report and leave in one statement. The caller may have
  // passed no failure record.
  bool Fail(int32_t index, const char* problem) {
    if (failure_) *failure_ = {index, problem};
    return false;
  }

  // Does no bounds check: the index must come from a decoded operand or have passed IsTarget.
  int32_t Word(int32_t index) const { return code_->code[index]; }

  // Each instruction begins where the one before it ended. With lengths 3 and 2, words 0 and 3 are
  // marked as starts and words 1, 2 and 4 are not, so a jump to 4 is refused later.
  bool WalkInstructions() {
    starts_.assign(static_cast<size_t>(code_->wordCount), false);
    int32_t index = 0;
    while (index < code_->wordCount) {
      DecodedInstruction instruction;
      if (!DecodeInstruction(code_->code, code_->wordCount, index, &kQueries, &instruction))
        return Fail(index, "malformed instruction");
      starts_[static_cast<size_t>(index)] = true;
      instructions_.push_back({index, instruction});
      index += instruction.length;
    }
    // The list has an element here, because Run refused blocks of fewer than three words and the
    // loop ran at least once.
    const VerifiedInstruction& last = instructions_.back();
    if (!(last.decoded.info->flags & kOpEnds)) return Fail(last.start, "code runs past its end");
    if (Word(0) != kOpProcedureEntry || Word(2) != objectNumber_)
      return Fail(0, "not this procedure's header");
    return true;
  }

  bool IsTarget(int32_t label) const {
    // The range tests must stay in front, since the vector's index operator checks nothing and a
    // negative label would turn into a huge index.
    return label >= 0 && label < code_->wordCount && starts_[static_cast<size_t>(label)];
  }

  bool CheckCallTarget(const DecodedOperand& operand) const {
    // The first word picks the kind, and the kind decides which of the following words is an
    // object number, an entry or a slot.
    int32_t kind = Word(operand.index);
    switch (kind) {
      case kCallProcedure:  // a native entry, through the procedure that is bound to it
        return ObjectEntry(Word(operand.index + 1)) && IsCallable(ObjectSymbol(Word(operand.index + 2)));
      case kCallBuiltIn: {
        // Only the routines made for it take the general call's arguments
        // as its type words describe them.
        const BuiltInSlotInfo* slot = BuiltInSlotLookup(Word(operand.index + 1));
        return slot && slot->shape == BuiltInShape::GeneralCall;
      }
      case kCallMember:
        return ObjectSymbol(Word(operand.index + 2)) != nullptr;
      case kCallDeclared:
      case kCallClass:
        return ObjectSymbol(Word(operand.index + 1)) != nullptr;
      default:
        return true;
    }
  }

  // An event binding without handler (On Event ... Remove) names no symbol.
  bool RemovesEventBinding(const DecodedInstruction& instruction, int position) const {
    // The slot is the operand just before this one. Position 0 has none, and testing it first
    // keeps the index from going below zero.
    if (position == 0 || instruction.operands[position - 1].kind != OperandKind::Slot) return false;
    const BuiltInSlotInfo* info = BuiltInSlotLookup(Word(instruction.operands[position - 1].index));
    return info && info->shape == BuiltInShape::EventBinding;
  }

  // The header at word 0 is this procedure's; a call names something
  // callable; a ReDim or an Erase an array whose elements it makes or
  // clears.
  bool CheckObjectNumber(const OpcodeInfo* info, int32_t number) const {
    const BiSymbol* symbol = ObjectSymbol(number);
    switch (info->opcode) {
      case kOpProcedureEntry:
      case kOpCallProcedure: return IsCallable(symbol);
      // ReDim makes new data, so its array must be held through a descriptor. Erase also takes an
      // array held in place.
      case kOpReDim: return IsArrayWithElements(symbol) && HeldByDescriptor(symbol);
      case kOpErase: return IsArrayWithElements(symbol);
      default: return symbol != nullptr;
    }
  }

  // A ReDim's elements are those of the array it names, at their size: the
  // data it makes is cleared and copied element by element as values of
  // the array's element type, each at its alignment.
  bool CheckElementSize(const DecodedInstruction& instruction, int32_t size) const {
    // Other opcodes accept any size from 0 to 65535. A ReDim must match exactly: if the element
    // type has size 8, a word of 4 is refused.
    if (instruction.info->opcode != kOpReDim) return size >= 0 && size <= UINT16_MAX;
    const BiSymbol* array = ObjectSymbol(Word(instruction.operands[0].index));
    return array && array->typeSymbol && array->typeSymbol->size == size;
  }

  bool CheckTypeWord(const DecodedInstruction& instruction, int position, int32_t word) const {
    int32_t opcode = instruction.info->opcode;
    int32_t type = word & ~kTypeByRefTemp;
    if (!IsTypeWord(word)) return false;
    // Narrower than IsTypeWord: kTypeInt32, for example, is a valid type word but not one a loop
    // test takes.
    if (opcode == kOpForTest)
      return type == kTypeVariant || type == kTypeInteger || type == kTypeLong ||
             type == kTypeSingle || type == kTypeDouble || type == kTypeCurrency;
    // The limit applies to the type word at position 1; one at another position keeps the general
    // rule.
    if ((opcode == kOpConvertReference || opcode == kOpConvertElementReference) && position == 1)
      return type == kTypeVariant || type == kTypeString;
    return true;
  }

  bool CheckOperand(const DecodedInstruction& instruction, int position) const {
    const DecodedOperand& operand = instruction.operands[position];
    // An operand without words is absent, and its index would lead to a word that belongs to
    // something else or lies past the block.
    if (operand.words == 0) return true;
    int32_t value = Word(operand.index);
    switch (operand.kind) {
      case OperandKind::Label:
        return IsTarget(value);
      case OperandKind::ResumePoint:
        return value == 0 || IsTarget(value);
      case OperandKind::ErrorTarget:
        // -1 and -2 are not code indexes and IsTarget would refuse them, so they are let through
        // by name.
        return value == -1 || value == -2 || IsTarget(value);
      case OperandKind::EntryLink:
        // IsTarget comes before Word, which would otherwise read at an unchecked index.
        return value == 0 || (IsTarget(value) && Word(value) == kOpProcedureEntry);
      case OperandKind::LabelList:
        // The first word of the list is not a label. A list of four words has its labels at
        // offsets 1, 2 and 3.
        for (int32_t i = 1; i < operand.words; ++i) {
          if (!IsTarget(Word(operand.index + i))) return false;
        }
        return true;
      case OperandKind::GoSubMarker:
        return value == kGoSubMarker;
      case OperandKind::ObjectNumber:
        return CheckObjectNumber(instruction.info, value);
      case OperandKind::SlotTarget:
        return ObjectSymbol(value) != nullptr ||
               (value == 0 && RemovesEventBinding(instruction, position));
      case OperandKind::FormClass:
        return ObjectSymbol(value) != nullptr;
      case OperandKind::StorageNumber:
        return ObjectStorage(value) != nullptr;
      case OperandKind::Slot:
        return BuiltInSlotLookup(value) != nullptr;
      case OperandKind::FrameOffset:
        return places_.CheckFrameOffset(instruction, value);
      case OperandKind::Location:
      case OperandKind::BoundsLocation:
        return places_.CheckLocation(operand);
      case OperandKind::CallTarget:
        return CheckCallTarget(operand);
      case OperandKind::TypeWord:
        return CheckTypeWord(instruction, position, value);
      case OperandKind::ValueSize:
        // The limit is inclusive and holds for kOpEndExpression: there 16 passes and 17 fails.
        return value >= 0 &&
               (instruction.info->opcode != kOpEndExpression || value <= kMaxExpressionValue);
      case OperandKind::ElementSize:
        return CheckElementSize(instruction, value);
      case OperandKind::DimensionCount:
      case OperandKind::SubscriptCount:
        return value >= 0 && value <= kMaxDimensions;
      case OperandKind::FixedLength:
      case OperandKind::SourceFixedLength:
      case OperandKind::WriteBackCount:
        return value >= 0;
      case OperandKind::MemberOffset:
        return places_.CheckMemberOffset(instruction, value);
      case OperandKind::DimensionPairs:
        // Tests the second word of each pair, at offsets 1, 3 and so on. The first may be
        // negative: -5, 10 passes and 1, -1 fails.
        for (int32_t i = 1; i < operand.words; i += 2) {
          if (Word(operand.index + i) < 0) return false;
        }
        return true;
      case OperandKind::ElementExtra:
        // The word's meaning hangs on operand 0: for a user Type it is an object number, for other
        // types a plain number that must not be negative.
        return Word(instruction.operands[0].index) == kTypeUserType ? ObjectSymbol(value) != nullptr
                                                                    : value >= 0;
      case OperandKind::Accessor:
        // CalledProcedure reads 0 as get, 1 as let and any other number as set, so the range is
        // closed here.
        return value >= 0 && value <= 2;
      case OperandKind::NumberFormat:
        return IsNumberFormat(value);
      case OperandKind::VariantConstant:
        return IsPlainVariantType(value);
      case OperandKind::ObjectConstant:
        return value == 0;
      default:
        // Kinds without a case, such as ArgumentCount and ArgumentTypes, pass here; TakenKinds
        // reads those two against the cells on the stack.
        return true;
    }
  }

  bool CheckLines() {
    if (code_->lineCount < 0 || (code_->lineCount > 0 && !code_->lines))
      return Fail(-1, "bad line table");
    int32_t previous = -1;
    for (int32_t i = 0; i < code_->lineCount; ++i) {
      const LineRecord& line = code_->lines[i];
      // Indexes must rise strictly: 0, 5, 5 fails at the third record. Starting from -1 lets the
      // first record name word 0. A saved opcode would belong to a breakpoint, which kQueries does
      // not answer.
      if (line.codeIndex <= previous || !IsTarget(line.codeIndex) || line.savedOpcode != 0)
        return Fail(line.codeIndex, "bad line record");
      previous = line.codeIndex;
    }
    return true;
  }

  // Borrowed, like failure_: both must outlive the check.
  const CodeBlock* code_;
  int32_t objectNumber_;
  CodeCheckFailure* failure_;
  // One flag per code word, true where an instruction starts.
  std::vector<bool> starts_;
  std::vector<VerifiedInstruction> instructions_;
  PlaceRules places_;
};

// A class method (a property's accessor included, a constructor not: it
// makes its object) takes its object by value as its first parameter, Me,
// an object reference of its class: whoever calls it, the code or the
// run-time (a destructor, an event, a late-bound call), hands it the
// object there.
bool TakesItsObject(const BiSymbol* procedure) {
  const BiSymbol* owner = procedure->parent;
  // An accessor's parent is its property, so the class is one step further up.
  if (owner && owner->kind == kSymbolProperty) owner = owner->parent;
  if (!IsClassSymbol(owner) || owner->kindWords.type.constructor == procedure) return true;
  const BiSymbol* me = procedure->kindWords.procedure.parameters;
  // The class is compared by identity, so a Me declared as an object of another class is refused.
  return me && (me->flags & kFlagMe) && me->typeCode == kTypeObject &&
         !(me->flags & (kFlagByRef | kFlagOptional)) && me->typeSymbol == owner;
}

}  // namespace

bool VerifyCodeBlock(const CodeBlock* code, int32_t objectNumber, const FrameSlots& frame,
                     const ValueExtents& extents, CodeCheckFailure* failure) {
  if (!code) return true;
  return Verifier(code, objectNumber, frame, extents, failure).Run();
}

bool VerifyProcedureCode(const BiSymbol* procedure, CodeCheckFailure* failure) {
  // The temporary lasts until the inner call returns. Building it walks all the symbol tables, so
  // a caller with many blocks should share one through the other overload.
  return VerifyProcedureCode(procedure, ValueExtents(), failure);
}

bool VerifyProcedureCode(const BiSymbol* procedure, const ValueExtents& extents,
                         CodeCheckFailure* failure) {
  const BiSymbol* frameOwner = procedure;
  const CodeBlock* code = nullptr;
  if (procedure->kind == kSymbolProcedure) {
    code = procedure->kindWords.procedure.code;
    if (code && !TakesItsObject(procedure)) {
      if (failure) *failure = {-1, "a class method does not take an object of its class"};
      return false;
    }
  } else if (procedure->kind == kSymbolCodeBlock) {
    code = procedure->kindWords.codeBlock.code;
    // The block uses its parent's frame. If the parent is no procedure, FrameSlots has no slots
    // but counts as complete.
    frameOwner = procedure->parent;
  }
  const FrameSlots frame(frameOwner);
  // A slot without storage was left out of the frame, so offsets could not be judged against it.
  if (!frame.Complete()) {
    if (failure) *failure = {-1, "a parameter, local or result has a type that has no storage"};
    return false;
  }
  return VerifyCodeBlock(code, procedure->objectNumber, frame, extents, failure);
}
