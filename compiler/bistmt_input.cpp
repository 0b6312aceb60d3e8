/*
 * Builds the run-time call for Input # and Line Input #. BuildInput checks that every operand can
 * be stored into, starts the list with the file number, and has AddVariable append a group for
 * each variable before NewRoutineCall wraps the list.
 */
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bitypes.h"
#include "symbols/builtin_slots.h"

// Input # and Line Input #: each variable passed by reference after its
// type code (and, where the routine needs it, its size).

using namespace stmt_internal;

namespace {

// Appends the type code, the size where one is passed, and the reference.
void AddVariable(std::vector<ParseNode*>& list, ParseNode* variable, bool lineInput) {
  // Line Input passes a size for every type it accepts; Input passes one only for a fixed-length
  // String.
  const BiSourcePosition& position = variable->position;
  auto code = [&](int32_t type) { list.push_back(NewIntegerConstant(static_cast<int16_t>(type), &position)); };
  auto size = [&](int32_t bytes) { list.push_back(NewInt32Constant(bytes, &position)); };
  switch (variable->type) {
    case kTypeVariant:
      code(kTypeVariant);
      if (lineInput) size(TypeSize(kTypeVariant));
      break;
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
      if (lineInput) ErrorAtNode(variable, kStringOrVariantExpected);
      code(variable->type);
      break;
    case kTypeString:
      if (IsFixedLengthReference(variable)) {
        code(kTypeFixedString);
        size(FixedLengthOfValue(variable));
      } else {
        code(kTypeString);
        // A variable-length String has no fixed size to pass, so 0 fills the place.
        if (lineInput) size(0);
      }
      break;
    default:
      ErrorAtNode(variable, lineInput ? kStringOrVariantExpected : kStringOrNumericExpected);
  }
  list.push_back(MakeReferenceNode(variable, nullptr));
}

}  // namespace

ParseNode* BuildInput(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* variables) {
  const bool lineInput = keyword->code == kTokenLineInput;
  std::vector<ParseNode*> references = TakeChain(variables);
  for (ParseNode* variable : references)
    if (!IsReferenceKind(variable->kind)) ErrorAtNode(variable, kVariableExpected);
  if (lineInput && references.size() > 1) ErrorAtNode(references[1], kTooManyArguments);
  std::vector<ParseNode*> arguments{NumericOperand(fileNumber, kTypeInteger)};
  // Input can take several variables and so passes their count: Input #1, n, s with an Integer and
  // a String gives file number, 2, Integer code, n, String code, s. Line Input takes one and
  // passes no count.
  if (!lineInput)
    arguments.push_back(
        NewIntegerConstant(static_cast<int16_t>(references.size()), &keyword->position));
  for (ParseNode* variable : references) AddVariable(arguments, variable, lineInput);
  const BuiltInSlot slot = lineInput ? BuiltInSlot::LineInput : BuiltInSlot::Input;
  return NewRoutineCall(static_cast<int32_t>(slot), keyword->position, arguments);
}
