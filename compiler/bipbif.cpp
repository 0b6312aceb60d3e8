/*
 * Turns the use of a built-in into a tree node. BindBuiltInCall moves the chained arguments into a
 * BuiltInUse, then offers it to BindPlainForm, a switch on the built-in's number; a number without
 * a case there goes on to BindSpecialForm. A plain form first checks and converts the arguments
 * and then builds the call, which takes the nodes out of the use. On the way textForm and
 * argumentType record whether the entry still has to make the result a Variant or a Single.
 * CheckBuiltInArguments runs the same checks on a bare argument list and chains it again.
 */
#include "compiler/bipbif.h"

#include "compiler/bierrpos.h"
#include "compiler/biexpr.h"
#include "compiler/bipbif_internal.h"
#include "foundation/zuerror.h"
#include "symbols/zwbi_options.h"

// The built-in call binder: the built-ins whose use is a check of their
// arguments and a call of their routine, and the binder's entry.

using namespace pbif_internal;

namespace {

using Kind = BuiltInArgument;
constexpr Kind v = Kind::Variant, i = Kind::Integer, w = Kind::Int32, l = Kind::Long,
               d = Kind::Double, s = Kind::String, n = Kind::Numeric;

// The math functions whose result is Single for a narrow argument under
// Option Compatibility Strict.
bool NarrowsUnderStrict(int32_t number) {
  // These are the numbers BindPlainForm sends through MathCall, the one place that records the
  // argument's type. A function added to only one of the two lists is not narrowed.
  switch (number) {
    case 4: case 21: case 46: case 90: case 143: case 146: case 152: return true;
    default: return false;
  }
}

bool IsNarrow(int32_t type) {
  return type == kTypeInteger || type == kTypeSingle || type == kTypeCurrency;
}

ParseNode* Call(BuiltInUse& use, std::initializer_list<Kind> kinds, BuiltInSlot slot) {
  CheckArguments(use, kinds);
  return BuildSlotCall(use, slot);
}

// A function with an optional last argument.
ParseNode* CallWithDefault(BuiltInUse& use, std::initializer_list<Kind> kinds, ParseNode* value,
                           BuiltInSlot slot) {
  const size_t count = use.arguments.size();
  // For Shell's {s, w} one written argument gives 1 + 1 == 2, so the default is appended as the
  // second. With none, 0 + 1 is not 2, the default is freed and the check reports the absent
  // argument. A last argument left blank counts as omitted too.
  const bool omitted = count + 1 == kinds.size() && (count > 0 || kinds.size() == 1);
  if (omitted || (count == kinds.size() && IsMissing(use.arguments.back())))
    SupplyArgument(use, kinds.size() - 1, value);
  else
    FreeNode(value, true);
  return Call(use, kinds, slot);
}

// A function of a String with "$" and of a Variant without.
ParseNode* TextCall(BuiltInUse& use, BuiltInSlot stringForm, BuiltInSlot variantForm) {
  CheckArguments(use, {use.dollar ? s : v});
  return BuildStringOrVariantCall(use, stringForm, variantForm);
}

// Left, Right and their byte forms: a text and a length.
ParseNode* SideCall(BuiltInUse& use, BuiltInSlot stringForm, BuiltInSlot variantForm) {
  CheckArguments(use, {use.dollar ? s : v, l});
  return BuildStringOrVariantCall(use, stringForm, variantForm);
}

// A math function of one number taken as a Double.
ParseNode* MathCall(BuiltInUse& use, BuiltInSlot slot, int32_t* argumentType) {
  // Numeric does not convert to one number type, so the type recorded next is still the argument's
  // own and not the Double it is about to become.
  CheckArguments(use, {n});
  *argumentType = use.arguments[0]->type;
  use.arguments[0] = CoerceNode(kTypeDouble, use.arguments[0], false);
  return BuildSlotCall(use, slot);
}

// The built-ins bound by a plain check and call; *textForm says the result
// is a String made a Variant when the name was written without "$".
ParseNode* BindPlainForm(BuiltInUse& use, bool* handled, bool* textForm, int32_t* argumentType) {
  *handled = true;
  using S = BuiltInSlot;
  // A case whose slot gives a String for the name without "$" must set *textForm, or the caller
  // leaves the result a String. The default case touches neither the use nor its arguments.
  switch (use.number) {
    case 1: return Call(use, {s}, S::AppActivate);
    case 4: return MathCall(use, S::Atn, argumentType);
    case 5: return Call(use, {}, S::Beep);
    case 17: return Call(use, {l}, S::CVErr);
    case 20: *textForm = true; return Call(use, {}, S::Command_);
    case 21: return MathCall(use, S::Cos, argumentType);
    case 22: *textForm = true; return CallWithDefault(use, {s}, StringConstant(use, ""), S::CurDir_);
    case 26: return Call(use, {d, d, d, d}, S::DDB);
    case 27: return Call(use, {s, l, v}, S::DateAdd);
    case 28: return Call(use, {s, v, v}, S::DateDiff);
    case 29: return Call(use, {s, v}, S::DatePart);
    case 30: return Call(use, {i, i, i}, S::DateSerial);
    case 31: return Call(use, {s}, S::DateValue);
    case 36: return Call(use, {v}, S::Day);
    case 38: return Call(use, {i}, S::Eof);
    case 42: return Call(use, {}, S::Erl);
    case 46: return MathCall(use, S::Exp, argumentType);
    // Call supplies no defaults, so all five arguments have to be written; a blank one is an error
    // in CheckArgumentKinds.
    case 47: return Call(use, {d, d, d, d, w}, S::FV);
    case 48: return Call(use, {i, i}, S::FileAttr);
    case 49: return Call(use, {s, s}, S::FileCopy);
    case 50: return Call(use, {s}, S::FileLen);
    case 51: return Call(use, {s}, S::FileDateTime);
    case 54: return Call(use, {}, S::FreeFile);
    case 56: return Call(use, {s}, S::GetAttr);
    case 58: return Call(use, {v}, S::Hour);
    case 59: return Call(use, {d, d, d, d, d, w}, S::IPmt);
    case 61: return Call(use, {v, v, v}, S::IIf);
    case 66: *textForm = true; return Call(use, {l, i}, S::InputB_);
    case 67: *textForm = true; return Call(use, {l, i}, S::Input_);
    case 69: return Call(use, {v}, S::IsDate);
    case 70: return Call(use, {s}, S::IsDir);
    case 71: return Call(use, {v}, S::IsEmpty);
    case 72: return Call(use, {v}, S::IsError);
    case 73: return Call(use, {v}, S::IsNull);
    case 74: return Call(use, {v}, S::IsNumeric);
    case 78: *textForm = true; return TextCall(use, S::LCase_, S::LCase);
    case 80: *textForm = true; return TextCall(use, S::LTrim_, S::LTrim);
    case 83: *textForm = true; return SideCall(use, S::LeftB_, S::LeftB);
    case 84: *textForm = true; return SideCall(use, S::Left_, S::Left);
    case 87: return Call(use, {i}, S::Loc);
    case 89: return Call(use, {i}, S::Lof);
    case 90: return MathCall(use, S::Log, argumentType);
    case 104: return Call(use, {v}, S::Minute);
    case 105: return Call(use, {v}, S::Month);
    case 109: return Call(use, {d, d, d, d, w}, S::NPer);
    case 111: return Call(use, {}, S::Now);
    case 115: return Call(use, {d, d, d, d, w}, S::Pmt);
    case 116: return Call(use, {d, d, d, d, d, w}, S::PPmt);
    case 117: return Call(use, {d, d, d, d, w}, S::PV);
    case 123: *textForm = true; return TextCall(use, S::RTrim_, S::RTrim);
    case 125: return Call(use, {d, d, d, d, w, d}, S::Rate);
    case 127: return Call(use, {}, S::Reset);
    case 130: *textForm = true; return SideCall(use, S::RightB_, S::RightB);
    case 131: *textForm = true; return SideCall(use, S::Right_, S::Right);
    case 133: {
      ParseNode* one = NewDoubleConstant(1.0, &use.name->position);
      return CallWithDefault(use, {d}, one, S::Rnd);
    }
    case 134: return Call(use, {d, d, d}, S::SLN);
    case 135: return Call(use, {d, d, d, d}, S::SYD);
    case 136: return Call(use, {v}, S::Second);
    case 140: return Call(use, {s, i}, S::SetAttr);
    case 142: return CallWithDefault(use, {s, w}, Int32Constant(use, 2), S::Shell);
    case 143: return MathCall(use, S::Sin, argumentType);
    case 146: return MathCall(use, S::Sqr, argumentType);
    case 152: return MathCall(use, S::Tan, argumentType);
    case 153: return Call(use, {i, i, i}, S::TimeSerial);
    case 154: return Call(use, {s}, S::TimeValue);
    case 159: return Call(use, {}, S::Timer);
    case 162: *textForm = true; return TextCall(use, S::Trim_, S::Trim);
    case 165: *textForm = true; return TextCall(use, S::UCase_, S::UCase);
    case 167: return Call(use, {s}, S::Val);
    case 169: return Call(use, {v}, S::WeekDay);
    case 172: return Call(use, {v}, S::Year);
    case 360: return Call(use, {s}, S::ChDrive);
    case 361: return Call(use, {s}, S::ChDir);
    case 362: return Call(use, {s}, S::MkDir);
    case 363: return Call(use, {s}, S::RmDir);
    case 364: return Call(use, {s}, S::Kill);
    default: *handled = false; return nullptr;
  }
}

}  // namespace

