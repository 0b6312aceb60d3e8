#pragma once
#include <cstdint>

#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "foundation/zuengine.h"
#include "symbols/bisym.h"

// The statement builders: the statement list of the procedure being
// compiled and its statement-boundary nodes, labels and jumps, the open
// control blocks (If, Do, While, Select, For), procedure bodies and the
// generated procedures, the object and array statements, and the file I/O
// and graphics statements. The parser's actions call them in source order;
// the expression and declaration builders and the embedded-SQL translator
// append through the list operations.
//
// Conventions (those of the expression builders):
// - Nodes passed in are consumed; tokens passed in stay the caller's.
// - A chain is linked through `next` in source order, its first node's
//   `previousStatement` pointing at its last; it is passed as its first
//   node, or NULL.
// - Every message is a compile error at the node or token named as error
//   position, and abandons the compile.

// ---- Statement lists ---------------------------------------------------
// While the parse context's moduleCode flag is set, statements outside any
// procedure are accepted (debugger statements, initializers): a
// module-level block is opened for them on demand.

// Appends a node or chain to the current procedure's statement list; NULL
// is ignored.
void AppendStatement(ParseNode* chain);
// A statement-boundary node (kind 0) at the node's or token's position,
// recorded as the block's last; the caller appends it before the
// statement's own nodes. -167 outside a procedure unless module-level
// statements are allowed.
ParseNode* NewStatementNode(ParseNode* node);
ParseNode* NewStatementNodeAtToken(TokenRecord* token);
// Wraps the expression into an expression statement (81) and appends it.
void AppendExpressionStatement(ParseNode* expression);
// Frees every open block and forgets the current procedure block (end or
// abandonment of a compile).
void ResetStatementBlocks();
// A label node (1) with the procedure's next label number.
ParseNode* NewLabelNode();

// ---- Labels and jumps --------------------------------------------------
// A source label at the start of a line; returns its label node.
ParseNode* DefineLabel(TokenRecord* label);
// GoTo (857) or GoSub (16) to the label; without a GoTo/GoSub keyword a
// target (16) of On ... GoTo/GoSub, On Error GoTo or Resume.
ParseNode* NewLabelJump(TokenRecord* keyword, TokenRecord* label);
// *If ... Then 100* and *Else 100*: a jump to the line-number label.
ParseNode* NewLineNumberJump(TokenRecord* number);
// On selector GoTo/GoSub targets (the targets' chain is attached).
ParseNode* BuildOnGoTo(ParseNode* selector, TokenRecord* keyword, ParseNode* targets);
ParseNode* NewReturnNode();
// On Error GoTo label / GoTo 0 (label token "0") / Resume Next (NULL).
ParseNode* BuildOnError(TokenRecord* label);
// Resume (NULL), Resume 0, Resume Next, Resume label.
ParseNode* BuildResume(TokenRecord* label);
ParseNode* BuildErrorStatement(ParseNode* number);
ParseNode* BuildEndStatement(TokenRecord* keyword, ParseNode* exitValue);
ParseNode* NewStopNode(TokenRecord* keyword);

// ---- Control blocks ----------------------------------------------------
ParseNode* BeginIfBlock(ParseNode* test);
ParseNode* BuildElseIf(ParseNode* test);
ParseNode* BuildElse();
ParseNode* EndIfBlock();
// An Until test carries kNodeUntilTest.
ParseNode* BeginDoBlock(TokenRecord* keyword, ParseNode* test);
ParseNode* EndDoBlock(TokenRecord* keyword, ParseNode* test, bool isWend);
ParseNode* BeginWhileBlock(TokenRecord* keyword, ParseNode* test);
ParseNode* EndWhileBlock(TokenRecord* keyword);
ParseNode* BuildExitDo();
// Appends the operand's temporary assignment itself.
void BeginSelectBlock(ParseNode* operand);
// A deep copy of the innermost Select's operand for one Case item.
ParseNode* CopySelectExpression();
// items: the Case items' comparisons in source order (NULL for Case Else).
// The Case's boundary node must already be in the list: the jump that ends
// the previous Case's body goes in front of it.
ParseNode* BuildCaseTest(ParseNode* items, bool isCaseElse);
ParseNode* EndSelectBlock();

// ---- Object and array statements --------------------------------------
// *Set target = source* (source NULL: Nothing); returns the statement.
ParseNode* BuildSetStatement(ParseNode* target, ParseNode* source);
// The object-valued source checked against the wanted type (17 Object,
// 1 Variant, or a class's code) and normalised; NULL gives Nothing.
ParseNode* CheckObjectSource(int32_t wantedType, ParseNode* source);
// *New Class [(arguments)]*; NULL while a pre-scanned declaration is read.
ParseNode* BuildNewObject(TokenRecord* classToken, ParseNode* arguments);
ParseNode* BuildLoadUnload(TokenRecord* keyword, ParseNode* object);
ParseNode* BuildLSetRSet(TokenRecord* keyword, ParseNode* target, ParseNode* source);
// ReDim of one array; useDeclaredBounds takes the declared bounds as
// constants.
ParseNode* BuildReDim(bool preserve, ParseNode* array, bool useDeclaredBounds);
// Appends one ReDim per array reference of the chain.
void BuildReDimList(bool preserve, ParseNode* arrays);
// Appends one Erase per array reference of the chain.
void BuildErase(TokenRecord* keyword, ParseNode* arrays);
// *On Event e From obj[(index)] Call handler* and *... Remove* (handler
// NULL); the names are identifier tokens.
ParseNode* BuildOnEvent(TokenRecord* event, TokenRecord* object, ParseNode* index,
                        TokenRecord* handler);

