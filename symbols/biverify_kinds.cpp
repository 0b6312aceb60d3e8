#include "symbols/biverify_kinds.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "symbols/biprintitems.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_table.h"
#include "symbols/builtin_slots.h"
#include "symbols/callkinds.h"

namespace {

constexpr int64_t kUnknownConstant = INT64_MIN;

// How a typed family of operators takes and gives its cells; t is the
// family member's type.
enum class FamilyRule : uint8_t {
  Binary,       // two cells of t, one of t
  Compare,      // two cells of t; a Variant for t Variant, else a number
  Unary,        // one cell of t, one of t
  Sign,         // one cell of t; a Variant for t Variant, else a number
  Length,       // t Variant: a Variant, one; t Long: a String, a number
  ToVariant,    // one cell of t, a Variant
  ToNumber,     // one cell of t, a number
  ToString,     // one cell of t, a String
  ToCString,    // one cell of t, a NUL-terminated text
  Test,         // one cell of t, none (a conditional jump)
  Load,         // none, one of t
  LoadThrough,  // an address, one of t
  Store,        // one of t, none
  StoreThrough, // one of t above an address, none
  Element1,     // a subscript (and the array's address), one of t
  StoreElement1,  // one of t above a subscript (and the array's address), none
  NextThrough,  // an address, none
};

struct Family {
  int32_t base;
  const char* name;
  FamilyRule rule;
};

constexpr Family kFamilies[] = {
    {kOpFamilyConcat, "Concat", FamilyRule::Binary},
    {kOpFamilyAdd, "Add", FamilyRule::Binary},
    {kOpFamilySubtract, "Subtract", FamilyRule::Binary},
    {kOpFamilyMultiply, "Multiply", FamilyRule::Binary},
    {kOpFamilyMod, "Mod", FamilyRule::Binary},
    {kOpFamilyIntDivide, "IntDivide", FamilyRule::Binary},
    {kOpFamilyDivide, "Divide", FamilyRule::Binary},
    {kOpFamilyPower, "Power", FamilyRule::Binary},
    {kOpFamilyAnd, "And", FamilyRule::Binary},
    {kOpFamilyOr, "Or", FamilyRule::Binary},
    {kOpFamilyXor, "Xor", FamilyRule::Binary},
    {kOpFamilyEqv, "Eqv", FamilyRule::Binary},
    {kOpFamilyImp, "Imp", FamilyRule::Binary},
    {kOpFamilyLess, "Less", FamilyRule::Compare},
    {kOpFamilyLessEqual, "LessEqual", FamilyRule::Compare},
    {kOpFamilyGreater, "Greater", FamilyRule::Compare},
    {kOpFamilyGreaterEqual, "GreaterEqual", FamilyRule::Compare},
    {kOpFamilyEqual, "Equal", FamilyRule::Compare},
    {kOpFamilyNotEqual, "NotEqual", FamilyRule::Compare},
    {kOpFamilyNegate, "Negate", FamilyRule::Unary},
    {kOpFamilyAbs, "Abs", FamilyRule::Unary},
    {kOpFamilyNot, "Not", FamilyRule::Unary},
    {kOpFamilyFix, "Fix", FamilyRule::Unary},
    {kOpFamilyInt, "Int", FamilyRule::Unary},
    {kOpFamilyAddImmediate, "AddImmediate", FamilyRule::Unary},
    {kOpFamilySubtractImmediate, "SubtractImmediate", FamilyRule::Unary},
    {kOpFamilySgn, "Sgn", FamilyRule::Sign},
    {kOpFamilyLen, "Len", FamilyRule::Length},
    {kOpFamilyLenB, "LenB", FamilyRule::Length},
    {kOpFamilyToVariantFrom, "ToVariantFrom", FamilyRule::ToVariant},
    {kOpFamilyToIntegerFrom, "ToIntegerFrom", FamilyRule::ToNumber},
    {kOpFamilyToInt32From, "ToInt32From", FamilyRule::ToNumber},
    {kOpFamilyToLongFrom, "ToLongFrom", FamilyRule::ToNumber},
    {kOpFamilyToCurrencyFrom, "ToCurrencyFrom", FamilyRule::ToNumber},
    {kOpFamilyToSingleFrom, "ToSingleFrom", FamilyRule::ToNumber},
    {kOpFamilyToDoubleFrom, "ToDoubleFrom", FamilyRule::ToNumber},
    {kOpFamilyToStringFrom, "ToStringFrom", FamilyRule::ToString},
    {kOpFamilyToCStringFrom, "ToCStringFrom", FamilyRule::ToCString},
    {kOpFamilyJumpIfTrue, "JumpIfTrue", FamilyRule::Test},
    {kOpFamilyJumpIfFalse, "JumpIfFalse", FamilyRule::Test},
    {kOpFamilyLoadFrame, "LoadFrame", FamilyRule::Load},
    {kOpFamilyLoadModule, "LoadModule", FamilyRule::Load},
    {kOpFamilyLoadRef, "LoadRef", FamilyRule::Load},
    {kOpFamilyConstant, "Constant", FamilyRule::Load},
    {kOpFamilyLoadIndirect, "LoadIndirect", FamilyRule::LoadThrough},
    {kOpFamilyStoreFrame, "StoreFrame", FamilyRule::Store},
    {kOpFamilyStoreModule, "StoreModule", FamilyRule::Store},
    {kOpFamilyStoreRef, "StoreRef", FamilyRule::Store},
    {kOpFamilyStoreIndirect, "StoreIndirect", FamilyRule::StoreThrough},
    {kOpFamilyLoadElement1, "LoadElement1", FamilyRule::Element1},
    {kOpFamilyStoreElement1, "StoreElement1", FamilyRule::StoreElement1},
    {kOpFamilyNextIndirect, "NextIndirect", FamilyRule::NextThrough},
    {kOpFamilyNextStepIndirect, "NextStepIndirect", FamilyRule::NextThrough},
};

// The name of type t as the family members' names end in opcodes.def.
const char* TypeName(int32_t t) {
  switch (t) {
    case kTypeVariant: return "Variant";
    case kTypeInteger: return "Integer";
    case kTypeInt32: return "Int32";
    case kTypeLong: return "Long";
    case kTypeSingle: return "Single";
    case kTypeDouble: return "Double";
    case kTypeCurrency: return "Currency";
    case kTypeAddress: return "Address";
    case kTypeString: return "String";
    case kTypeFixedString: return "FixedString";
    case kTypeCString: return "CString";
    case kTypeUserType: return "UserType";
    case kTypeObject: return "Object";
    default: return "";
  }
}

// The family the opcode belongs to, with its type in *type; NULL for none.
const Family* FamilyOf(const OpcodeInfo* info, int32_t* type) {
  for (const Family& family : kFamilies) {
    const int32_t t = info->opcode - family.base;
    if (t <= 0 || t > kTypeObject) continue;
    // The name is the family's and the type's: "Less" does not take LessEqual's.
    const size_t length = std::strlen(family.name);
    if (std::strncmp(info->name, family.name, length) != 0) continue;
    if (std::strcmp(info->name + length, TypeName(t)) != 0) continue;
    *type = t;
    return &family;
  }
  return nullptr;
}

const DecodedOperand* Operand(const DecodedInstruction& instruction, OperandKind kind) {
  for (int k = 0; k < instruction.info->operandCount; ++k) {
    if (instruction.operands[k].kind == kind && instruction.operands[k].words > 0)
      return &instruction.operands[k];
  }
  return nullptr;
}

int32_t OperandWord(const int32_t* code, const DecodedInstruction& instruction, OperandKind kind) {
  const DecodedOperand* operand = Operand(instruction, kind);
  return operand ? code[operand->index] : 0;
}

// Whether the array's address is one more cell the instruction takes.
bool AddressOnStack(const int32_t* code, const DecodedInstruction& instruction) {
  const DecodedOperand* location = Operand(instruction, OperandKind::Location);
  if (!location) location = Operand(instruction, OperandKind::BoundsLocation);
  return location && code[location->index] == 3;
}

CellKind KindOfBuiltInValue(BuiltInValue value) {
  switch (value) {
    case BuiltInValue::Integer:
    case BuiltInValue::Long:
    case BuiltInValue::Double: return CellKind::Number;
    case BuiltInValue::String: return CellKind::String;
    case BuiltInValue::Variant: return CellKind::Variant;
    default: return CellKind::Unknown;
  }
}

// The kind of cell a run-time routine's parameter of C++ type T takes:
// numbers by value, a String, a Variant, an object reference, and for any
// other pointer the address of a place.
template <typename T>
constexpr CellKind KindOfParameter() {
  if constexpr (std::is_same_v<T, BiString>) return CellKind::String;
  else if constexpr (std::is_same_v<T, VARIANT>) return CellKind::Variant;
  else if constexpr (std::is_same_v<T, ObjectRef*>) return CellKind::Object;
  else if constexpr (std::is_pointer_v<T>) return CellKind::Address;
  else if constexpr (std::is_arithmetic_v<T>) return CellKind::Number;
  else return CellKind::Unknown;
}

// The kinds of the cells a slot's routine takes, in source order (the
// first in the top cell); a Variant result's buffer is no cell.
struct RoutineCells {
  int32_t slot = -1;
  uint8_t count = 0;
  std::array<CellKind, kBuiltInMaxArguments> kinds{};
};

template <typename R, typename... A>
constexpr RoutineCells CellsOf(int32_t slot, R (*)(A...)) {
  RoutineCells cells{slot, 0, {}};
  const CellKind kinds[] = {KindOfParameter<A>()..., CellKind::Unknown};
  const size_t skip = std::is_same_v<R, VARIANT*> ? 1 : 0;
  for (size_t i = skip; i < sizeof...(A) && cells.count < kBuiltInMaxArguments; ++i)
    cells.kinds[cells.count++] = kinds[i];
  return cells;
}

// A routine with a variable part reads its cells itself: none is told.
template <typename R, typename... A>
constexpr RoutineCells CellsOf(int32_t, R (*)(A..., ...)) {
  return {};
}

constexpr RoutineCells kRoutineCells[] = {
#define BUILTIN(...)
#define BUILTIN_ROUTINE(slot, routine, ...) CellsOf(slot, static_cast<decltype(&routine)>(nullptr)),
#include "symbols/builtin_slots.def"
#undef BUILTIN_ROUTINE
#undef BUILTIN
};

// The kind of argument i of a Plain slot: by its routine's parameter
// where the slot has a routine, else by its listed value.
CellKind ArgumentKind(const BuiltInSlotInfo* slot, int32_t i) {
  for (const RoutineCells& cells : kRoutineCells) {
    if (cells.slot == static_cast<int32_t>(slot->slot) && i < cells.count) return cells.kinds[i];
  }
  return KindOfBuiltInValue(slot->arguments[i]);
}

CellKind FamilyResult(FamilyRule rule, int32_t t) {
  switch (rule) {
    case FamilyRule::Binary:
    case FamilyRule::Unary:
    case FamilyRule::Load:
    case FamilyRule::LoadThrough:
    case FamilyRule::Element1: return KindOfType(t);
    case FamilyRule::Compare:
    case FamilyRule::Sign:
    case FamilyRule::Length: return t == kTypeVariant ? CellKind::Variant : CellKind::Number;
    case FamilyRule::ToVariant: return CellKind::Variant;
    case FamilyRule::ToNumber: return CellKind::Number;
    case FamilyRule::ToString: return CellKind::String;
    case FamilyRule::ToCString: return CellKind::CString;
    default: return CellKind::Unknown;
  }
}

class Demands {
public:
  Demands(const int32_t* code, const DecodedInstruction& instruction, int32_t pops,
          const KnownConstant& constantBelow, const KindDemand& demand)
      : code_(code), instruction_(instruction), pops_(pops), constantBelow_(constantBelow),
        demand_(demand) {}