ParseNode* BindBuiltInCall(TokenRecord* name, ParseNode* arguments) {
  if (!name) return nullptr;
  BuiltInUse use{name, name->code, name->declaredType == kTypeString, {}};
  for (ParseNode* argument = arguments; argument; argument = argument->next)
    use.arguments.push_back(argument);
  // The nodes are unlinked only after all are collected, since the walk above follows next. A
  // conversion can put a node under a new parent, where a link to the following argument no longer
  // holds.
  for (ParseNode* argument : use.arguments) {
    argument->next = nullptr;
    argument->previousStatement = nullptr;
    if (GetOptionCompatibility() && (argument->flags & kNodeByValArgument)) {
      ErrorPositionNode = argument;
      CompileWarning(kByValNotAllowed);
    }
  }
  // The warnings above moved the position to an argument; from here on a message without a node of
  // its own belongs to the name.
  ErrorPositionNode = nullptr;
  ErrorPositionToken = name;
  bool handled = false;
  bool textForm = false;
  int32_t argumentType = 0;
  ParseNode* node = BindPlainForm(use, &handled, &textForm, &argumentType);
  // An unhandled number has left the use as it was, so BindSpecialForm starts from the full
  // argument list.
  if (!handled) node = BindSpecialForm(use, &handled);
  if (!handled) {
    RaiseAt(use, nullptr, kInternalError);
    return nullptr;
  }
  if (!node) return nullptr;
  // Command$ keeps the node as built, while plain Command gets it coerced to Variant.
  if (textForm && !use.dollar) node = CoerceNode(kTypeVariant, node, false);
  // For Sin of an Integer the call takes a Double, but argumentType still says Integer, so the
  // result becomes a Single. A Long or Double argument leaves the result alone, and so does the 0
  // that argumentType holds when MathCall was not used.
  if (NarrowsUnderStrict(use.number) && IsNarrow(argumentType) && GetOptionCompatibility())
    node = CoerceNode(kTypeSingle, node, false);
  return node;
}

int32_t CheckBuiltInArguments(ParseNode** arguments, std::initializer_list<BuiltInArgument> kinds) {
  // There is no name token here, so messages go to the one the caller left in ErrorPositionToken.
  BuiltInUse use{ErrorPositionToken, 0, false, {}};
  for (ParseNode* argument = *arguments; argument; argument = argument->next)
    use.arguments.push_back(argument);
  CheckArguments(use, kinds);
  ParseNode* first = nullptr;
  ParseNode** link = &first;
  // The chain is rebuilt from the vector because a conversion can replace any node, the first
  // included. Callers must go on with the updated list pointer and not with a node they kept.
  for (ParseNode* argument : use.arguments) {
    *link = argument;
    argument->next = nullptr;
    link = &argument->next;
  }
  // The head's previousStatement holds the last node of the chain; an empty list has no head and
  // gives null.
  if (first) first->previousStatement = use.arguments.back();
  *arguments = first;
  return 0;
}
