/*
 * Turns For, Next and Exit For into statement nodes, with one open block per loop carrying the
 * state between them. BuildForStatement checks the counter, appends the code that stores step, end
 * and start, and returns the entry test, or its constant result, chained before the loop top
 * label. BuildNext works outward from the innermost loop, and CloseFor appends the Next node that
 * goes back to that label, followed by the exit label. Exit For and a failed entry test both jump
 * to that exit label.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "compiler/bifold.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "values/binumtext.h"
#include "values/bivariant.h"

// For ... Next loops and Exit For: the bounds held in temporaries, the
// entry test (decided at compile time for constant bounds where it can be),
// and the Next instruction that steps and tests the counter.

using namespace stmt_internal;

namespace {

constexpr int32_t kDecimalFormat = 10;

bool IsNumericOrVariant(int32_t type) { return type == kTypeVariant || IsNumericType(type); }

// A Variant that is not known to be numeric is made numeric once, when it
// is stored.
ParseNode* NumericVariant(ParseNode* value) {
  if (value->type != kTypeVariant || value->kind == kNodeToNumericVariant) return value;
  // VT_I2 to VT_DATE is 2 to 7, the numeric kinds; an Empty, Null or string constant falls outside
  // and gets the conversion node.
  if (value->kind == ConstantKind(kTypeVariant) && value->value.variant.vt >= VT_I2 &&
      value->value.variant.vt <= VT_DATE)
    return value;
  ParseNode* numeric = NewNode(kNodeToNumericVariant, nullptr, 1, {value});
  numeric->type = kTypeVariant;
  return numeric;
}

// The value stored in a new temporary of its type; the temporary.
BiSymbol* StoreInTemporary(ParseNode* value) {
  BiSymbol* temporary = DeclareTemporary(value->type, value->position);
  AppendTemporaryAssignment(temporary, NumericVariant(value));
  return temporary;
}

ParseNode* Read(BiSymbol* variable, const BiSourcePosition& position) {
  return NewVariableNode(variable, &position);
}

// A bound in the counter's type; a Variant counter also takes a String.
ParseNode* CounterBound(ParseNode* bound, int32_t counterType) {
  if (counterType == kTypeVariant && bound->type == kTypeString) bound = ForBoundToVariant(bound);
  if (!IsNumericOrVariant(bound->type)) ErrorAtNode(bound, kTypeMismatch);
  return CoerceNode(counterType, bound, false);
}

bool IsConstant(const ParseNode* node) { return IsConstantKind(node->kind); }

// A constant's value as a number of the counter's type; false for a type
// the compile-time test does not cover.
bool NumberOf(const ParseNode* constant, int32_t type, long double* value) {
  switch (type) {
    case kTypeInteger: *value = constant->value.integer; return true;
    case kTypeLong: *value = constant->value.longValue; return true;
    case kTypeSingle: *value = constant->value.single; return true;
    case kTypeDouble: *value = constant->value.doubleValue; return true;
    case kTypeCurrency: *value = static_cast<long double>(constant->value.currency); return true;
    default: return false;
  }
}

// Whether end - start, computed wide, is a value of the type.
bool DifferenceFits(long double difference, int32_t type) {
  switch (type) {
    case kTypeInteger:
      return difference >= std::numeric_limits<int16_t>::min() &&
             difference <= std::numeric_limits<int16_t>::max();
    case kTypeLong:
      return difference >= std::numeric_limits<int32_t>::min() &&
             difference <= std::numeric_limits<int32_t>::max();
    case kTypeSingle:
      return std::fabs(difference) <= std::numeric_limits<float>::max();
    case kTypeDouble:
      return std::fabs(difference) <= std::numeric_limits<double>::max();
    case kTypeCurrency:
      return difference >= static_cast<long double>(std::numeric_limits<int64_t>::min()) &&
             difference <= static_cast<long double>(std::numeric_limits<int64_t>::max());
    default:
      return false;
  }
}

int32_t Sign(long double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// The entry test of constant bounds, as the run-time test decides it: 1
// entered, 0 skipped, -1 when it cannot be decided at compile time.
int32_t ConstantEntry(const ParseNode* start, const ParseNode* end, const ParseNode* step,
                      int32_t type) {
  long double first, last, increment;
  if (!NumberOf(start, type, &first) || !NumberOf(end, type, &last) ||
      !NumberOf(step, type, &increment))
    return -1;
  const long double difference = last - first;
  // An Integer loop from -20000 to 20000 has a difference of 40000, above 32767, so it is left to
  // the run-time test.
  if (!DifferenceFits(difference, type)) return -1;
  // 1 To 10 Step 1 gives 9 and enters; 10 To 1 Step 1 gives -9 against a positive step and is
  // skipped. Equal bounds enter whatever the step, and a zero step enters in either direction.
  if (difference == 0 || increment == 0 || Sign(increment) == Sign(difference)) return 1;
  return 0;
}

// A step of 1 lets Next use its short form.
bool IsStepOne(const ParseNode* step, int32_t counterType) {
  if (!step) return false;
  if (counterType != kTypeInteger && counterType != kTypeLong && counterType != kTypeVariant)
    return false;
  switch (step->kind) {
    case ConstantKind(kTypeInteger): return step->value.integer == 1;
    case ConstantKind(kTypeLong): return step->value.longValue == 1;
    case ConstantKind(kTypeVariant): {
      const VARIANT& value = step->value.variant;
      return (value.vt == VT_I2 && value.iVal == 1) || (value.vt == VT_I4 && value.lVal == 1);
    }
    default: return false;
  }
}

// The counter needs its address at Next: a field, an instance member, a
// by-reference parameter or anything but a plain variable.
bool CounterByAddress(const ParseNode* counter) {
  const BiSymbol* symbol = counter->symbol;
  return counter->kind != kNodeVariableRead || counter->memberSymbol || !symbol ||
         symbol->kind != kSymbolVariable || symbol->storageClass == kStorageMember ||
         (symbol->flags & kFlagByRef);
}

bool SameCounter(const ParseNode* a, const ParseNode* b) {
  return a->symbol == b->symbol && a->memberSymbol == b->memberSymbol;
}

// Closes the innermost For block with its Next instruction and exit label.
void CloseFor(StatementBlock* block, TokenRecord* keyword) {
  const BiSourcePosition& position = keyword->position;
  ParseNode* counter = block->counterReference;
  const int32_t type = counter->type;
  const bool stepOne = IsStepOne(block->step, type);
  ParseNode* next = NewNode(stepOne ? kNodeNext : kNodeNextStep, &position, 0);
  ParseNode* limit = Read(block->limit, position);
  if (!stepOne) {
    // The implicit step of Integer, Long and Variant loops has no temporary, so such a loop must
    // qualify for the short form.
    if (!block->stepVariable) Fault(__LINE__);
    limit->next = Read(block->stepVariable, position);
  }
  next->attachedList = limit;
  next->type = limit->type;
  // Next goes back to the loop top label, which stands after the entry test, so that test runs
  // once per loop.
  next->value.longValue = LabelNumberOf(block->head);
  if (block->step) FreeNode(block->step, true);
  if (CounterByAddress(counter)) {
    next->childCount = 1;
    next->children[0] = MakeReferenceNode(counter, nullptr);
  } else {
    next->symbol = counter->symbol;
    FreeNode(counter, true);
  }
  // The exit label follows Next, so jumps to it land just past the loop. PopBlock frees the record
  // and so must come after endLabel is read.
  AppendStatement(Chain({next, block->endLabel}));
  PopBlock();
}

// Takes the listed counter of the innermost For out of the list.
ParseNode* TakeCounter(ParseNode** variables, const ParseNode* counter) {
  // link is the pointer that leads to the current node, so unlinking the first one also moves the
  // caller's list head.
  for (ParseNode** link = variables; *link; link = &(*link)->next) {
    ParseNode* variable = *link;
    if (!SameCounter(variable, counter)) continue;
    *link = variable->next;
    variable->next = nullptr;
    return variable;
  }
  return nullptr;
}

// Gives nullptr when another kind of block is innermost, so a Next inside an open If does not
// reach the For around it.
StatementBlock* InnermostFor() {
  StatementBlock* block = Statements().innermost;
  return block && block->kind == BlockKind::For ? block : nullptr;
}

}  // namespace

// A constant text that reads as a number becomes a numeric Variant constant at compile time; any
// other bound is wrapped in a conversion node for run time.
ParseNode* ForBoundToVariant(ParseNode* bound) {
  if (bound->kind == ConstantKind(kTypeString)) {
    const BiString& text = bound->value.string;
    const std::string_view view(text.text ? text.text : "", text.length & 0x7FFFFFFFu);
    double number;
    if (IsNumericText(view) && ParseVariantNumber(view, &number)) {
      ParseNode* constant = ConvertConstant(bound, kTypeVariant);
      if (constant && constant->kind == ConstantKind(kTypeVariant)) {
        StringVariantToNumber(&constant->value.variant);
        return constant;
      }
      if (constant) bound = constant;
    }
  }
  ParseNode* variant = NewNode(kNodeConversion, nullptr, 1, {bound});
  variant->type = kTypeVariant;
  variant->value.longValue = kDecimalFormat;
  return variant;
}

ParseNode* BuildForStatement(ParseNode* counter, ParseNode* start, ParseNode* end,
                             ParseNode* step) {
  const BiSymbol* counterSymbol = expr_internal::ValueSymbolOf(counter);
  if (!IsReferenceKind(counter->kind) || !counterSymbol ||
      (counterSymbol->kind != kSymbolVariable && counterSymbol->kind != kSymbolTypeMember))
    ErrorAtNode(counter, kCounterNotVariable);
  const int32_t type = counter->type;
  if (!IsNumericOrVariant(type)) ErrorAtNode(counter, kCounterNotNumeric);
  const bool implicitStep = !step;
  if (implicitStep) step = NewIntegerConstant(1, &end->position);
  ParseNode* exitLabel = NewLabelNode();
  // Runs before the code of the bounds, so the resume point is the exit label while they are
  // evaluated.
  AppendStatement(NewJump(kOpSetResumePoint, LabelNumberOf(exitLabel), &counter->position));
  start = CounterBound(start, type);
  end = CounterBound(end, type);
  step = CounterBound(step, type);
  const BiSourcePosition stepPosition = step->position;

  StatementBlock* block = PushBlock(BlockKind::For);
  block->head = NewLabelNode();
  block->endLabel = exitLabel;
  block->counterReference = CopyTree(counter, true);
  ParseNode* stepValue = step;
  // An explicit step, or a Single, Double or Currency counter, gets a temporary. A constant step
  // is also kept in the block, where ConstantEntry and IsStepOne can see its value.
  if (!(implicitStep && (type == kTypeInteger || type == kTypeLong || type == kTypeVariant))) {
    if (IsConstant(step)) block->step = CopyTree(step, true);
    BiSymbol* temporary = DeclareTemporary(step->type, stepPosition);
    if (type == kTypeVariant)
      AppendTemporaryAssignment(temporary,
                                CoerceNode(kTypeVariant, NewIntegerConstant(1, &stepPosition), false));
    AppendTemporaryAssignment(temporary, NumericVariant(step));
    block->stepVariable = temporary;
    stepValue = Read(temporary, stepPosition);
  } else {
    // The implicit 1 needs no temporary: Next takes its short form, and the step node itself goes
    // to the entry test.
    block->step = CopyTree(step, true);
  }
  ParseNode* endConstant = IsConstant(end) ? CopyTree(end, true) : nullptr;
  // The end is stored before the counter is assigned, so with i at 5, For i = 1 To i still runs to
  // 5, and changes made in the body do not move the limit.
  block->limit = StoreInTemporary(end);
  ParseNode* startValue = start;
  // A start that is not constant is used twice, in the assignment and in the entry test, so a
  // temporary keeps it from being evaluated twice.
  if (!IsConstant(start)) startValue = Read(StoreInTemporary(start), start->position);

  ParseNode* startCopy = CopyTree(startValue, true);
  AppendStatement(BuildAssignment(counter, startValue));
  const BiSourcePosition& top = block->head->position;
  int32_t entry = -1;
  // The constants have the counter's type by now, which NumberOf relies on to pick the right
  // field; Variant loops are tested at run time.
  if (endConstant && block->step && IsConstant(startCopy) && type != kTypeVariant)
    entry = ConstantEntry(startCopy, endConstant, block->step, type);
  if (endConstant) FreeNode(endConstant, true);
  if (entry >= 0) {
    FreeNode(startCopy, true);
    FreeNode(stepValue, true);
    // No entry test node is made on this path, so the resume point set at the start is put back to
    // 0.
    AppendStatement(NewJump(kOpSetResumePoint, 0, &top));
    ParseNode* skip = entry ? nullptr : NewJump(kOpJump, LabelNumberOf(exitLabel), &top);
    return Chain({skip, block->head});
  }
  ParseNode* test = NewNode(kOpForTest, &stepPosition, 3,
                            {startCopy, Read(block->limit, stepPosition), stepValue});
  test->type = startCopy->type;
  test->value.longValue = LabelNumberOf(exitLabel);
  return Chain({test, block->head});
}

// Without a list one loop is closed. With one, each turn closes the innermost loop and removes its
// counter wherever it stands in the list: with j inside i, Next j, i closes j, then i.
void BuildNext(TokenRecord* keyword, ParseNode* variables) {
  if (!InnermostFor()) ErrorAtToken(keyword, kNextWithoutFor);
  if (!variables) {
    CloseFor(InnermostFor(), keyword);
    return;
  }
  for (StatementBlock* block = InnermostFor(); variables && block; block = InnermostFor()) {
    ParseNode* listed = TakeCounter(&variables, block->counterReference);
    if (!listed) ErrorAtToken(keyword, kForWithoutNext);
    FreeNode(listed, true);
    CloseFor(block, keyword);
  }
  if (variables) ErrorAtToken(keyword, kNextWithoutFor);
}

// FindBlock searches outward, so Exit For works from an If or Do nested in the loop, and it leaves
// only the innermost For.
ParseNode* BuildExitFor() {
  StatementBlock* block = FindBlock(BlockKind::For);
  if (!block) ErrorAtStatement(kExitForOutsideFor);
  return NewJump(kOpJump, LabelNumberOf(block->endLabel), nullptr);
}