  bool Run() {
    int32_t t = 0;
    if (const Family* family = FamilyOf(instruction_.info, &t)) return ByFamily(family->rule, t);
    return BySingle();
  }

private:
  bool Need(int32_t below, CellKind kind) { return demand_(below, kind); }
  bool NeedAll(int32_t from, int32_t count, CellKind kind) {
    for (int32_t i = 0; i < count; ++i) {
      if (!Need(from + i, kind)) return false;
    }
    return true;
  }
  int32_t Word(OperandKind kind) const { return OperandWord(code_, instruction_, kind); }
  bool AddressOnStack() const { return ::AddressOnStack(code_, instruction_); }

  bool ByFamily(FamilyRule rule, int32_t t) {
    const CellKind kind = KindOfType(t);
    switch (rule) {
      case FamilyRule::Binary:
      case FamilyRule::Compare: return NeedAll(0, 2, kind);
      case FamilyRule::Unary:
      case FamilyRule::Sign:
      case FamilyRule::ToVariant:
      case FamilyRule::ToNumber:
      case FamilyRule::ToString:
      case FamilyRule::ToCString:
      case FamilyRule::Test:
      case FamilyRule::Store: return Need(0, kind);
      case FamilyRule::Length: return Need(0, t == kTypeVariant ? CellKind::Variant : CellKind::String);
      case FamilyRule::Load: return true;
      case FamilyRule::LoadThrough:
      case FamilyRule::NextThrough: return Need(0, CellKind::Address);
      case FamilyRule::StoreThrough: return Need(0, kind) && Need(1, CellKind::Address);
      case FamilyRule::Element1:
        return Need(0, CellKind::Number) && (!AddressOnStack() || Need(1, CellKind::Address));
      case FamilyRule::StoreElement1:
        return Need(0, kind) && Need(1, CellKind::Number) &&
               (!AddressOnStack() || Need(2, CellKind::Address));
    }
    return true;
  }

