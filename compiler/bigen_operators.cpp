#include "compiler/bigen_internal.h"
#include "compiler/binodekinds.h"

// Operators, comparisons and conversions: typed families whose member is
// chosen by the node's type, or by its first operand's.

namespace {

// Families whose member is the node's own (result) type.
bool IsResultTypedFamily(int32_t kind) {
  switch (kind) {
    case kOpFamilyConcat: case kOpFamilyAdd: case kOpFamilySubtract: case kOpFamilyMultiply:
    case kOpFamilyMod: case kOpFamilyIntDivide: case kOpFamilyDivide: case kOpFamilyPower:
    case kOpFamilyNegate: case kOpFamilyAbs: case kOpFamilyAnd: case kOpFamilyOr:
    case kOpFamilyXor: case kOpFamilyNot: case kOpFamilyEqv: case kOpFamilyImp:
    case kOpFamilyFix: case kOpFamilyInt: case kNodeToNumericVariant: case kNodeToTextVariant:
    case kNodeCheckNull: case kNodeVarType: case kNodeCVDate: case kNodeAsc: case kNodeChr:
    case kOpFamilyLen: case kOpFamilyLenB:
      return true;
    default:
      return false;
  }
}

// Families whose member is the type of the first operand.
bool IsOperandTypedFamily(int32_t kind) {
  switch (kind) {
    case kOpFamilySgn: case kOpFamilyLess: case kOpFamilyLessEqual: case kOpFamilyGreater:
    case kOpFamilyGreaterEqual: case kOpFamilyEqual: case kOpFamilyNotEqual:
      return true;
    default:
      return false;
  }
}

int32_t FirstChildType(const ParseNode* node) {
  if (node->childCount < 1 || !node->children[0]) EmitterFault(__LINE__);
  return node->children[0]->type;
}

void EmitWithWord(int32_t opcode, int32_t word) {
  int32_t start = BeginInstruction(opcode);
  EmitWord(word);
  EndInstruction(start);
}

// An Integer (or address) immediate sign-extended, or a Long.
void EmitImmediate(const ParseNode* node) {
  int32_t immediate = node->type == kTypeLong ? node->value.longValue : node->value.integer;
  EmitWithWord(node->kind + node->type, immediate);
}

// The conversion instruction from the child's type c to the node's type;
// some conversions to an address or a String need none.
void EmitConversion(const ParseNode* node) {
  int32_t c = FirstChildType(node);
  switch (node->type) {
    case kTypeVariant: EndInstruction(BeginInstruction(kOpFamilyToVariantFrom + c)); return;
    case kTypeInteger: EndInstruction(BeginInstruction(kOpFamilyToIntegerFrom + c)); return;
    case kTypeInt32: EndInstruction(BeginInstruction(kOpFamilyToInt32From + c)); return;
    case kTypeLong: EndInstruction(BeginInstruction(kOpFamilyToLongFrom + c)); return;
    case kTypeSingle: EndInstruction(BeginInstruction(kOpFamilyToSingleFrom + c)); return;
    case kTypeDouble: EndInstruction(BeginInstruction(kOpFamilyToDoubleFrom + c)); return;
    case kTypeCurrency: EndInstruction(BeginInstruction(kOpFamilyToCurrencyFrom + c)); return;
    case kTypeAddress:
      if (c == kTypeLong || c == kTypeString || c == kTypeCString || c == kTypeUserType) return;
      if (c == kTypeObject) {
        // An object that no variable holds (a function's result) lives
        // until the statement ends, where its last use goes.
        if (node->children[0]->kind != kNodeVariableRead) MarkTemporariesPending();
        // A field of a record member taken by reference lies further in.
        EmitWithWord(kOpObjectAddress, node->value.longValue + node->memberOffset);
        return;
      }
      if (c < kTypeVariant || c > kTypeCurrency) EmitterFault(__LINE__);
      EndInstruction(BeginInstruction(kOpFamilyToLongFrom + c));
      return;
    case kTypeString:
      if (c == kTypeAddress) return;
      if (c == kTypeCString)
        EndInstruction(BeginInstruction(kOpToStringFromCString));
      else
        EmitWithWord(kOpFamilyToStringFrom + c, node->value.longValue);
      return;
    case kTypeCString: EndInstruction(BeginInstruction(kOpFamilyToCStringFrom + c)); return;
    default: EmitterFault(__LINE__);
  }
}

}  // namespace

bool EmitOperatorNode(ParseNode* node, StackEstimate& stack) {
  int32_t kind = node->kind;
  if (IsResultTypedFamily(kind)) {
    EndInstruction(BeginInstruction(kind + node->type));
    stack.Pop(1);
    return true;
  }
  if (IsOperandTypedFamily(kind)) {
    EndInstruction(BeginInstruction(kind + FirstChildType(node)));
    return true;
  }
  switch (kind) {
    case kOpFamilyAddImmediate:
    case kOpFamilySubtractImmediate:
      EmitImmediate(node);
      return true;
    case kNodeConversion:
      EmitConversion(node);
      return true;
    case kOpWrapObject:
    case kOpUnwrapObject:
      EndInstruction(BeginInstruction(kind));
      return true;
    default:
      return false;
  }
}
