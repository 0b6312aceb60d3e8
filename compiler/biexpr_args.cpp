#include "compiler/biexpr_args.h"

#include <cstring>

#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/binodekinds.h"
#include "compiler/biparse.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclass.h"
#include "symbols/zwbi_options.h"

// One actual argument against its formal parameter: the type checks and
// conversions, by value or by reference, and the temporaries through which
// a value of another type is passed by reference and written back.

using namespace expr_internal;

namespace {

bool IsVariableLike(const ParseNode* node) {
  return node->kind == kNodeVariableRead || node->kind == kOpFamilyLoadIndirect ||
         node->kind == kOpLoadElement;
}

bool IsDefaultMemberCall(const ParseNode* node) { return node->flags & kNodeDefaultMemberCall; }

// Pairs of formal and actual types passed as they are.
bool PassesAsIs(int32_t formal, int32_t actual) {
  return (formal == kTypeString && actual == kTypeCString) ||
         (formal == kTypeCString && actual == kTypeString) ||
         (formal == kTypeAddress && (actual == kTypeObject || actual == kTypeUserType)) ||
         (formal == kTypeUserType && actual == kTypeAddress);
}

bool ConvertibleScalars(int32_t formal, int32_t actual) {
  return (IsNumericType(actual) && IsNumericType(formal)) ||
         (actual == kTypeVariant && (IsNumericType(formal) || IsStringType(formal))) ||
         ((IsNumericType(actual) || actual == kTypeString) && formal == kTypeVariant);
}

// The type an array's elements are of, through generated aliases.
const BiSymbol* ElementTypeOf(const BiSymbol* array) {
  const BiSymbol* element = array ? array->typeSymbol : nullptr;
  while (element && (element->flags & kFlagAliasType) && element->typeSymbol)
    element = element->typeSymbol;
  return element;
}

// A value coming from a routine outside BASIC, compared structurally.
bool FromForeignRoutine(const ParseNode* argument) {
  return IsCallKind(argument->kind) && argument->symbol && IsForeignCallee(argument->symbol);
}

void CheckSameType(const CallMatch& match, BiSymbol* parameter, ParseNode* argument) {
  BiSymbol* actual = ValueSymbolOf(argument);
  if (argument->type == kTypeUserType) {
    bool structural = match.foreign || FromForeignRoutine(argument);
    if (!actual || !UserTypesCompatible(parameter->typeSymbol, actual->typeSymbol, structural))
      ErrorAtNode(argument, kTypeMismatch);
  } else if (argument->type == kTypeArray) {
    const BiSymbol* formal = ElementTypeOf(parameter);
    const BiSymbol* element = ElementTypeOf(actual);
    bool external = (formal && (formal->flags & kFlagExternal)) ||
                    (element && (element->flags & kFlagExternal));
    if (formal != element && !external) ErrorAtNode(argument, kTypeMismatch);
  }
}

ParseNode* WrapOne(int32_t kind, int32_t type, ParseNode* operand) {
  ParseNode* node = NewNode(kind, nullptr, 1, {operand});
  node->type = type;
  return node;
}

// An argument for an Object parameter: an Object wrapped as a Variant is
// taken back; a default member applied to an object that does not fit the
// parameter is taken back to its object.
ParseNode* ObjectArgument(BiSymbol* parameter, ParseNode* argument) {
  if (argument->kind == kNodeConversion && argument->type == kTypeVariant &&
      argument->children[0]->type == kTypeObject) {
    ParseNode* object = argument->children[0];
    object->flags |= argument->flags & kNodeParenthesised;
    argument->childCount = 0;
    FreeNode(argument, false);
    argument = object;
  }
  BiSymbol* wanted = ClassOfValue(parameter);
  // The object itself is passed when it fits, even where its default
  // member would fit too.
  if (IsDefaultMemberCall(argument) &&
      (argument->type != kTypeObject ||
       !IsClassCompatible(ClassOfValue(ValueSymbolOf(argument)), wanted) ||
       IsClassCompatible(ClassOfValue(ValueSymbolOf(DefaultMemberObject(argument))), wanted)))
    argument = ReduceToObject(argument, nullptr);
  if (argument->type == kTypeObject && wanted && IsClassSymbol(wanted))
    argument = ConvertToBaseClass(argument, wanted, &argument->position);
  return argument;
}

// The type checks of one argument; *temporary receives the type of the
// temporary through which a reference is passed, if any.
ParseNode* MatchType(CallMatch& match, BiSymbol* parameter, int32_t formal, bool byReference,
                     ParseNode* argument, int32_t* temporary) {
  BiSymbol* actualSymbol = ValueSymbolOf(argument);
  if (formal == kTypeObject && argument->kind == kOpGeneralCall && argument->type == kTypeVariant &&
      (argument->flags & kNodeLateBound) && argument->symbol &&
      (argument->symbol->flags & kFlagDeclaredOnly))
    argument->type = kTypeObject;
  if (argument->type == kTypeUserType && formal == kTypeObject && actualSymbol) {
    SettleUserTypeResult(parameter, actualSymbol->typeSymbol);
    formal = parameter->typeCode;
  }
  if (formal == kTypeObject) argument = ObjectArgument(parameter, argument);
  if (formal == kTypeAny) {
    if (!byReference) ErrorAtNode(argument, kTypeMismatch);
    return argument;
  }
  int32_t actual = argument->type;
  if (PassesAsIs(formal, actual)) return argument;
  if (actual == formal) {
    CheckSameType(match, parameter, argument);
    return argument;
  }
  if (ConvertibleScalars(formal, actual)) {
    if (byReference && formal == kTypeVariant) {
      *temporary = kTypeVariant;
      return argument;
    }
    bool parenthesised = argument->flags & kNodeParenthesised;
    if (!byReference || parenthesised || !IsVariableLike(argument))
      return CoerceNode(formal == kTypeCString ? kTypeString : formal, argument, false);
    // A variable of another type is never handed to the callee itself: an
    // external routine gets a converted temporary that is written back,
    // which text can be; a number of another type is refused here.
    if (!match.external || !(IsStringType(formal) && IsStringType(actual)))
      ErrorAtNode(argument, kTypeMismatch);
    *temporary = formal;
    return argument;
  }
  if (actual == kTypeVariant && formal == kTypeObject) {
    argument->flags |= kNodeVariantAsObject;
    return WrapOne(kOpUnwrapObject, kTypeObject, argument);
  }
  if (actual == kTypeObject && formal == kTypeVariant)
    return WrapOne(kOpWrapObject, kTypeVariant, argument);
  if (actual == kTypeObject) return ConvertThroughVariant(argument, formal, nullptr);
  bool throughVariant =
      (parameter->flags & kFlagRegistryProperty) || AllowsThroughVariant(argument);
  if (actual == kTypeString && IsNumericType(formal) && !byReference && throughVariant)
    return ConvertThroughVariant(argument, formal, nullptr);
  ErrorAtNode(argument, kTypeMismatch);
}

// ByVal before an argument for a by-reference or untyped parameter: the
// value itself is the address passed, as wide as a pointer.
ParseNode* AddressByValue(ParseNode* argument) {
  int32_t type = argument->type;
  if (type != kTypeVariant && !IsNumericType(type) && !IsStringType(type))
    ErrorAtNode(argument, kTypeMismatch);
  if (!IsStringType(type) && type != kTypeLong) argument = CoerceNode(kTypeLong, argument, false);
  ParseNode* address = WrapOne(kNodeConversion, kTypeAddress, argument);
  address->flags |= argument->flags & (kNodeParenthesised | kNodeByValArgument);
  return address;
}

ParseNode* DefaultConstant(BiSymbol* parameter, ParseNode* missing, ParseNode* callee,
                           ParseNode* lastArgument) {
  if (!(parameter->flags & kFlagStoredValue)) {
    ParseNode* anchor = missing ? missing : lastArgument ? lastArgument : callee;
    ErrorAtNode(anchor, kArgumentExpected);
  }
  int32_t type = parameter->typeCode == kTypeCString ? kTypeString : parameter->typeCode;
  ValueCell stored;
  std::memcpy(&stored, parameter->kindWords.variable.storedValue, sizeof stored);
  ValueCell copy = CopyConstantValue(stored, type);
  ParseNode* constant = NewConstantNode(type, &copy);
  constant->position = (missing ? missing : callee)->position;
  if (missing) FreeNode(missing, true);
  return constant;
}

}  // namespace