  // n subscripts on top, the stored value below them, the array's address
  // below all when its location is on the stack.
  bool Element(int32_t stored) {
    const int32_t n = Word(OperandKind::SubscriptCount);
    if (!NeedAll(0, n, CellKind::Number)) return false;
    const int32_t value = stored ? 1 : 0;
    if (stored && !Need(n, KindOfType(stored))) return false;
    return !AddressOnStack() || Need(n + value, CellKind::Address);
  }

  bool BySingle() {
    const int32_t typeWord = Word(OperandKind::TypeWord);
    switch (instruction_.info->opcode) {
      case kOpForTest: return NeedAll(0, 3, KindOfType(typeWord));
      case kOpDiscard:
      case kOpMakeTemporary:
      case kOpEndExpression: return Need(0, KindOfType(typeWord));
      case kOpError:
      case kOpEnd:
      case kOpOnGoSub:
      case kOpOnGoTo:
      case kOpChr: return Need(0, CellKind::Number);
      case kOpIs: return NeedAll(0, 2, CellKind::Object);
      case kOpMemberObject:
        return Need(0, Word(OperandKind::Flag) ? CellKind::Address : CellKind::Object);
      case kOpLoad:
      case kOpUnload:
      case kOpInitControlArray:
      case kOpErase:
      case kOpConvertReference:
      case kOpConvertElementReference:
      case kOpEnsureObjectRef:
      case kOpArrayReference: return Need(0, CellKind::Address);
      case kOpReDim:
        return Need(0, CellKind::Address) &&
               NeedAll(1, 2 * Word(OperandKind::DimensionCount), CellKind::Number);
      case kOpObjectAddress:
      case kOpWrapObject: return Need(0, CellKind::Object);
      case kOpUnwrapObject:
      case kOpToNumericVariant:
      case kOpToTextVariant:
      case kOpCheckNull:
      case kOpVarType:
      case kOpCVDate: return Need(0, CellKind::Variant);
      case kOpAsc: return Need(0, CellKind::String);
      case kOpArrayElementCount:
      case kOpLBound:
      case kOpUBound:
        return Need(0, CellKind::Number) && (!AddressOnStack() || Need(1, CellKind::Address));
      case kOpArrayValue: return !AddressOnStack() || Need(0, CellKind::Address);
      case kOpLoadElement:
      case kOpElementAddress: return Element(0);
      case kOpStoreElement: return Element(typeWord);
      case kOpConstantElementAddress: {
        const int32_t n = Word(OperandKind::SubscriptCount);
        return NeedAll(0, n, CellKind::Number) && Need(n, CellKind::Address);
      }
      case kOpCallBuiltIn: return BuiltIn();
      case kOpGeneralCall: return GeneralCall() && PrintList();
      case kOpCallProcedure: return Procedure();
      default: return true;
    }
  }

