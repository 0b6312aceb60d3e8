/*
 * Writes statement boundaries, labels, jumps, loops, error handling, and the object and array
 * statements. EmitControlNode selects by node kind and returns false for a kind it leaves to
 * others. Jumps refer to labels by number and DefineLabel gives a number its place in the code.
 * The stack estimate restarts at each statement boundary and procedure entry, so the pushes and
 * pops in between only need to balance within one statement. Several kinds that move control
 * elsewhere write the pending statement marker ahead of their own instruction.
 */
#include "compiler/bigen.h"
#include "compiler/bigen_internal.h"
#include "compiler/binodekinds.h"
#include "symbols/biclass.h"

// Statements, jumps, labels, loops and the object and array statements.

namespace {

// The label number shares the node's value with the numeric line label, which sits in the second
// word.
int32_t LabelOf(const ParseNode* node) { return node->value.longValue; }

ParseNode* Attached(const ParseNode* node) {
  if (!node->attachedList) EmitterFault(__LINE__);
  return node->attachedList;
}

BiSymbol* SymbolOf(const ParseNode* node) {
  if (!node->symbol) EmitterFault(__LINE__);
  return node->symbol;
}

// The instructions that use this carry the type of the value they act on, so a missing child is a
// fault.
int32_t FirstChildType(const ParseNode* node) {
  if (node->childCount < 1 || !node->children[0]) EmitterFault(__LINE__);
  return node->children[0]->type;
}

void EmitSimple(int32_t opcode) { EndInstruction(BeginInstruction(opcode)); }

void EmitWithWord(int32_t opcode, int32_t word) {
  int32_t start = BeginInstruction(opcode);
  EmitWord(word);
  EndInstruction(start);
}

void EmitJump(int32_t opcode, int32_t label) {
  int32_t start = BeginInstruction(opcode);
  EmitLabelReference(label);
  EndInstruction(start);
}

void EmitStatementBoundary(ParseNode* node, StackEstimate& stack) {
  const ParseNode* previous = node->previousStatement;
  // The first statement after a procedure entry already got its line record from
  // EmitProcedureEntry; adding one here would record it twice.
  if (!previous || previous->kind != kOpProcedureEntry) AddLineRecord(node);
  stack.Restart();
}

void EmitLabelDefinition(ParseNode* node) {
  DefineLabel(LabelOf(node));
  // Comes after the definition, so a jump to the label also runs the line label instruction. 0
  // means the label has no line number.
  if (int32_t lineLabel = NodeSecondWord(node)) EmitWithWord(kOpLineLabel, lineLabel);
}

// The marker's link word is 0 until the next marker of the block patches
// it with that marker's index.
void EmitProcedureEntry(ParseNode* node, StackEstimate& stack) {
  // Recorded before the marker is written, so the marker's own code belongs to the line of the
  // first statement.
  if (node->next) AddLineRecord(node->next);
  int32_t start = BeginInstruction(kOpProcedureEntry);
  EmitWord(0);
  EmitWord(ObjectNumberOf(node->symbol));
  EndInstruction(start);
  // The link word follows the opcode, at start + 1. A marker at index 40 has its link at 41, and a
  // next marker at 90 writes 90 there. A link index is therefore at least 1, which leaves 0 free
  // to mean that no marker came before.
  if (int32_t previousLink = LastEntryLinkIndex()) PatchWord(previousLink, start);
  SetLastEntryLinkIndex(start + 1);
  stack.Restart();
}

void EmitLabelList(ParseNode* node) {
  int32_t count = 0;
  for (ParseNode* label = node->attachedList; label; label = label->next) ++count;
  int32_t start = BeginInstruction(node->kind);
  EmitWord(count);
  for (ParseNode* label = node->attachedList; label; label = label->next)
    EmitLabelReference(LabelOf(label));
  // On GoSub ends with the same extra kOpGoSub word that a plain GoSub writes after its label; On
  // GoTo has none.
  if (node->kind == kOpOnGoSub) EmitWord(kOpGoSub);
  EndInstruction(start);
}

// On Error and Resume: -2 (Resume Next) and -1 come as an Integer constant.
void EmitErrorTarget(ParseNode* node) {
  ParseNode* target = Attached(node);
  int32_t start = BeginInstruction(node->kind);
  // The constant goes out as a plain number, while any other target is a label whose place must be
  // resolved.
  if (target->kind == kOpConstantInteger)
    EmitWord(target->value.integer);
  else
    EmitLabelReference(LabelOf(target));
  EndInstruction(start);
}

// Next: the loop variable by frame offset, by storage number, or by the
// address its child pushes; then the frame offsets of the limit (and step)
// temporaries and the loop's label.
void EmitNext(ParseNode* node, int32_t indirectBase, int32_t moduleBase, int32_t frameBase) {
  BiSymbol* variable = node->symbol;
  int32_t start;
  if (!variable) {
    // Without a symbol the address is already on the stack, so no operand for the variable is
    // written. In each form the node's type is added to the base to give the opcode.
    start = BeginInstruction(indirectBase + node->type);
  } else if (variable->storageClass == kStorageFrame) {
    start = BeginInstruction(frameBase + node->type);
    EmitWord(FrameOffsetOf(variable));
  } else {
    start = BeginInstruction(moduleBase + node->type);
    EmitWord(StorageNumberOf(variable));
  }
  // The attached list holds the limit first and then, for kNodeNextStep only, the step; both must
  // have symbols with frame offsets.
  ParseNode* limit = Attached(node);
  EmitWord(FrameOffsetOf(SymbolOf(limit)));
  if (node->kind == kNodeNextStep) {
    if (!limit->next) EmitterFault(__LINE__);
    EmitWord(FrameOffsetOf(SymbolOf(limit->next)));
  }
  EmitLabelReference(LabelOf(node));
  EndInstruction(start);
}

// Member access: a form-like class reached through an address names the
// class, so that the instance can be made on first use.
void EmitMemberObject(ParseNode* node) {
  int32_t start = BeginInstruction(kOpMemberObject);
  // All of these must hold. A form-like class reached by anything other than an address gets the
  // single word 0.
  bool formByAddress = node->symbol && FindFormBase(node->symbol) && node->childCount > 0 &&
                       node->children[0] && node->children[0]->type == kTypeAddress;
  if (formByAddress) {
    EmitWord(1);
    EmitWord(ObjectNumberOf(node->symbol));
  } else {
    EmitWord(0);
  }
  EndInstruction(start);
}

void EmitReDim(ParseNode* node, StackEstimate& stack) {
  BiSymbol* array = SymbolOf(node);
  if (!array->typeSymbol || node->childCount < 1) EmitterFault(__LINE__);
  int32_t start = BeginInstruction(kOpReDim);
  EmitWord(ObjectNumberOf(array));
  EmitWord((node->flags & kNodeReDimPreserve) ? 1 : 0);
  EmitWord(array->typeSymbol->size);
  // One child stands apart and the rest come in pairs, one pair per dimension: five children give
  // (5 - 1) / 2 = 2. The pop below still counts all five.
  EmitWord(static_cast<int32_t>((node->childCount - 1) / 2));
  EndInstruction(start);
  stack.Pop(static_cast<int32_t>(node->childCount));
}

void EmitErase(ParseNode* node, StackEstimate& stack) {
  BiSymbol* array = SymbolOf(node);
  int32_t start = BeginInstruction(kOpErase);
  EmitWord(ObjectNumberOf(array));
  EmitWord((array->flags & kFlagDynamicArray) ? 1 : 0);
  EndInstruction(start);
  stack.Pop(static_cast<int32_t>(node->childCount));
}

}  // namespace