// ---- Procedure bodies --------------------------------------------------
// Opens the body of the procedure; returns the head node (with the
// constructor prologue chained after it), which the caller appends.
ParseNode* BeginProcedure(BiSymbol* procedure, const BiSourcePosition& position);
// The base-class part of a constructor's prologue, chained after head.
void BuildBaseInitializers(BiSymbol* procedure, BiSymbol* me, const BiSourcePosition& position,
                           ParseNode* head);
// *Class(arguments)* as a base-class initializer: the constructor call.
ParseNode* BuildClassInitializerCall(TokenRecord* classToken, ParseNode* arguments);
// End Sub / Function / Property: generates the procedure's code.
void EndProcedure(TokenRecord* endToken, const BiSourcePosition& endPosition);
// Exit Sub / Function / Property.
ParseNode* BuildExitProcedure(TokenRecord* keyword);
// An initial-value expression compiled into a generated procedure.
BiSymbol* CompileInitializer(ParseNode* expression);
// The debugger's statement or expression from the statements appended so
// far. *resultType holds the type the compile entry expects (0 for none)
// and receives the type of the compiled result (0 for none).
BiSymbol* CompileStatementExpression(TokenRecord* marker, int32_t* resultType);

// ---- For loops ---------------------------------------------------------
// Returns the chain to append (entry test and loop top).
ParseNode* BuildForStatement(ParseNode* counter, ParseNode* start, ParseNode* end,
                             ParseNode* step);
// Appends its nodes itself; variables: the Next list's references or NULL.
void BuildNext(TokenRecord* keyword, ParseNode* variables);
ParseNode* BuildExitFor();
ParseNode* ForBoundToVariant(ParseNode* bound);

// ---- File I/O ----------------------------------------------------------
// Open mode, access and lock codes as the parser gives them.
inline constexpr int32_t kOpenInput = 1;
inline constexpr int32_t kOpenOutput = 2;
inline constexpr int32_t kOpenRandom = 4;
inline constexpr int32_t kOpenAppend = 8;
inline constexpr int32_t kOpenBinary = 32;
inline constexpr int32_t kAccessNone = 0;
inline constexpr int32_t kAccessRead = 1;
inline constexpr int32_t kAccessWrite = 2;
inline constexpr int32_t kAccessReadWrite = 3;

ParseNode* BuildOpen(TokenRecord* keyword, ParseNode* fileName, int32_t mode, int32_t access,
                     int32_t lock, ParseNode* fileNumber, ParseNode* recordLength);
ParseNode* BuildClose(TokenRecord* keyword, ParseNode* fileNumbers);
ParseNode* BuildName(TokenRecord* keyword, ParseNode* oldName, ParseNode* newName);
ParseNode* BuildGetPut(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* recordNumber,
                       ParseNode* variable);
ParseNode* BuildSeek(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* position);
ParseNode* BuildWidth(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* width);
// Without a range first and last are NULL; a single record is first; a
// range *[a] To b* sets isRange, first being NULL or a missing argument
// (917) when a is not written.
ParseNode* BuildLockUnlock(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* first,
                           ParseNode* last, bool isRange);
// Input # (keyword Input) and Line Input # (keyword LINE-INPUT); variables
// is a chain of references.
ParseNode* BuildInput(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* variables);
// [object.]Print (toFile clear), Print # and Write # (toFile set; the
// keyword tells them apart). Print items are a chain of expressions and
// separators, a separator being a missing-argument node (917) with
// kNodePrintComma or kNodePrintSemicolon.
ParseNode* BuildPrint(ParseNode* object, TokenRecord* keyword, bool toFile, ParseNode* fileNumber,
                      ParseNode* items);

// ---- Graphics methods --------------------------------------------------
// The object is the reference before the dot, or the implicit object. A
// point written with Step is relative (step set). A missing argument is
// NULL or a missing-argument node (917).

// options: color, start, end, aspect in order (a chain, or NULL).
ParseNode* BuildCircle(ParseNode* object, TokenRecord* keyword, bool step, ParseNode* x,
                       ParseNode* y, ParseNode* radius, ParseNode* options);
ParseNode* BuildPSet(ParseNode* object, TokenRecord* keyword, bool step, ParseNode* x,
                     ParseNode* y, ParseNode* color);
// x1 and y1 NULL without a first point; box 0 none, 1 B, 2 BF.
ParseNode* BuildLine(ParseNode* object, TokenRecord* keyword, bool step1, ParseNode* x1,
                     ParseNode* y1, bool step2, ParseNode* x2, ParseNode* y2, ParseNode* color,
                     int32_t box);
// corners: x1, y1, x2, y2 (a chain), or NULL.
ParseNode* BuildScale(ParseNode* object, TokenRecord* keyword, ParseNode* corners);

// Fills the compiler's statement entries of the engine-services table
// (compileInitializer, appendDeclaredReDim, appendInitialAssignment).
void SetStatementServices(ZuEngineServices& services);