  bool BuiltIn() {
    const BuiltInSlotInfo* slot = BuiltInSlotLookup(Word(OperandKind::Slot));
    if (!slot) return false;
    switch (slot->shape) {
      case BuiltInShape::Plain:
        for (int32_t i = 0; i < slot->argumentCount; ++i) {
          // LSet copies from a Function's record too (its source, third).
          if (slot->slot == BuiltInSlot::LSetRecord && i == 2 && TypeResultCell(i)) continue;
          if (!Need(i, ArgumentKind(slot, i))) return false;
        }
        return true;
      case BuiltInShape::InPlace: return Need(0, CellKind::Variant);
      case BuiltInShape::Choose:
        return NeedAll(0, 2, CellKind::Number) && NeedAll(2, pops_ - 2, CellKind::Variant);
      case BuiltInShape::Switch: return Need(0, CellKind::Number) && NeedAll(1, pops_ - 1, CellKind::Variant);
      case BuiltInShape::Close: return NeedAll(0, pops_, CellKind::Number);
      case BuiltInShape::InputBox: {
        const int32_t count = pops_ - 1;
        if (count < 1 || count == 4 || count > 5) return false;
        return Need(0, CellKind::Number) && NeedAll(1, count < 3 ? count : 3, CellKind::String) &&
               NeedAll(4, count - 3, CellKind::Number);
      }
      case BuiltInShape::RecordIo: return RecordIo();
      case BuiltInShape::Write: return Write();
      case BuiltInShape::New: return Need(0, CellKind::Number) && Need(1, CellKind::Object);
      case BuiltInShape::EventBinding: return Need(0, CellKind::String) && Need(1, CellKind::Object);
      default: return false;
    }
  }