bool EmitControlNode(ParseNode* node, StackEstimate& stack) {
  switch (node->kind) {
    case kNodeStatement:
      EmitStatementBoundary(node, stack);
      return true;
    case kNodeLabel:
      EmitLabelDefinition(node);
      return true;
    case kOpProcedureEntry:
      EmitProcedureEntry(node, stack);
      return true;
    case kOpReturn:
    case kOpEnd:
    case kOpStop:
    case kOpIs:
    case kOpUnload:
    case kOpInitControlArray:
      EmitSimple(node->kind);
      // These kinds have no operands and lower the estimate by one. For Is, two objects go and one
      // result stays.
      stack.Pop(1);
      return true;
    case kOpEndExpression: {
      int32_t start = BeginInstruction(kOpEndExpression);
      // The size is read from the symbol, so an expression end without one is a fault.
      EmitWord(SymbolOf(node)->size);
      EmitWord(node->type);
      EndInstruction(start);
      stack.Pop(1);
      return true;
    }
    case kOpMemberObject:
      EmitMemberObject(node);
      return true;
    case kOpNew:
      EmitWithWord(kOpNew, ObjectNumberOf(SymbolOf(node)));
      stack.Push(1);
      return true;
    case kOpLoad:
      EmitWithWord(kOpLoad, ObjectNumberOf(SymbolOf(node)));
      stack.Pop(1);
      return true;
    case kOpReDim:
      EmitReDim(node, stack);
      return true;
    case kOpErase:
      EmitErase(node, stack);
      return true;
    case kOpGoSub: {
      EmitPendingStatementMarker();
      int32_t start = BeginInstruction(kOpGoSub);
      EmitLabelReference(LabelOf(node));
      EmitWord(kOpGoSub);
      EndInstruction(start);
      // Kept apart from the statement's estimate, which the next statement boundary would restart.
      AddSpanningCells(2);
      return true;
    }
    case kOpGoSubReturn:
      EmitPendingStatementMarker();
      EmitSimple(kOpGoSubReturn);
      return true;
    case kOpOnGoSub:
      EmitLabelList(node);
      AddSpanningCells(2);
      stack.Pop(1);
      return true;
    case kOpOnGoTo:
      EmitLabelList(node);
      stack.Pop(1);
      return true;
    case kOpOnError:
    case kOpResume:
      EmitErrorTarget(node);
      return true;
    case kOpError:
      EmitPendingStatementMarker();
      EmitSimple(kOpError);
      stack.Pop(1);
      return true;
    case kOpSetResumePoint:
      // 0 means no label, so it is written as a plain word; a label reference would wait for a
      // label that does not exist.
      if (LabelOf(node) == 0)
        EmitWithWord(kOpSetResumePoint, 0);
      else
        EmitJump(kOpSetResumePoint, LabelOf(node));
      return true;
    case kOpForTest: {
      int32_t start = BeginInstruction(kOpForTest);
      EmitWord(node->type);
      EmitLabelReference(LabelOf(node));
      EndInstruction(start);
      stack.Pop(3);
      return true;
    }
    case kNodeNext:
      EmitNext(node, kOpFamilyNextIndirect, kOpFamilyNextModule, kOpFamilyNextFrame);
      return true;
    case kNodeNextStep:
      EmitNext(node, kOpFamilyNextStepIndirect, kOpFamilyNextStepModule, kOpFamilyNextStepFrame);
      return true;
    case kOpDiscard:
      EmitWithWord(kOpDiscard, FirstChildType(node));
      stack.Pop(1);
      return true;
    case kOpMakeTemporary:
      MarkTemporariesPending();
      EmitWithWord(kOpMakeTemporary, FirstChildType(node));
      return true;
    case kOpStatementEnd:
      // Written unconditionally, unlike the pending form that the jumps use.
      EmitStatementMarker();
      return true;
    case kOpExitJump:
    case kOpJump:
      // Must come before the jump, since code after it is not reached once the jump is taken.
      EmitPendingStatementMarker();
      EmitJump(node->kind, LabelOf(node));
      return true;
    case kOpFamilyJumpIfTrue:
    case kOpFamilyJumpIfFalse:
      EmitPendingStatementMarker();
      // The opcode is the family's base plus the type of the condition, which the jump takes off
      // the stack.
      EmitJump(node->kind + node->type, LabelOf(node));
      stack.Pop(1);
      return true;
    default:
      return false;
  }
}
