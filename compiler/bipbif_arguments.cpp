/*
 * Checks and converts the arguments of a built-in and packs them into its call node. They stay in
 * source order in the use's vector while CheckArgumentKinds passes each through ConvertArgument;
 * BuildCall then moves them, reversed, into the node and empties the vector. Defaults have to be
 * supplied before the check, which rejects a missing argument. BindArrayArgument replaces an array
 * by two arguments, its address and its element count. Errors go through RaiseAt, which places
 * them at the argument or at the built-in's name.
 */
#include "compiler/bierrpos.h"
#include "compiler/biexpr.h"
#include "compiler/bigen.h"
#include "compiler/binodekinds.h"
#include "compiler/bipbif_internal.h"
#include "foundation/zuerror.h"
#include "symbols/bitypes.h"

// The arguments of built-ins: their kinds and conversions, supplied
// defaults, and the arrays of the financial functions.

namespace pbif_internal {

namespace {

// Recognizes calls by the flag BuildCall puts on the name's routine symbol. A call node that was
// given no symbol does not count.
bool IsBuiltInCall(const ParseNode* node) {
  return node->kind == kOpCallBuiltIn && node->symbol && (node->symbol->flags & kFlagRegistryProperty);
}

bool IsNumericKind(BuiltInArgument kind) {
  switch (kind) {
    case BuiltInArgument::Integer:
    case BuiltInArgument::Int32:
    case BuiltInArgument::Long:
    case BuiltInArgument::Double:
    case BuiltInArgument::Numeric: return true;
    default: return false;
  }
}

// A nested built-in's result passes through Variant where a number and a
// String meet.
ParseNode* PrepareNestedCall(ParseNode* node, BuiltInArgument kind) {
  if (!IsBuiltInCall(node)) return node;
  const bool stringForNumber = node->type == kTypeString && IsNumericKind(kind);
  const bool numberForString = IsNumericType(node->type) && kind == BuiltInArgument::String;
  // A built-in with a String result used where a Long is wanted becomes a Variant here, which
  // ConvertArgument accepts and coerces to Long; any other String expression there raises
  // kNumericExpected.
  return stringForNumber || numberForString ? CoerceNode(kTypeVariant, node, false) : node;
}

ParseNode* ConvertArgument(const BuiltInUse& use, ParseNode* node, BuiltInArgument kind) {
  node = PrepareNestedCall(node, kind);
  const int32_t type = node->type;
  switch (kind) {
    case BuiltInArgument::Variant:
      if (type == kTypeObject) {
        ParseNode* wrapped = NewNode(kOpWrapObject, nullptr, 1, {node});
        wrapped->type = kTypeVariant;
        return wrapped;
      }
      if (type != kTypeVariant && type != kTypeString && !IsNumericType(type))
        RaiseAt(use, node, kTypeMismatch);
      return CoerceNode(kTypeVariant, node, false);
    case BuiltInArgument::String:
      if (type != kTypeString && type != kTypeVariant) RaiseAt(use, node, kStringExpected);
      return node;
    case BuiltInArgument::Any: return node;
    default:
      if (type != kTypeVariant && !IsNumericType(type)) RaiseAt(use, node, kNumericExpected);
      if (kind == BuiltInArgument::Numeric) return node;
      // The values of Integer, Int32, Long and Double in BuiltInArgument double as type codes:
      // Long passes 6 to CoerceNode. Renumbering the enum would silently change the conversion.
      return CoerceNode(static_cast<int32_t>(kind), node, false);
  }
}

}  // namespace

// CheckArgumentKinds indexes the vector right after raising, so it depends on a compile error
// ending the compile.
void RaiseAt(const BuiltInUse& use, ParseNode* node, int32_t number) {
  ErrorPositionToken = use.name;
  ErrorPositionNode = node;
  CompileError(number);
}

void RaiseAt(const BuiltInUse& use, ParseNode* node, int32_t number, const char* text) {
  ErrorPositionToken = use.name;
  ErrorPositionNode = node;
  CompileError(number, text);
}

bool IsNumericType(int32_t type) { return type >= 2 && type <= 11; }

bool IsMissing(const ParseNode* node) { return node && node->kind == kNodeMissingArgument; }

// Arguments are checked from left to right and surplus ones last, so a wrong type in the first is
// reported before a third argument too many. With no kinds, the first argument written is already
// the surplus one.
void CheckArgumentKinds(BuiltInUse& use, const std::vector<BuiltInArgument>& kinds) {
  std::vector<ParseNode*>& arguments = use.arguments;
  if (!kinds.empty() && arguments.empty()) RaiseAt(use, nullptr, kArgumentExpected);
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i >= arguments.size()) RaiseAt(use, nullptr, kNotEnoughArguments);
    if (IsMissing(arguments[i])) RaiseAt(use, arguments[i], kExpressionExpected);
    arguments[i] = ConvertArgument(use, arguments[i], kinds[i]);
  }
  if (arguments.size() > kinds.size()) RaiseAt(use, arguments[kinds.size()], kTooManyArguments);
}