namespace expr_internal {

bool IsForeignCallee(const BiSymbol* callee) {
  return (callee->flags & kFlagExternal) && callee->kind != kSymbolRoutine;
}

ParseNode* MatchArgument(CallMatch& match, BiSymbol* parameter, ParseNode* argument,
                         ParseNode* callee) {
  int32_t formal = parameter->typeCode;
  bool byReference = parameter->flags & kFlagByRef;
  if (formal == (kTypeObject | kTypeByRef)) {
    formal = kTypeObject;
    byReference = true;
  }
  if (argument->kind == kNodeMissingArgument) {
    if (match.foreign) return argument;
    ParseNode* constant = DefaultConstant(parameter, argument, callee, nullptr);
    return byReference ? MakeReferenceNode(constant, nullptr) : constant;
  }
  uint32_t parenthesised = argument->flags & kNodeParenthesised;
  if (formal == kTypeCString && match.objectStyle) match.nulTerminated = true;
  bool byVal = argument->flags & kNodeByValArgument;
  if (byVal && (byReference || formal == kTypeAny)) return AddressByValue(argument);
  if (byVal) {
    if (argument->type < kTypeVariant || argument->type > kTypeCString)
      ErrorAtNode(argument, kNotByValue);
    bool libraryRoutine =
        match.callee->kind == kSymbolRoutine && match.callee->kindWords.routine.libraryName;
    if (GetOptionCompatibility() && libraryRoutine) {
      ErrorPositionNode = argument;
      CompileWarning(kByValNotAllowed);
    }
  }
  int32_t temporary = 0;
  argument = MatchType(match, parameter, formal, byReference, argument, &temporary);
  int32_t wanted = argument->type;
  if (byReference && !byVal) {
    // An untyped parameter gets a fixed-length String's own buffer: the
    // callee may keep its address and write there later, past the life of
    // any temporary.
    const bool ownBuffer = formal == kTypeAny && IsFixedLengthReference(argument);
    if (!ownBuffer &&
        ((argument->type == kTypeString && match.external) || IsFixedLengthReference(argument)))
      temporary = kTypeString;
    argument = MakeReferenceNode(argument, nullptr);
    if (temporary) argument = ConvertByReferenceArgument(temporary, argument, nullptr);
  } else if (formal >= kTypeVariant && formal <= kTypeCurrency) {
    wanted = formal;
  }
  argument = PropagateNumericType(wanted, argument);
  argument->flags |= parenthesised;
  return argument;
}

ParseNode* DefaultArgument(BiSymbol* parameter, ParseNode* callee, ParseNode* lastArgument) {
  ParseNode* constant = DefaultConstant(parameter, nullptr, callee, lastArgument);
  bool byReference =
      (parameter->flags & kFlagByRef) || parameter->typeCode == (kTypeObject | kTypeByRef);
  return byReference ? MakeReferenceNode(constant, nullptr) : constant;
}

ParseNode* LateBoundArgument(CallMatch& match, ParseNode* argument) {
  if (argument->kind == kNodeMissingArgument) return argument;
  if (IsDefaultMemberCall(argument)) return ReduceToObject(argument, nullptr);
  int32_t type = argument->type;
  ParseNode* reference = MakeReferenceNode(argument, nullptr);
  if (IsStringType(type)) {
    match.nulTerminated = true;
    return ConvertByReferenceArgument(kTypeString, reference, nullptr);
  }
  if (type == kTypeArray || type == kTypeUserType || type == kTypeObject) return reference;
  return ConvertByReferenceArgument(kTypeVariant, reference, nullptr);
}

}  // namespace expr_internal

