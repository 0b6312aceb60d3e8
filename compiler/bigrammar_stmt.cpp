/*
 * Turns the parsed parts of a statement into nodes and appends them to the statement list. Actions
 * for parts, such as a Case item, a ReDim item or a Circle option, run first and return a node or
 * chain, which the action for the whole statement then hands to a Build function. A boundary node
 * made from the statement's first token or node goes ahead of the statement's own nodes. Several
 * actions also clear parse or scanner flags that were set while the statement was being read, so
 * the next statement starts without them.
 */
#include <strings.h>

#include "compiler/bigrammar_actions.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "symbols/bimodulename.h"
#include "symbols/bisym_scope.h"
#include "symbols/builtin_slots.h"

// The statement actions of the grammar: calls, object and array
// statements, control blocks, jumps, file and drawing statements.

namespace grammar_internal {

namespace {

// A token without text gives an empty string, because callers pass the result straight to
// strcasecmp, which must not be given null.
const char* NameOf(const TokenRecord* token) {
  return token->payload.cString ? token->payload.cString : "";
}

int32_t BuiltInNumber(const TokenRecord* name) {
  return static_cast<int32_t>(name->payload.longValue);
}

// The object of a drawing statement without a prefix: the implicit object.
ParseNode* ObjectOrImplicit(ParseNode* object, TokenRecord* keyword) {
  return object ? object : ImplicitObject(keyword);
}

// Default Property shares the token code of Property and differs only by the flag, so End and Exit
// need this test to refuse it.
bool IsDefaultProperty(const TokenRecord* target) {
  return target->code == kTokenProperty && (target->flags & kTokenFlagDefaultProperty);
}

// A copy of the Select operand for one Case item, at the item's place.
ParseNode* SelectCopyAt(const ParseNode* item) {
  ParseNode* copy = CopySelectExpression();
  copy->position = item->position;
  return copy;
}

// Each call takes a fresh copy of the Select operand, so no two comparisons share a node.
ParseNode* CaseComparison(int32_t family, ParseNode* value) {
  ParseNode* copy = SelectCopyAt(value);
  if (copy->type != kTypeVariant) value = WrapVariantCaseOperand(value);
  return BuildCaseComparison(copy, family, value);
}

}  // namespace

// ---- Calls ---------------------------------------------------------------------

void CallWithoutCall(ParseNode* reference, ParseNode* arguments) {
  // An element of a member array keeps its object's field address there,
  // not arguments: the call is refused as any element's is.
  ParseNode* attached = reference->kind == kOpLoadElement ? nullptr : reference->attachedList;
  if (attached) {
    // *f(1), 2*: the parenthesised argument kept on the Sub's node leads
    // the list, in the place of the missing argument the comma implied.
    reference->attachedList = nullptr;
    // For *f(1), 2* the attached list is [1] and arguments is [missing, 2]; dropping the missing
    // node leaves [2], and joining gives [1, 2].
    if (arguments && arguments->kind == kNodeMissingArgument) {
      ParseNode* rest = arguments->next;
      // The head's previousStatement points to the chain's last node, which JoinChains relies on,
      // so the new head must take it over.
      if (rest) rest->previousStatement = arguments->previousStatement;
      arguments->next = nullptr;
      FreeNode(arguments, false);
      arguments = rest;
    }
    arguments = JoinChains(attached, arguments);
  }
  AppendStatement(NewStatementNode(reference));
  BuildCallStatement(reference, arguments);
}

void BuiltInStatement(TokenRecord* first, TokenRecord* name, ParseNode* arguments) {
  Boundary(first);
  // BindBuiltInCall is given the built-in's number in the token's code, as in BuiltInFunction; the
  // payload keeps it too.
  name->code = BuiltInNumber(name);
  ParseNode* node = BindBuiltInCall(name, arguments);
  // Nothing is appended for a null result, but the boundary is already in the list and stays.
  if (!node) return;
  // A call with no result type is a statement by itself; one that yields a value goes in as an
  // expression statement.
  if (node->type == kTypeNone)
    AppendStatement(node);
  else
    AppendExpressionStatement(node);
}

// MsgBox is the one function accepted here with its result unused; the others are reported at
// their name.
void BuiltInFunctionStatement(TokenRecord* name, ParseNode* arguments) {
  Boundary(name);
  if (BuiltInNumber(name) != static_cast<int32_t>(BuiltInSlot::MsgBox))
    ErrorAtToken(name, kReturnValueNotUsed);
  name->code = BuiltInNumber(name);
  AppendExpressionStatement(BindBuiltInCall(name, arguments));
}

// ---- Object and array statements -------------------------------------------

ParseNode* NewObject(TokenRecord* classToken, ParseNode* arguments) {
  ParseNode* creation = BuildNewObject(classToken, arguments);
  EndAsClause();
  return creation;
}

ParseNode* ReDimItem(ParseNode* reference, DimensionNode* bounds, TokenRecord* asClause) {
  DeclarationRecord* record =
      DeclareReDimVariable(reference, bounds, asClause, false, SymbolScopeState().declarationLevel);
  // These bounds now belong to this item's declaration; left pending, they could be picked up by
  // the next one.
  PendingDeclarations.bounds = nullptr;
  ZuFree(record);  // the array is an existing symbol: nothing of it is pending
  return reference;
}

void EndReDim(TokenRecord* keyword, TokenRecord* preserve, ParseNode* arrays) {
  Boundary(keyword);
  BuildReDimList(preserve != nullptr, arrays);
  ParseContext.reDim = false;
}

void OnEvent(TokenRecord* onEvent, TokenRecord* event, TokenRecord* from, TokenRecord* object,
             ParseNode* index, TokenRecord* handler) {
  // From reaches this action as a token known only by its text, so the spelling is checked here,
  // ignoring case.
  if (strcasecmp(NameOf(from), "from") != 0) ErrorAtToken(from, kExpected, "From");
  ParseContext.labelContext = false;
  ParseContext.onEvent = false;
  AppendAt(onEvent, BuildOnEvent(event, object, index, handler));
}

// Gives the handler's token for call and null for remove; call without a handler is an error.
TokenRecord* EventHandler(TokenRecord* verb, TokenRecord* handler) {
  const bool call = strcasecmp(NameOf(verb), "call") == 0;
  const bool remove = strcasecmp(NameOf(verb), "remove") == 0;
  if (!(remove || (call && handler))) ErrorAtToken(verb, kRemoveOrCallExpected);
  return call ? handler : nullptr;
}

// ---- Control statements ----------------------------------------------------

void EndStatement(TokenRecord* end, TokenRecord* target) {
  // End Class gets no boundary node; the other endings get theirs before the block or procedure is
  // closed.
  if (target->code != kTokenClass) Boundary(end);
  switch (target->code) {
    case kTokenSelect: AppendStatement(EndSelectBlock()); return;
    case kTokenIf: AppendStatement(EndIfBlock()); return;
    case kTokenClass: EndClassDefinition(end); return;
    default:
      if (IsDefaultProperty(target)) ErrorAtToken(target, kUnexpected, "Default");
      EndProcedure(target, SavedHeadPosition());
  }
}

void ExitStatement(TokenRecord* exit, TokenRecord* target) {
  switch (target->code) {
    // The Build call is an argument of AppendAt, so it runs before the boundary is appended,
    // unlike in EndStatement.
    case kTokenDo: AppendAt(exit, BuildExitDo()); return;
    case kTokenFor: AppendAt(exit, BuildExitFor()); return;
    default:
      if (IsDefaultProperty(target)) ErrorAtToken(target, kUnexpected, "Default");
      AppendAt(exit, BuildExitProcedure(target));
  }
}

// The condition is only marked, not negated; whoever builds the loop must read the flag.
ParseNode* UntilTest(ParseNode* condition) {
  condition->flags |= kNodeUntilTest;
  return condition;
}

void CaseStatement(TokenRecord* keyword, ParseNode* items) {
  Boundary(keyword);
  if (ParseNode* test = BuildCaseTest(items, false)) AppendStatement(test);
}

ParseNode* CaseValue(ParseNode* value) { return CaseComparison(kOpFamilyEqual, value); }

// *Case 1 To 5* becomes (operand >= 1) And (operand <= 5), so both ends match, and 5 To 1 matches
// no number.
ParseNode* CaseRange(ParseNode* lower, ParseNode* upper) {
  ParseNode* from = CaseComparison(kOpFamilyGreaterEqual, lower);
  ParseNode* to = CaseComparison(kOpFamilyLessEqual, upper);
  return BuildBinaryOperator(from, kOpFamilyAnd, to);
}

ParseNode* CaseIs(int32_t family, ParseNode* value) { return CaseComparison(family, value); }

void OnGoTo(TokenRecord* on, ParseNode* selector, TokenRecord* keyword, ParseNode* targets) {
  AppendAt(on, BuildOnGoTo(selector, keyword, targets));
  // The label context ends only once the jump has been built from its targets.
  ParseContext.labelContext = false;
}

void OnError(TokenRecord* on, TokenRecord* label) {
  AppendAt(on, BuildOnError(label));
  ParseContext.labelContext = false;
}

// ---- File statements -------------------------------------------------------

// The keyword token names the built-in statement.
void FileSystemStatement(TokenRecord* keyword, ParseNode* argument) {
  AppendAt(keyword, BindBuiltInCall(keyword, AppendToChain(nullptr, argument)));
}

// Len is accepted from either of two adjacent built-in slots; the name is only checked, and the
// length passes through unchanged.
ParseNode* RecordLength(TokenRecord* name, ParseNode* length) {
  const int32_t number = BuiltInNumber(name);
  if (number != static_cast<int32_t>(BuiltInSlot::Len) &&
      number != static_cast<int32_t>(BuiltInSlot::Len) + 1)
    ErrorAtToken(name, kLenExpected);
  return length;
}

// A separator travels in the item chain as a missing-argument node whose flag tells which
// separator it was.
ParseNode* PrintSeparator(TokenRecord* separator, uint32_t flag) {
  ParseNode* node = NewMissingArgument(&separator->position);
  node->flags |= flag;
  return node;
}

void PrintStatement(ParseNode* object, TokenRecord* keyword, ParseNode* items) {
  Boundary(keyword);
  AppendStatement(BuildPrint(ObjectOrImplicit(object, keyword), keyword, false, nullptr, items));
  ScannerShared.printStatement = false;
}

// ---- Drawing statements ----------------------------------------------------

ParseNode* ImplicitObject(TokenRecord* position) {
  BiSymbol* me = FindMe();
  // Without a Me the result is null, and ObjectOrImplicit passes that null on to the Build
  // functions.
  return me ? NewVariableNode(me, &position->position) : nullptr;
}

// A placeholder keeps later values in their places: with the colour left out, a start angle is
// still the second Circle option.
ParseNode* OrMissing(ParseNode* value, TokenRecord* comma) {
  return value ? value : NewMissingArgument(&comma->position);
}

ParseNode* CircleOption(ParseNode* options, TokenRecord* comma, ParseNode* value) {
  constexpr uint32_t kCircleOptions = 4;  // colour, start, end, aspect
  // The count is taken before appending, so the fourth option is accepted and a fifth is refused
  // at its comma.
  if (expr_internal::ChainLength(options) >= kCircleOptions)
    ErrorAtToken(comma, kUnexpected, TokenName(comma));
  return AppendToChain(options, OrMissing(value, comma));
}

// The code is 0 for a plain line, 1 for B, and 2 for BF or for B and F written as separate words.
NodePair LineOptions(TokenRecord* comma, ParseNode* color, TokenRecord* box, TokenRecord* fill) {
  NodePair options{OrMissing(color, comma), nullptr, 0};
  if (!box) return options;
  const char* word = NameOf(box);
  const bool isB = strcasecmp(word, "b") == 0;
  const bool isBF = strcasecmp(word, "bf") == 0;
  if (!fill) {
    if (!isB && !isBF) ErrorAtToken(box, kExpected, "B or BF");
    options.code = isB ? 1 : 2;
    return options;
  }
  // BF already includes the fill, so a further word is reported at that word, before the box word
  // is checked.
  if (isBF) ErrorAtToken(fill, kExpected, "end-of-line");
  if (!isB) ErrorAtToken(box, kExpected, "B");
  if (strcasecmp(NameOf(fill), "f") != 0) ErrorAtToken(fill, kExpected, "F or end-of-line");
  options.code = 2;
  return options;
}

void Circle(ParseNode* object, TokenRecord* keyword, PointSyntax center, ParseNode* radius,
            ParseNode* options) {
  Boundary(keyword);
  AppendStatement(BuildCircle(ObjectOrImplicit(object, keyword), keyword, center.step, center.x,
                              center.y, radius, options));
}

void PSet(ParseNode* object, TokenRecord* keyword, PointSyntax point, ParseNode* color) {
  Boundary(keyword);
  AppendStatement(
      BuildPSet(ObjectOrImplicit(object, keyword), keyword, point.step, point.x, point.y, color));
}

void Line(ParseNode* object, TokenRecord* keyword, PointSyntax start, PointSyntax end,
          NodePair options) {
  Boundary(keyword);
  AppendStatement(BuildLine(ObjectOrImplicit(object, keyword), keyword, start.step, start.x,
                            start.y, end.step, end.x, end.y, options.first, options.code));
}

ParseNode* Corners(ParseNode* x1, ParseNode* y1, ParseNode* x2, ParseNode* y2) {
  ParseNode* corners = nullptr;
  // The braced list is walked left to right, so the chain is always x1, y1, x2, y2.
  for (ParseNode* corner : {x1, y1, x2, y2}) corners = AppendToChain(corners, corner);
  return corners;
}

void Scale(ParseNode* object, TokenRecord* keyword, ParseNode* corners) {
  Boundary(keyword);
  AppendStatement(BuildScale(ObjectOrImplicit(object, keyword), keyword, corners));
}

// *Scale a, b, c, d* has no meaning of its own: the corners are written
// as two parenthesised points.
void RefuseScaleValues(TokenRecord* keyword) { ErrorAtToken(keyword, kExpected, "("); }

}  // namespace grammar_internal