void CheckArguments(BuiltInUse& use, std::initializer_list<BuiltInArgument> kinds) {
  CheckArgumentKinds(use, std::vector<BuiltInArgument>(kinds));
}

// Only counts, so a blank argument passes as present. With most at 3, a fourth argument is
// reported at arguments[3].
void CheckArgumentCount(const BuiltInUse& use, size_t least, size_t most) {
  const size_t count = use.arguments.size();
  if (count > most) RaiseAt(use, use.arguments[most], kTooManyArguments);
  if (count < least) RaiseAt(use, nullptr, count == 0 ? kArgumentExpected : kNotEnoughArguments);
}

// Takes over the value: it is stored or freed, so the caller must not use it again. With one
// argument present, position 1 appends, position 0 replaces only a blank, and position 2 frees the
// value and leaves no gap.
void SupplyArgument(BuiltInUse& use, size_t position, ParseNode* value) {
  std::vector<ParseNode*>& arguments = use.arguments;
  if (position == arguments.size()) {
    arguments.push_back(value);
  } else if (position < arguments.size() && IsMissing(arguments[position])) {
    FreeNode(arguments[position], true);
    arguments[position] = value;
  } else {
    FreeNode(value, true);
  }
}

ParseNode* IntegerConstant(const BuiltInUse& use, int32_t value) {
  return NewIntegerConstant(static_cast<int16_t>(value), &use.name->position);
}

ParseNode* Int32Constant(const BuiltInUse& use, int32_t value) {
  return NewInt32Constant(value, &use.name->position);
}

ParseNode* LongConstant(const BuiltInUse& use, int32_t value) {
  return NewLongConstant(value, &use.name->position);
}

ParseNode* StringConstant(const BuiltInUse& use, const char* text) {
  ParseNode* node = NewStringConstant(text);
  node->position = use.name->position;
  return node;
}

ParseNode* BuildCall(BuiltInUse& use, BuiltInSlot slot, int32_t type) {
  const BuiltInSlotInfo* info = BuiltInSlotLookup(static_cast<int32_t>(slot));
  std::vector<ParseNode*>& arguments = use.arguments;
  // A String argument of a routine that takes a String is passed as one.
  for (size_t i = 0; info && i < arguments.size() && i < info->argumentCount; ++i) {
    if (info->arguments[i] == BuiltInValue::String && arguments[i]->type == kTypeVariant)
      arguments[i] = CoerceNode(kTypeString, arguments[i], false);
  }
  const auto count = static_cast<uint32_t>(arguments.size());
  ParseNode* call = NewNode(kOpCallBuiltIn, &use.name->position, count);
  // Arguments a, b, c become children c, b, a. The vector is then cleared because the node holds
  // them now, so one use can build only one call.
  for (uint32_t i = 0; i < count; ++i) call->children[i] = arguments[count - 1 - i];
  arguments.clear();
  call->type = type;
  SetCallBuiltIn(call, static_cast<int32_t>(slot));
  if (BiSymbol* symbol = use.name->symbol; symbol && symbol->kind == kSymbolRoutine) {
    symbol->flags |= kFlagRegistryProperty;
    call->symbol = symbol;
  }
  return call;
}

