#pragma once
#include <cstdint>

#include "compiler/biclassdef.h"
#include "compiler/bicompiler.h"
#include "compiler/bierrpos.h"
#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/bigrammar.h"
#include "compiler/binodekinds.h"
#include "compiler/biparse.h"
#include "compiler/bipbif.h"
#include "compiler/biscan.h"
#include "compiler/bistmt.h"
#include "compiler/bistmt_internal.h"
#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "foundation/zuerror.h"
#include "symbols/opcodes.h"
#include "values/typecodes.h"

// The steps of the parser's actions. Tokens handed to them stay on the
// token ring, which the end of each source line empties; nodes are
// consumed as the builders consume them.

namespace grammar_internal {

using expr_internal::AppendToChain;
using stmt_internal::NewMissingArgument;

// A result clause: the As type token, or the base-class initializer calls
// of a constructor.
struct ResultClause {
  TokenRecord* type;
  ParseNode* initializers;
};

// A point of a drawing statement, with its Step mark.
struct PointSyntax {
  bool step;
  ParseNode* x;
  ParseNode* y;
};

// Two operands and a mark: a Lock range, or the colour and box code of Line.
struct NodePair {
  ParseNode* first;
  ParseNode* second;
  int32_t code;
};

// The keyword of a procedure head (Sub, Function, or the Get, Set or Let
// of a property) and the name.
struct HeadSyntax {
  TokenRecord* kind;
  TokenRecord* name;
};

// ---- Lines and statements (bigrammar_lines.cpp) --------------------------

// Appends a statement-boundary node at the token.
void Boundary(TokenRecord* first);
// Appends a boundary node at the token, then the statement (NULL is
// ignored).
void AppendAt(TokenRecord* first, ParseNode* statement);
// The end of a source line: its tokens are freed.
void EndSourceLine();
// The object-statement context of Set, Load and Unload (its flag, default
// members off, type names as values), and that of the right operand of Is
// (default members off).
void BeginObjectStatement();
void EndObjectStatement();
void BeginIsOperand();
void EndIsOperand();
// The end of a module text: -102 inside a definition; every token freed.
// Nothing when a token was read after the last line (lookahead above 0):
// that is the syntax error the parser reports next.
void FinishModuleText(int lookahead);
// The end of a debugger statement: what it appended becomes the
// statement or expression of the compile entry.
void FinishDebuggerStatement(TokenRecord* marker);
void DebuggerExpression(ParseNode* expression);
void DebuggerCall(ParseNode* reference, ParseNode* arguments);
void CompileEmbeddedSql(TokenRecord* statement, TokenRecord* endOfLine);
// A token list through listNext, the first record holding the last.
TokenRecord* AppendToken(TokenRecord* list, TokenRecord* token);
// Joins two node chains.
ParseNode* JoinChains(ParseNode* first, ParseNode* second);
// After Resume: label mode, unless an Else of a single-line If follows.
void BeginResumeTarget();

// ---- Declarations (bigrammar_decl.cpp) -----------------------------------

HeadSyntax HeadName(TokenRecord* kind, TokenRecord* name);
TokenRecord* PropertyKind(TokenRecord* property, TokenRecord* kind);
// DeclareProcedureHead for a definition or a Declare statement.
TokenRecord* ProcedureHead(TokenRecord* modifiers, HeadSyntax head, bool isDeclare);
void CompleteDeclareStatement(TokenRecord* head, TokenRecord* library, TokenRecord* alias,
                              DeclarationRecord* parameters, ResultClause result);
void DefineProcedure(TokenRecord* modifiers, TokenRecord* head, DeclarationRecord* parameters,
                     ResultClause result);
// The position of the last procedure head, which its End statement passes on.
BiSourcePosition SavedHeadPosition();
DeclarationRecord* Parameter(TokenRecord* byVal, TokenRecord* name, bool isArray,
                             TokenRecord* asClause, ParseNode* defaultValue);
ResultClause ResultType(TokenRecord* type, ParseNode* length);
ParseNode* BaseInitializer(TokenRecord* classToken, ParseNode* arguments);
TokenRecord* AsType(TokenRecord* type, ParseNode* length);
TokenRecord* AsNew(TokenRecord* classToken, ParseNode* arguments);
void EndAsClause();

TokenRecord* DimKeyword(TokenRecord* keyword);
void DimItem(TokenRecord* name, DimensionNode* bounds, TokenRecord* asClause);
void EndDim(TokenRecord* keyword);
void PredeclaredItem(TokenRecord* name, bool isArray, TokenRecord* asClause);
void EndPredeclared();
DimensionNode* OpenBounds(TokenRecord* paren);
void Dimension(ParseNode* lower, ParseNode* upper);

void GlobalConst(TokenRecord* keyword);
void PublicConst(TokenRecord* keyword);
void ConstKeyword(TokenRecord* keyword);
void ConstantItem(TokenRecord* name, ParseNode* value);
void EndConst(TokenRecord* prefix);

uint32_t LetterRange(TokenRecord* first, TokenRecord* last);
void EndDefType(uint32_t letterMask);
void OptionExplicit();
void OptionCompare(TokenRecord* compare, TokenRecord* text);
void OptionBase(ParseNode* expression);

void TypeKeyword(TokenRecord* keyword);
void TypeMember(TokenRecord* name, DimensionNode* bounds, TokenRecord* asClause);
void DefineType(TokenRecord* access, TokenRecord* name, DeclarationRecord* members);

// ---- Statements (bigrammar_stmt.cpp) -------------------------------------

void CallWithoutCall(ParseNode* reference, ParseNode* arguments);
void BuiltInStatement(TokenRecord* first, TokenRecord* name, ParseNode* arguments);
void BuiltInFunctionStatement(TokenRecord* name, ParseNode* arguments);
ParseNode* NewObject(TokenRecord* classToken, ParseNode* arguments);
// Returns the reference, which the ReDim statement's chain takes.
ParseNode* ReDimItem(ParseNode* reference, DimensionNode* bounds, TokenRecord* asClause);
void EndReDim(TokenRecord* keyword, TokenRecord* preserve, ParseNode* arrays);
void OnEvent(TokenRecord* onEvent, TokenRecord* event, TokenRecord* from, TokenRecord* object,
             ParseNode* index, TokenRecord* handler);
// The handler of an On Event action (NULL for Remove).
TokenRecord* EventHandler(TokenRecord* verb, TokenRecord* handler);
void EndStatement(TokenRecord* end, TokenRecord* target);
void ExitStatement(TokenRecord* exit, TokenRecord* target);
ParseNode* UntilTest(ParseNode* condition);
void CaseStatement(TokenRecord* keyword, ParseNode* items);
ParseNode* CaseValue(ParseNode* value);
ParseNode* CaseRange(ParseNode* lower, ParseNode* upper);
ParseNode* CaseIs(int32_t family, ParseNode* value);
void OnGoTo(TokenRecord* on, ParseNode* selector, TokenRecord* keyword, ParseNode* targets);
void OnError(TokenRecord* on, TokenRecord* label);

void FileSystemStatement(TokenRecord* keyword, ParseNode* argument);
ParseNode* RecordLength(TokenRecord* name, ParseNode* length);
ParseNode* PrintSeparator(TokenRecord* separator, uint32_t flag);
void PrintStatement(ParseNode* object, TokenRecord* keyword, ParseNode* items);
ParseNode* ImplicitObject(TokenRecord* position);
ParseNode* OrMissing(ParseNode* value, TokenRecord* comma);
ParseNode* CircleOption(ParseNode* options, TokenRecord* comma, ParseNode* value);
NodePair LineOptions(TokenRecord* comma, ParseNode* color, TokenRecord* box, TokenRecord* fill);
void Circle(ParseNode* object, TokenRecord* keyword, PointSyntax center, ParseNode* radius,
            ParseNode* options);
void PSet(ParseNode* object, TokenRecord* keyword, PointSyntax point, ParseNode* color);
void Line(ParseNode* object, TokenRecord* keyword, PointSyntax start, PointSyntax end,
          NodePair options);
ParseNode* Corners(ParseNode* x1, ParseNode* y1, ParseNode* x2, ParseNode* y2);
void Scale(ParseNode* object, TokenRecord* keyword, ParseNode* corners);
[[noreturn]] void RefuseScaleValues(TokenRecord* keyword);

// ---- Expressions (bigrammar_expr.cpp) ------------------------------------

ParseNode* Parenthesised(ParseNode* expression);
ParseNode* NothingValue(TokenRecord* nothing);
ParseNode* ValueOfTerm(ParseNode* term);
ParseNode* BuiltInFunction(TokenRecord* name, ParseNode* arguments);
ParseNode* InputArguments(ParseNode* count, ParseNode* fileNumber);
// lookahead: the token read after the reference, or kNoLookahead when
// none was read (then the source is peeked).
inline constexpr int kNoLookahead = -2;
ParseNode* NameReference(TokenRecord* name, ParseNode* arguments, TokenRecord* openParen,
                         int lookahead);
ParseNode* MemberAccess(ParseNode* object, TokenRecord* member, ParseNode* arguments,
                        TokenRecord* openParen, int lookahead);
ParseNode* ByValArgument(TokenRecord* byVal, ParseNode* argument);

}  // namespace grammar_internal
