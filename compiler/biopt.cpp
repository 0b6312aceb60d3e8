#include "compiler/biopt.h"

#include <climits>

#include "compiler/binodekinds.h"
#include "foundation/zuerror.h"
#include "symbols/bisym.h"
#include "symbols/opcodes.h"

namespace {

// Types whose constants can be stored into frame and module variables.
bool HasConstantStore(int32_t type) {
  return OpcodeLookup(static_cast<uint32_t>(kOpFamilySetFrame + type)) &&
         OpcodeLookup(static_cast<uint32_t>(kOpFamilySetModule + type));
}

void DropValue(ParseNode* assignment) {
  ParseNode* value = assignment->children[0];
  assignment->children[0] = nullptr;
  assignment->childCount = 0;
  FreeNode(value, true);
}

// The assignment takes over the constant's value and loses its child.
void StoreConstant(ParseNode* assignment) {
  ParseNode* constant = assignment->children[0];
  assignment->kind = kNodeConstantAssignment;
  assignment->value = constant->value;
  constant->value = ValueCell{};
  DropValue(assignment);
}

// The constant operand of an Integer or Long addition or subtraction.
int32_t StepOf(const ParseNode* constant) {
  switch (constant->type) {
    case kTypeInteger: return constant->value.integer;
    case kTypeLong: return constant->value.longValue;
    default: InternalError(-1, __LINE__, "biopt");
  }
}

bool ReadsTarget(const ParseNode* operand, const ParseNode* assignment) {
  return operand && operand->kind == kNodeVariableRead && operand->symbol == assignment->symbol &&
         !operand->memberSymbol;
}

bool IsIntegerStep(const ParseNode* value) {
  return (value->kind == kOpFamilyAdd || value->kind == kOpFamilySubtract) &&
         (value->type == kTypeInteger || value->type == kTypeLong) && value->childCount == 2 &&
         value->children[0] && value->children[1] && IsConstantKind(value->children[1]->kind);
}

// The constant operand of an Integer or Long addition or subtraction
// becomes the immediate operand of the instruction (an Integer's only when
// it fits 16 bits).
void MakeImmediate(ParseNode* arithmetic) {
  ParseNode* constant = arithmetic->children[1];
  const int32_t step = StepOf(constant);
  const bool integer = arithmetic->type == kTypeInteger;
  if (integer && (step < INT16_MIN || step > INT16_MAX)) return;
  arithmetic->kind = arithmetic->kind == kOpFamilyAdd ? kOpFamilyAddImmediate : kOpFamilySubtractImmediate;
  arithmetic->value = ValueCell{};
  if (integer)
    arithmetic->value.integer = static_cast<int16_t>(step);
  else
    arithmetic->value.longValue = step;
  arithmetic->children[1] = nullptr;
  arithmetic->childCount = 1;
  FreeNode(constant, true);
}

// x = x + 1 and x = x - (-1) increment, x = x - 1 and x = x + (-1)
// decrement; any other step takes an immediate operand as it would
// anywhere else (MakeImmediates).
void RewriteIncrement(ParseNode* assignment, ParseNode* arithmetic) {
  const int32_t step = StepOf(arithmetic->children[1]);
  const bool add = arithmetic->kind == kOpFamilyAdd;
  if ((step == 1 || step == -1) && assignment->type == arithmetic->type &&
      ReadsTarget(arithmetic->children[0], assignment)) {
    assignment->kind = add == (step == 1) ? kNodeIncrement : kNodeDecrement;
    DropValue(assignment);
  }
}

// Every Integer or Long addition or subtraction of a constant in the
// expression takes the constant as its immediate operand, innermost first.
void MakeImmediates(ParseNode* node) {
  if (!node) return;
  for (uint32_t i = 0; i < node->childCount; ++i) MakeImmediates(node->children[i]);
  if (IsIntegerStep(node)) MakeImmediate(node);
}

void OptimizeAssignment(ParseNode* assignment) {
  const BiSymbol* target = assignment->symbol;
  if (!target || (target->flags & kFlagByRef) || assignment->memberSymbol) return;
  ParseNode* value = assignment->childCount == 1 ? assignment->children[0] : nullptr;
  if (!value) return;
  if (IsConstantKind(value->kind)) {
    if (value->kind != kOpConstantUserType && value->type == assignment->type &&
        HasConstantStore(assignment->type))
      StoreConstant(assignment);
    return;
  }
  if (IsIntegerStep(value)) RewriteIncrement(assignment, value);
}

}  // namespace

ParseNode* OptimizeStatements(ParseNode* first) {
  for (ParseNode* statement = first; statement; statement = statement->next) {
    if (statement->kind == kNodeAssignment) OptimizeAssignment(statement);
    MakeImmediates(statement);
  }
  return first;
}