ParseNode* SupplyDefaultArgument(BiSymbol* parameter, ParseNode** chain, ParseNode* missing,
                                 ParseNode* callee) {
  ParseNode* constant;
  if (missing) {
    ChainPlace place = LeaveChain(missing, chain);
    constant = DefaultConstant(parameter, missing, callee, nullptr);
    EnterChain(place, constant);
  } else {
    constant = DefaultConstant(parameter, nullptr, callee, ChainLast(*chain));
    *chain = AppendToChain(*chain, constant);
  }
  return constant;
}

ParseNode* ConvertByReferenceArgument(int32_t type, ParseNode* argument, ParseNode** chain) {
  ChainPlace place = LeaveChain(argument, chain);
  BiSymbol* symbol = ValueSymbolOf(argument);
  int32_t actual = IsFixedLengthReference(argument) ? kTypeFixedString
                   : symbol                         ? symbol->typeCode
                                                    : argument->type;
  bool refersToArray = symbol && symbol->typeCode == kTypeArray;
  if (refersToArray && actual != kTypeFixedString)
    actual = symbol->typeSymbol ? symbol->typeSymbol->typeCode : 0;
  // A fixed-length member of an object is reached through the object's
  // address, and its copy goes back there as a variable's does.
  bool objectMember = actual == kTypeFixedString && argument->kind == kNodeConversion &&
                      argument->type == kTypeAddress;
  bool reference = argument->kind == kNodeVariableAddress || argument->kind == kOpElementAddress ||
                   argument->kind == kNodeConstantBoundsElement || objectMember;
  ParseNode* result;
  if (reference && (!(argument->flags & kNodeParenthesised) || refersToArray)) {
    result = WrapOne(kOpConvertReference, type | kTypeByRef, argument);
    result->sourceType = actual;
    result->symbol = argument->symbol;
    // A member's length is its own, not its record's.
    result->memberSymbol = argument->memberSymbol;
  } else if (argument->kind == kOpMakeTemporary) {
    argument->children[0] = CoerceNode(type, argument->children[0], false);
    result = argument;
  } else if (argument->kind == kNodeConversion && argument->type == kTypeAddress &&
             (type == kTypeUserType || IsStringType(type))) {
    result = WrapOne(kOpFamilyLoadIndirect, type, argument);
  } else {
    result = CoerceNode(type, argument, false);
  }
  EnterChain(place, result);
  return result;
}

ParseNode* ConvertThroughVariant(ParseNode* argument, int32_t type, ParseNode** chain) {
  ChainPlace place = LeaveChain(argument, chain);
  uint32_t parenthesised = argument->flags & kNodeParenthesised;
  ParseNode* result = CoerceNode(kTypeVariant, argument, false);
  if (type != kTypeVariant) result = CoerceNode(type, result, false);
  result = PropagateNumericType(type, result);
  result->flags |= parenthesised;
  EnterChain(place, result);
  return result;
}