  // File number, position, position-given flag, a constant TypeCode, the
  // value's address (a user Type's cell for TypeCode 16), its size.
  bool RecordIo() {
    if (!NeedAll(0, 4, CellKind::Number) || !Need(5, CellKind::Number)) return false;
    const int64_t type = constantBelow_(3);
    if (type == kUnknownConstant || type == kTypeArray) return false;
    return Need(4, type == kTypeUserType ? CellKind::UserType : CellKind::Address);
  }

  // File number, the count of the cells that follow, then per item a
  // constant TypeCode, for a fixed-length String its length, and its value.
  bool Write() {
    if (!NeedAll(0, 2, CellKind::Number)) return false;
    for (int32_t below = 2; below < pops_;) {
      const int64_t type = constantBelow_(below);
      if (type == kUnknownConstant || !Need(below, CellKind::Number)) return false;
      const bool fixed = type == kTypeFixedString;
      const int32_t used = fixed ? 3 : 2;
      if (below + used > pops_) return false;
      if (fixed && !Need(below + 1, CellKind::Number)) return false;
      if (!Need(below + used - 1, KindOfType(static_cast<int32_t>(type)))) return false;
      below += used;
    }
    return true;
  }

  // One type word per argument, the last argument first. A C text argument
  // may also be a String: the call passes the String's text. An address
  // passed by value may be a number (ByVal 0 for a null pointer) or a
  // String (ByVal of a String to an untyped parameter passes its text): the
  // call hands the word to the routine and never reads through it. A whole
  // array is the address of its descriptor. An argument left out is type
  // word 0 over the Long 0 the compiler pushes in its place, where the
  // callee takes it as no value: a registry procedure, a class's
  // constructor, or a member bound when the call runs (not its object, the
  // top cell). A member's call and a default member's assignment take
  // their object in the top cell, typed Object; the assignment takes the
  // value below it and nothing else.
  bool GeneralCall() {
    const int32_t count = Word(OperandKind::ArgumentCount);
    const DecodedOperand* types = Operand(instruction_, OperandKind::ArgumentTypes);
    const DecodedOperand* target = Operand(instruction_, OperandKind::CallTarget);
    const int32_t call = target ? code_[target->index] : -1;
    if (call == kCallMember || call == kCallDefaultAssignment) {
      if (count < 1 || !Need(0, CellKind::Object)) return false;
      if ((call == kCallDefaultAssignment && count != 2) || !types || types->words < count ||
          (code_[types->index + count - 1] & 0x1F) != kTypeObject)
        return false;
    }
    const bool takesOmitted = call == kCallProcedure || call == kCallClass || call == kCallMember;
    for (int32_t i = 0; types && i < count && i < types->words; ++i) {
      const int32_t type = code_[types->index + i];
      const int32_t below = count - 1 - i;
      if (type == kOmittedArgument && takesOmitted && !(call == kCallMember && below == 0) &&
          Need(below, CellKind::Number))
        continue;
      if (type == kTypeCString && Need(below, CellKind::String)) continue;
      if (type == kTypeAddress &&
          (Need(below, CellKind::Number) || Need(below, CellKind::String)))
        continue;
      if (type == kArrayDescriptorArgument) {
        if (!Need(below, CellKind::Address)) return false;
        continue;
      }
      if (!Need(below, KindOfType(type))) return false;
    }
    return true;
  }

