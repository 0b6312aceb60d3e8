/*
 * Turns one parsed use of a built-in into the parse tree that stands for it, chosen by the
 * built-in's number. BindSpecialForm picks a helper, which fills in omitted arguments, checks and
 * converts them in place, then builds an operator node, a constant or a slot call. The argument
 * vector is the state they share, and its order is the order the call receives. So defaults go in
 * before the check, while extras the program cannot write, such as counts and type codes, go in
 * after it.
 */
#include <strings.h>

#include "compiler/biexpr.h"
#include "compiler/binodekinds.h"
#include "compiler/bipbif_internal.h"
#include "compiler/biscan.h"
#include "compiler/bisource.h"
#include "foundation/zuerror.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_options.h"

// The built-ins whose use is more than a check and a call: operators and
// conversions compiled inline, size constants, supplied arguments, counts
// put in front, and the Print items.

namespace pbif_internal {

namespace {

using Kind = BuiltInArgument;
using S = BuiltInSlot;
// The letters let a kind list read like a signature: {l, v, v, w} asks for a Long, two Variants
// and an Int32.
constexpr Kind v = Kind::Variant, i = Kind::Integer, w = Kind::Int32, l = Kind::Long,
               d = Kind::Double, s = Kind::String, n = Kind::Numeric, x = Kind::Any;

// The largest int32_t value; Mid uses it as the length when none is written, so the result runs to
// the end of the text.
constexpr int32_t kMaxLength = 2147483647;
constexpr int32_t kHexRadix = 16;
constexpr int32_t kOctalRadix = 8;
constexpr char kStrLayout[] = "\x7f";  // the format text Format reads as the Str layout
constexpr uint32_t kArgumentReadAsObject = kNodeVariantAsObject;

// With "$" the node keeps the type it was built with; without it the result is converted to
// Variant.
ParseNode* AsVariantUnlessDollar(const BuiltInUse& use, ParseNode* node) {
  return use.dollar ? node : CoerceNode(kTypeVariant, node, false);
}

// Hands the single argument over to the caller and empties the use, so the node has one owner. The
// list must hold an argument already, which is why callers run CheckArguments with one kind first.
ParseNode* TakeOnly(BuiltInUse& use) {
  ParseNode* node = use.arguments[0];
  use.arguments.clear();
  return node;
}

ParseNode* Unary(BuiltInUse& use, Kind kind, int32_t family) {
  CheckArguments(use, {kind});
  return BuildUnaryOperator(family, TakeOnly(use));
}

// Fix and Int leave whole numbers as they are.
ParseNode* Rounding(BuiltInUse& use, int32_t family) {
  CheckArguments(use, {n});
  ParseNode* operand = TakeOnly(use);
  // A whole number has nothing to round, so the operand itself becomes the result and no operator
  // is built.
  if (operand->type == kTypeInteger || operand->type == kTypeLong) return operand;
  return BuildUnaryOperator(family, operand);
}

// The target type alone tells the conversion built-ins apart; any kind of operand is let in by the
// check and CoerceNode does the rest.
ParseNode* Conversion(BuiltInUse& use, int32_t type) {
  CheckArguments(use, {x});
  ParseNode* operand = TakeOnly(use);
  // Text bound for a number or a date-like type goes by way of Variant: CInt("12") becomes String
  // to Variant, then Variant to Integer. CStr and CVar convert in one step.
  if (type != kTypeString && type != kTypeVariant && operand->type == kTypeString)
    operand = CoerceNode(kTypeVariant, operand, true);
  return CoerceNode(type, operand, true);
}

// Hex and Oct: a conversion to String whose value word is the radix.
ParseNode* RadixText(BuiltInUse& use, int32_t radix) {
  CheckArguments(use, {n});
  ParseNode* operand = TakeOnly(use);
  // Single, Double and Currency operands are brought to Long first. A Variant is left alone, since
  // its actual content is known only at run time.
  if (operand->type != kTypeVariant && operand->type != kTypeInteger && operand->type != kTypeLong)
    operand = CoerceNode(kTypeLong, operand, false);
  ParseNode* text = NewNode(kNodeConversion, &use.name->position, 1, {operand});
  text->type = kTypeString;
  text->value.longValue = radix;
  return AsVariantUnlessDollar(use, text);
}

// The value's type code, then a reference to the value.
void PassByReference(BuiltInUse& use, size_t position) {
  ParseNode* value = use.arguments[position];
  // The type code has to be taken before the node's type is overwritten with kTypeAddress below,
  // or the callee would be told the type of the reference instead of the value's.
  ParseNode* typeCode = IntegerConstant(use, value->type);
  // A plain variable read already has storage, so its node is turned into an address in place. Any
  // other expression has none and is wrapped in a temporary whose address can be passed.
  if (value->kind == kNodeVariableRead) {
    value->kind = kNodeVariableAddress;
  } else {
    value = NewNode(kOpMakeTemporary, &value->position, 1, {value});
  }
  value->type = kTypeAddress;
  use.arguments[position] = value;
  use.arguments.insert(use.arguments.begin() + static_cast<std::ptrdiff_t>(position), typeCode);
}

ParseNode* Format(BuiltInUse& use) {
  CheckArgumentCount(use, 1, 2);
  if (use.arguments.size() == 1) use.arguments.push_back(StringConstant(use, "General Number"));
  CheckArguments(use, {v, s});
  // Runs after the check because it lengthens the list: the two arguments (value, format) become
  // (type code, address, format), which no longer match the kinds {v, s}.
  PassByReference(use, 0);
  return AsVariantUnlessDollar(use, BuildSlotCall(use, S::Format_));
}

ParseNode* Str(BuiltInUse& use) {
  CheckArguments(use, {n});
  // Added after the check, which allows just the one written argument. Str then shares Format's
  // slot, but its value keeps its numeric type instead of becoming a Variant first.
  use.arguments.push_back(StringConstant(use, kStrLayout));
  PassByReference(use, 0);
  return AsVariantUnlessDollar(use, BuildSlotCall(use, S::Format_));
}

ParseNode* Dir(BuiltInUse& use) {
  CheckArgumentCount(use, 0, 2);
  // Must be read before the defaults are supplied, since they fill the list. A bare Dir sends 1 as
  // the last argument and a Dir with arguments sends 0, so the routine can tell Dir from Dir("").
  const bool first = use.arguments.empty();
  SupplyArgument(use, 0, StringConstant(use, ""));
  SupplyArgument(use, 1, IntegerConstant(use, 0));
  CheckArguments(use, {s, i});
  use.arguments.push_back(Int32Constant(use, first ? 1 : 0));
  return AsVariantUnlessDollar(use, BuildSlotCall(use, S::Dir_));
}

ParseNode* Environ(BuiltInUse& use) {
  CheckArgumentCount(use, 1, 1);
  CheckArguments(use, {x});
  // The type as written picks the slot: String and Variant have one each, and a number is
  // converted to Integer and looked up by index.
  const int32_t type = use.arguments[0]->type;
  ParseNode* node;
  if (type == kTypeString) {
    node = BuildSlotCall(use, S::Environ_);
  } else if (type == kTypeVariant) {
    node = BuildSlotCall(use, S::Environ);
  } else if (IsNumericType(type)) {
    CheckArguments(use, {i});
    node = BuildSlotCall(use, S::EnvironIdx);
  } else {
    RaiseAt(use, use.arguments[0], kNumericOrStringExpected);
    return nullptr;
  }
  return AsVariantUnlessDollar(use, node);
}

ParseNode* ErrCall(const BuiltInUse& use) {
  // Builds a separate use with no arguments under the caller's name token, so the caller's own
  // argument list is untouched. Error without an argument relies on this to pass the current Err
  // value.
  BuiltInUse err{use.name, 43, false, {}};
  ParseNode* call = BuildSlotCall(err, S::Err);
  call->flags |= kNodeErrAssignment;
  return call;
}

ParseNode* ErrorText(BuiltInUse& use) {
  CheckArgumentCount(use, 0, 1);
  // The default is built whether or not it is needed; SupplyArgument frees it when the program
  // wrote an argument.
  SupplyArgument(use, 0, ErrCall(use));
  CheckArguments(use, {i});
  return AsVariantUnlessDollar(use, BuildSlotCall(use, S::Error_));
}

ParseNode* InStr(BuiltInUse& use, BuiltInSlot slot) {
  CheckArgumentCount(use, 2, 4);
  // With two arguments the start position is the one left out, so it goes in front: InStr("abc",
  // "c") becomes (1, "abc", "c", compare). With three, the first is taken as the start.
  if (use.arguments.size() == 2) use.arguments.insert(use.arguments.begin(), LongConstant(use, 1));
  // When no compare mode is written, the module's Option Compare setting decides: 1 for text, 0
  // otherwise.
  SupplyArgument(use, 3, Int32Constant(use, GetOptionCompareText() ? 1 : 0));
  CheckArguments(use, {l, v, v, w});
  return BuildSlotCall(use, slot);
}

ParseNode* InputBox(BuiltInUse& use) {
  CheckArgumentCount(use, 1, 5);
  const size_t count = use.arguments.size();
  // The fourth and fifth arguments are accepted only as a pair, so exactly four is refused.
  if (count == 4) RaiseAt(use, nullptr, kNotEnoughArguments);
  // Defaults replace arguments skipped between commas and do not lengthen the list, so the count
  // stays the number written: InputBox("a", , "b") passes 3, "a", "", "b".
  if (count >= 2) SupplyArgument(use, 1, StringConstant(use, ""));
  if (count >= 3) SupplyArgument(use, 2, StringConstant(use, ""));
  std::vector<Kind> kinds{s, s, s, w, w};
  // The kind list is cut to the written count, because the routine takes a variable number of
  // arguments and learns how many from the count put first.
  kinds.resize(count);
  CheckArgumentKinds(use, kinds);
  use.arguments.insert(use.arguments.begin(), IntegerConstant(use, static_cast<int32_t>(count)));
  return AsVariantUnlessDollar(use, BuildSlotCall(use, S::InputBox_));
}

// Mid and MidB: a String gives the String form, a Variant the Variant form
// unless the name was written with "$".
ParseNode* Mid(BuiltInUse& use, BuiltInSlot stringForm, BuiltInSlot variantForm) {
  CheckArgumentCount(use, 1, 3);
  SupplyArgument(use, 2, LongConstant(use, kMaxLength));
  CheckArguments(use, {x, l, l});
  // Bound only after SupplyArgument, which may grow the vector and would leave an earlier
  // reference dangling. Assigning through it replaces the argument in the list.
  ParseNode*& text = use.arguments[0];
  if (text->type != kTypeString && text->type != kTypeVariant) RaiseAt(use, text, kStringExpected);
  // Mid$ on a Variant is converted to String behind a Null check, so the type test below then
  // selects the String form.
  if (use.dollar && text->type == kTypeVariant) {
    ParseNode* checked = NewNode(kNodeCheckNull, &text->position, 1, {text});
    checked->type = kTypeVariant;
    text = CoerceNode(kTypeString, checked, false);
  }
  ParseNode* call = BuildSlotCall(use, text->type == kTypeString ? stringForm : variantForm);
  call->flags |= kNodeMidAssignment;
  return call;
}

// The title of the program's App object, else the empty String.
ParseNode* ApplicationTitle(const BuiltInUse& use) {
  BiSymbol* app = LookupName("App", nullptr, 0, false, nullptr);
  // App counts only if it is an object variable of the current program whose class has a Title
  // member; a different symbol with that name falls back to the empty title.
  const bool hasTitle = app && app->kind == kSymbolVariable && app->typeCode == kTypeObject &&
                        app->program == CurrentProgram() &&
                        FindMember(ClassOfValue(app), "Title", true, true, nullptr);
  if (!hasTitle) return StringConstant(use, "");
  TokenRecord* title = NewIdentifierToken("Title", 0);
  // The made-up token takes the built-in's position so that it points at real source text.
  title->position = use.name->position;
  ParseNode* read = BuildMemberAccess(NewVariableNode(app, &use.name->position), title, nullptr,
                                      nullptr, true);
  FreeToken(title);
  return read;
}

ParseNode* MsgBox(BuiltInUse& use) {
  // Tested ahead of the general count check so that an empty list gets this message.
  if (use.arguments.empty()) RaiseAt(use, nullptr, kExpressionExpected);
  CheckArgumentCount(use, 1, 3);
  SupplyArgument(use, 1, Int32Constant(use, 0));
  // The title is built only when it is needed, because that means a symbol lookup and binding a
  // member access, not just a constant.
  if (use.arguments.size() < 3 || IsMissing(use.arguments[2]))
    SupplyArgument(use, 2, ApplicationTitle(use));
  CheckArguments(use, {s, w, s});
  return BuildSlotCall(use, S::MsgBox);
}

// Choose and Switch: the count of what follows the first argument (Choose)
// or of all arguments (Switch) is put first.
ParseNode* CountedCall(BuiltInUse& use, Kind first, BuiltInSlot slot, size_t counted) {
  CheckArgumentCount(use, 2, SIZE_MAX);
  std::vector<Kind> kinds(use.arguments.size(), v);
  kinds[0] = first;
  CheckArgumentKinds(use, kinds);
  // Choose(2, "a", "b", "c") has four arguments and counts 3; Switch with two condition and value
  // pairs counts 4. It is computed before the insertion, which would add one.
  const auto count = static_cast<int32_t>(use.arguments.size() - counted);
  use.arguments.insert(use.arguments.begin(), IntegerConstant(use, count));
  return BuildSlotCall(use, slot);
}

ParseNode* Partition(BuiltInUse& use) {
  CheckArguments(use, {n, n, n, n});
  // The first pass insists on numeric arguments; this one then gives the slot the Variants it
  // takes.
  for (ParseNode*& argument : use.arguments) argument = CoerceNode(kTypeVariant, argument, false);
  return BuildSlotCall(use, S::Partition);
}

ParseNode* Randomize(BuiltInUse& use) {
  CheckArgumentCount(use, 0, 1);
  if (use.arguments.empty() || IsMissing(use.arguments[0])) {
    // Without a seed, the Timer built-in's value is used, through a use of its own so the two
    // argument lists stay apart.
    BuiltInUse timer{use.name, 159, false, {}};
    ParseNode* seed = CoerceNode(kTypeDouble, BuildSlotCall(timer, S::Timer), false);
    SupplyArgument(use, 0, seed);
  }
  CheckArguments(use, {d});
  return BuildSlotCall(use, S::Randomize);
}

ParseNode* Space(BuiltInUse& use) {
  CheckArguments(use, {l});
  // Space shares a slot with String, which takes a count and a character. The character is the
  // code of a blank as an Integer Variant, so Space(5) asks for five characters of code 32.
  VARIANT blank{};
  blank.vt = VT_I2;
  blank.iVal = ' ';
  ValueCell cell{};
  cell.variant = blank;
  use.arguments.push_back(NewConstantNode(kTypeVariant, &cell));
  return AsVariantUnlessDollar(use, BuildSlotCall(use, S::Space_));
}

ParseNode* StringOf(BuiltInUse& use) {
  CheckArgumentCount(use, 2, 2);
  ParseNode* count = use.arguments[0];
  // A count that is a String or another non-numeric type is refused here, before the check below
  // could try to convert it to Long. A missing count is left to that check.
  if (!IsMissing(count) && count->type != kTypeVariant && !IsNumericType(count->type))
    RaiseAt(use, count, kNumericExpected);
  CheckArguments(use, {l, v});
  return AsVariantUnlessDollar(use, BuildSlotCall(use, S::Space_));
}

// Spc and Tab exist only as items of a Print list.
ParseNode* PrintItem(BuiltInUse& use, const char* word, uint32_t mark) {
  // The scanner's flag says whether a Print statement is being read. No call is built: the
  // argument itself is returned, marked for the Print list.
  if (!ScannerShared.printStatement) RaiseAt(use, nullptr, kPrintContextOnly, word);
  CheckArguments(use, {i});
  ParseNode* item = TakeOnly(use);
  item->flags |= mark;
  return item;
}

ParseNode* Bound(BuiltInUse& use, int32_t kind) {
  CheckArgumentCount(use, 1, 2);
  ParseNode* reference = use.arguments[0];
  BiSymbol* array = ArrayOfReference(reference);
  if (!array) {
    RaiseAt(use, reference, kArrayNameExpected);
    return nullptr;
  }
  // Without a dimension the first is meant, so UBound(a) is the same as UBound(a, 1).
  SupplyArgument(use, 1, IntegerConstant(use, 1));
  CheckArguments(use, {x, i});
  ParseNode* bound = NewNode(kind, &use.name->position, 1, {use.arguments[1]});
  bound->type = kTypeInteger;
  bound->symbol = array;
  if (array->storageClass == kStorageMember && reference->childCount > 0) {
    // A class member's array is found through its address in "Me".
    bound->attachedList = reference->children[0];
    // Detached before the recursive FreeNode below, which would otherwise free the address that
    // the bound node now owns.
    reference->children[0] = nullptr;
    reference->childCount = 0;
  }
  FreeNode(reference, true);
  use.arguments.clear();
  return bound;
}

// The byte size of a variable of a fixed size, or 0 for any other value.
int32_t FixedSize(const ParseNode* node) {
  const BiSymbol* symbol = node->memberSymbol ? node->memberSymbol : node->symbol;
  // For an array element the symbol describes the whole array, so a String's size must come from
  // the element's type symbol instead of the symbol itself.
  const bool element = symbol && symbol->typeCode == kTypeArray;
  switch (node->type) {
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency: return TypeSize(node->type);
    case kTypeString: return element ? symbol->typeSymbol->size : symbol->size;
    case kTypeUserType: return symbol->typeSymbol ? symbol->typeSymbol->size : 0;
    default: return 0;
  }
}

// True for variables and members of user types, but not for a constant node, even if it carries
// such a symbol.
bool IsVariableReference(const ParseNode* node) {
  const BiSymbol* symbol = node->memberSymbol ? node->memberSymbol : node->symbol;
  return symbol && (symbol->kind == kSymbolVariable || symbol->kind == kSymbolTypeMember) &&
         !IsConstantKind(node->kind);
}

ParseNode* Length(BuiltInUse& use, int32_t family) {
  if (use.arguments.empty()) RaiseAt(use, nullptr, kNotEnoughArguments);
  CheckArgumentCount(use, 1, 1);
  CheckArguments(use, {x});
  ParseNode* operand = TakeOnly(use);
  // Variants and variable-length Strings can change length at run time and need the operator.
  // Everything else has a size known now and becomes a constant.
  if (operand->type == kTypeVariant ||
      (operand->type == kTypeString && !IsFixedLengthReference(operand)))
    return BuildUnaryOperator(family, operand);
  // Must precede FixedSize, which reads through the symbol for String and user-type operands
  // without testing it for null.
  if (!IsVariableReference(operand)) RaiseAt(use, operand, kVariableExpected);
  const int32_t size = FixedSize(operand);
  if (size <= 0) RaiseAt(use, operand, kTypeMismatch);
  ParseNode* constant = LongConstant(use, size);
  FreeNode(operand, true);
  return constant;
}

// TypeName and VarType look at the object itself where a default member
// would stand for it; a property read gives its value, whose type they
// name, as a method's result does.
ParseNode* TypeInspection(BuiltInUse& use) {
  CheckArgumentCount(use, 1, 1);
  // A reference to the list slot, so that the flag set at the end lands on whatever node the
  // reduction or the check left there.
  ParseNode*& argument = use.arguments[0];
  if (!IsMissing(argument) && (argument->flags & kNodeDefaultMemberCall))
    argument = ReduceToObject(argument, nullptr);
  CheckArguments(use, {v});
  argument->flags |= kArgumentReadAsObject;
  return argument;
}

ParseNode* Assert(BuiltInUse& use) {
  CheckArgumentCount(use, 1, SIZE_MAX);
  const size_t conditions = use.arguments.size();
  CheckArgumentKinds(use, std::vector<Kind>(conditions, i));
  // The routine takes the statement's text, the file name, the line and
  // the count of conditions before the conditions.
  const std::vector<ParseNode*> fixed{StringConstant(use, EndStatementEcho()),
                                      StringConstant(use, SourceFileName()),
                                      LongConstant(use, use.name->position.line),
                                      IntegerConstant(use, static_cast<int32_t>(conditions))};
  // Assert a, b reaches the routine as text, file, line, 2, a, b. The conditions are checked
  // earlier, while they are still the only entries in the list.
  use.arguments.insert(use.arguments.begin(), fixed.begin(), fixed.end());
  return BuildSlotCall(use, S::Assert);
}

ParseNode* FinancialCall(BuiltInUse& use, std::vector<Kind> kinds, BuiltInSlot slot) {
  const auto arrayPosition = static_cast<size_t>(FlowArrayArgument(static_cast<int32_t>(slot)));
  CheckArgumentCount(use, kinds.size(), kinds.size());
  // Replaces one argument with two, address and element count, so the written count has to be
  // checked before it.
  BindArrayArgument(use, arrayPosition);
  kinds[arrayPosition] = x;
  // The kind list grows to match: with the array at position 1, {d, x} becomes {d, x, x}. This is
  // why the list is taken by value.
  kinds.insert(kinds.begin() + static_cast<std::ptrdiff_t>(arrayPosition) + 1, x);
  CheckArgumentKinds(use, kinds);
  return BuildSlotCall(use, slot);
}

}  // namespace

// A null result alone does not say that the number is unknown here; the caller must look at
// *handled, which is false for any number without a case.
ParseNode* BindSpecialForm(BuiltInUse& use, bool* handled) {
  *handled = true;
  switch (use.number) {
    case 0: return Unary(use, n, kOpFamilyAbs);
    case 2: return Unary(use, s, kIntrinsicAsc);
    case 8: return CountedCall(use, i, S::Choose, 1);
    case 10: return Conversion(use, kTypeCurrency);
    case 11: return Conversion(use, kTypeDouble);
    case 12: return Conversion(use, kTypeInteger);
    case 13: return Conversion(use, kTypeLong);
    case 14: return Conversion(use, kTypeSingle);
    case 15: return Conversion(use, kTypeString);
    case 16: return Unary(use, v, kIntrinsicCVDate);
    case 18: return Conversion(use, kTypeVariant);
    case 19: return Unary(use, i, use.dollar ? kIntrinsicChrString : kIntrinsicChr);
    case 34: {
      CheckArguments(use, {});
      ParseNode* call = BuildSlotCall(use, use.dollar ? S::Date_ : S::Date);
      call->flags |= kNodeDateAssignment;
      return call;
    }
    case 37: return Dir(use);
    case 40: return Environ(use);
    case 43: CheckArguments(use, {}); return ErrCall(use);
    case 45: return ErrorText(use);
    case 52: return Rounding(use, kOpFamilyFix);
    case 53: return Format(use);
    case 57: return RadixText(use, kHexRadix);
    case 60: return FinancialCall(use, {x, d}, S::IRR);
    case 62: return InStr(use, S::InStr);
    case 63: return InStr(use, S::InStrB);
    case 65: return InputBox(use);
    case 68: return Rounding(use, kOpFamilyInt);
    case 76: return Bound(use, kOpLBound);
    case 85: return Length(use, kIntrinsicLen);
    case 86: return Length(use, kIntrinsicLenB);
    case 95: return FinancialCall(use, {x, d, d}, S::MIRR);
    case 98: return Mid(use, S::MidB_, S::MidB);
    case 99: return Mid(use, S::Mid_, S::Mid);
    case 106: return MsgBox(use);
    case 108: return FinancialCall(use, {d, x}, S::NPV);
    case 112: return RadixText(use, kOctalRadix);
    case 114: return Partition(use);
    case 124: return Randomize(use);
    case 137:
      CheckArguments(use, {i});
      use.arguments.push_back(LongConstant(use, 0));
      return BuildSlotCall(use, S::Seek);
    case 139:
      CheckArgumentCount(use, 1, 2);
      SupplyArgument(use, 1, Int32Constant(use, 0));
      CheckArguments(use, {s, w});
      return BuildSlotCall(use, S::SendKeys);
    case 141: return Unary(use, n, kOpFamilySgn);
    case 144: return Space(use);
    case 145: return PrintItem(use, "Spc()", kNodePrintSpc);
    case 147:
      CheckArgumentCount(use, 2, 3);
      SupplyArgument(use, 2, IntegerConstant(use, GetOptionCompareText() ? 1 : 0));
      CheckArguments(use, {v, v, i});
      return BuildSlotCall(use, S::StrComp);
    case 148: return Str(use);
    case 149: return StringOf(use);
    case 150: return CountedCall(use, v, S::Switch, 0);
    case 151: return PrintItem(use, "Tab()", kNodePrintTab);
    case 157: {
      CheckArguments(use, {});
      ParseNode* call = BuildSlotCall(use, use.dollar ? S::Time_ : S::Time);
      call->flags |= kNodeTimeAssignment;
      return call;
    }
    // TypeName leaves the argument in the list for the slot call, so the returned node is not
    // needed. VarType takes that node out and puts it under an operator.
    case 160: TypeInspection(use); return BuildSlotCall(use, S::TypeName);
    case 163: return Bound(use, kOpUBound);
    case 168: {
      ParseNode* argument = TypeInspection(use);
      use.arguments.clear();
      return BuildUnaryOperator(kIntrinsicVarType, argument);
    }
    case 369: return Assert(use);
    default: *handled = false; return nullptr;
  }
}

}  // namespace pbif_internal