// The slot must have a table entry, since the node's type comes from it; a routine without a
// result keeps kTypeNone.
ParseNode* BuildSlotCall(BuiltInUse& use, BuiltInSlot slot) {
  const BuiltInSlotInfo* info = BuiltInSlotLookup(static_cast<int32_t>(slot));
  int32_t type = kTypeNone;
  switch (info->result) {
    case BuiltInValue::Integer: type = kTypeInteger; break;
    case BuiltInValue::Long: type = kTypeLong; break;
    case BuiltInValue::Double: type = kTypeDouble; break;
    case BuiltInValue::String: type = kTypeString; break;
    case BuiltInValue::Variant: type = kTypeVariant; break;
    case BuiltInValue::None: break;
  }
  return BuildCall(use, slot, type);
}

ParseNode* BuildStringOrVariantCall(BuiltInUse& use, BuiltInSlot stringForm,
                                    BuiltInSlot variantForm) {
  return BuildSlotCall(use, use.dollar ? stringForm : variantForm);
}

BiSymbol* ArrayOfReference(const ParseNode* node) {
  if (!node) return nullptr;
  BiSymbol* symbol = node->memberSymbol ? node->memberSymbol : node->symbol;
  // The node itself must have the array type too, so a reference typed as an element gives null
  // although its symbol is the array.
  if (!symbol || symbol->typeCode != kTypeArray || node->type != kTypeArray) return nullptr;
  return symbol->kind == kSymbolVariable || symbol->kind == kSymbolTypeMember ? symbol : nullptr;
}

// Consumes the variable node, which may be reused or freed; callers must continue with the
// returned node.
ParseNode* ArrayAddressNode(ParseNode* variable) {
  BiSymbol* array = ArrayOfReference(variable);
  // A fixed-size array held in place (a Type's or a class's member) is its
  // own storage: it has no descriptor.
  if (array && !HeldByDescriptor(array)) return WholeArrayAddress(variable, true);
  if (array && array->storageClass == kStorageMember && variable->childCount > 0) {
    // A class member keeps its address (through "Me") in front of the node.
    ParseNode* address = variable->children[0];
    // The child is detached before the node changes its kind, so the address hangs only on
    // attachedList.
    variable->childCount = 0;
    variable->children[0] = nullptr;
    variable->attachedList = address;
    variable->kind = kOpArrayValue;
    variable->type = kTypeAddress;
    variable->symbol = array;
    variable->memberSymbol = nullptr;
    return variable;
  }
  ParseNode* node = NewNode(kOpArrayValue, &variable->position, 0);
  node->type = kTypeAddress;
  node->symbol = array;
  FreeNode(variable, true);
  return node;
}

// Accepts only arrays of Double. The arguments (array, guess) become (address, count, guess), so
// later positions move up by one and must be counted anew.
void BindArrayArgument(BuiltInUse& use, size_t position) {
  std::vector<ParseNode*>& arguments = use.arguments;
  if (position >= arguments.size()) return;
  ParseNode* argument = arguments[position];
  BiSymbol* array = ArrayOfReference(argument);
  if (!array || !array->typeSymbol || array->typeSymbol->typeCode != kTypeDouble) {
    RaiseAt(use, argument, kTypeMismatch);
    return;
  }
  ParseNode* count;
  const int32_t elementSize = array->typeSymbol->size;
  if (!HeldByDescriptor(array)) {
    // A fixed array's count is known now: 80 bytes of 8-byte elements give 10. One with a
    // descriptor gets a node that works the count out from the element size.
    count = IntegerConstant(use, array->size / elementSize);
  } else {
    count = NewNode(kOpArrayElementCount, &argument->position, 1,
                    {IntegerConstant(use, elementSize)});
    count->type = kTypeInteger;
    count->symbol = array;
  }
  // Comes after the count is built, because that reads the argument's position and this call may
  // free the argument.
  ParseNode* address = ArrayAddressNode(argument);
  // The descriptor of a class member is reached through its object, so the count node needs that
  // address as well. It gets a copy, as the two trees must not share nodes; a constant count has
  // no children and needs none.
  if (array->storageClass == kStorageMember && address->attachedList && count->childCount > 0)
    count->attachedList = CopyTree(address->attachedList, true);
  arguments[position] = address;
  arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(position) + 1, count);
}

}  // namespace pbif_internal