  // The items a Print passes to the routine that prints them: the console
  // Print (the program's variadic native "Print") takes the count and the
  // items, Print # the file number first. The routine reads its arguments
  // as the list tells, not as the call passed them, so the count must be
  // the number of item words that follow it and every item a constant kind
  // followed by the value that kind takes: a text (a C text for the
  // console, a String for a file) or an Integer count.
  bool PrintList() {
    const DecodedOperand* target = Operand(instruction_, OperandKind::CallTarget);
    if (!target) return true;
    const int32_t call = code_[target->index];
    int32_t first = 0;
    int32_t textType = kTypeCString;
    if (call == kCallBuiltIn && code_[target->index + 1] == static_cast<int32_t>(BuiltInSlot::Print)) {
      first = 1;
      textType = kTypeString;
    } else if (call != kCallProcedure || !IsConsolePrint(ObjectSymbol(code_[target->index + 2]))) {
      return true;
    }
    const int32_t count = Word(OperandKind::ArgumentCount);
    const DecodedOperand* types = Operand(instruction_, OperandKind::ArgumentTypes);
    const auto typeBelow = [&](int32_t below) {
      const int32_t i = count - 1 - below;
      return types && i >= 0 && i < types->words ? code_[types->index + i] : -1;
    };
    const auto integerBelow = [&](int32_t below) {
      return below < count && typeBelow(below) == kTypeInteger;
    };
    if (!integerBelow(first) || constantBelow_(first) != count - 1 - first) return false;
    for (int32_t below = first + 1; below < count; ++below) {
      if (!integerBelow(below)) return false;
      switch (constantBelow_(below)) {
        case kPrintNextZone:
        case kPrintLineEnd: break;
        case kPrintText:
          if (typeBelow(++below) != textType) return false;
          break;
        case kPrintSpc:
        case kPrintTab:
          if (!integerBelow(++below)) return false;
          break;
        default: return false;
      }
    }
    return true;
  }

  static bool IsConsolePrint(const BiSymbol* callee) {
    constexpr uint32_t kConsolePrint = kFlagVariadic | kFlagExternal;
    return callee && callee->kind == kSymbolNative &&
           (callee->flags & kConsolePrint) == kConsolePrint && NamesEqual(callee->name, "Print");
  }

  // The top argument is the first parameter; a by-reference one is an
  // address, any other a value of its type.
  bool Procedure() {
    const BiSymbol* callee = CalledProcedure(code_, instruction_);
    if (!callee || callee->kind != kSymbolProcedure) return true;
    const int32_t count = Word(OperandKind::ArgumentCount);
    int32_t index = 0;
    for (const BiSymbol* p = callee->kindWords.procedure.parameters; p && index < count;
         p = p->sibling, ++index) {
      const CellKind kind = (p->flags & kFlagByRef) ? CellKind::Address : KindOfType(p->typeCode);
      if (kind == CellKind::Address && p->typeCode == kTypeUserType && TypeResultCell(index))
        continue;
      if (!Need(index, kind)) return false;
    }
    return true;
  }

  // A Type's value that a Function returned goes where the address of a
  // Type is taken as its own cell, which holds the address of the block
  // its caller owns.
  bool TypeResultCell(int32_t below) { return Need(below, CellKind::UserType); }

  const int32_t* code_;
  const DecodedInstruction& instruction_;
  int32_t pops_;
  const KnownConstant& constantBelow_;
  const KindDemand& demand_;
};

}  // namespace

int32_t GetlessReadType(const BiSymbol* property) {
  const PropertyWords& words = property->kindWords.property;
  const BiSymbol* accessor = words.letAccessor ? words.letAccessor : words.setAccessor;
  int32_t type = kTypeNone;
  if (!accessor || accessor->kind != kSymbolProcedure) return type;
  for (const BiSymbol* parameter = accessor->kindWords.procedure.parameters; parameter;
       parameter = parameter->sibling) {
    if (!(parameter->flags & kFlagStoredValue)) type = parameter->typeCode;
  }
  return type;
}

const BiSymbol* CalledProcedure(const int32_t* code, const DecodedInstruction& instruction) {
  const BiSymbol* callee = ObjectSymbol(OperandWord(code, instruction, OperandKind::ObjectNumber));
  if (!callee || callee->kind != kSymbolProperty) return callee;
  switch (OperandWord(code, instruction, OperandKind::Accessor)) {
    case 0: return callee->kindWords.property.getAccessor;
    case 1: return callee->kindWords.property.letAccessor;
    default: return callee->kindWords.property.setAccessor;
  }
}

CellKind KindOfType(int32_t typeWord) {
  if (typeWord & kTypeByRef) return CellKind::Address;
  switch (typeWord) {
    case kTypeInteger:
    case kTypeInt32:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency: return CellKind::Number;
    case kTypeVariant: return CellKind::Variant;
    case kTypeString:
    case kTypeFixedString: return CellKind::String;
    case kTypeCString: return CellKind::CString;
    case kTypeUserType: return CellKind::UserType;
    case kTypeObject: return CellKind::Object;
    case kTypeAddress:
    case kTypeArray: return CellKind::Address;
    default: return CellKind::Unknown;
  }
}

CellKind PushedKind(const int32_t* code, const DecodedInstruction& instruction) {
  const OpcodeInfo* info = instruction.info;
  int32_t t = 0;
  if (const Family* family = FamilyOf(info, &t)) return FamilyResult(family->rule, t);
  switch (info->opcode) {
    case kOpAddressFrame:
    case kOpAddressRef:
    case kOpAddressModule:
    case kOpElementAddress:
    case kOpConstantElementAddress:
    case kOpMakeTemporary:
    case kOpConvertReference:
    case kOpConvertElementReference:
    case kOpObjectAddress:
    case kOpEnsureObjectRef:
    case kOpArrayValue:
    case kOpArrayReference: return CellKind::Address;
    case kOpLoadElement: return KindOfType(OperandWord(code, instruction, OperandKind::TypeWord));
    case kOpNew:
    case kOpEventDispatcher:
    case kOpMemberObject:
    case kOpUnwrapObject: return CellKind::Object;
    case kOpIs:
    case kOpVarType:
    case kOpAsc:
    case kOpArrayElementCount:
    case kOpLBound:
    case kOpUBound: return CellKind::Number;
    case kOpChr: return CellKind::String;
    case kOpCVDate:
    case kOpWrapObject:
    case kOpToNumericVariant:
    case kOpToTextVariant:
    case kOpCheckNull: return CellKind::Variant;
    case kOpGeneralCall: {
      // A C text result comes back as a String of its own.
      const int32_t type = OperandWord(code, instruction, OperandKind::TypeWord);
      return type == kTypeCString ? CellKind::String : KindOfType(type);
    }
    case kOpCallProcedure: {
      if (const BiSymbol* callee = CalledProcedure(code, instruction))
        return KindOfType(callee->typeCode);
      const BiSymbol* property =
          ObjectSymbol(OperandWord(code, instruction, OperandKind::ObjectNumber));
      const bool getless = property && property->kind == kSymbolProperty &&
                           OperandWord(code, instruction, OperandKind::Accessor) == 0;
      return getless ? KindOfType(GetlessReadType(property)) : CellKind::Unknown;
    }
    case kOpCallBuiltIn: {
      const BuiltInSlotInfo* slot =
          BuiltInSlotLookup(OperandWord(code, instruction, OperandKind::Slot));
      if (!slot) return CellKind::Unknown;
      switch (slot->shape) {
        case BuiltInShape::InPlace:
        case BuiltInShape::Choose:
        case BuiltInShape::Switch: return CellKind::Variant;
        case BuiltInShape::New: return CellKind::Object;
        default: return KindOfBuiltInValue(slot->result);
      }
    }
    default: return CellKind::Unknown;
  }
}

bool TakenKinds(const int32_t* code, const DecodedInstruction& instruction, int32_t pops,
                const KnownConstant& constantBelow, const KindDemand& demand) {
  return Demands(code, instruction, pops, constantBelow, demand).Run();
}
