#pragma once
#include <cstdint>
#include <initializer_list>
#include <unordered_set>
#include <vector>

#include "compiler/biexpr_internal.h"
#include "compiler/binodekinds.h"
#include "compiler/bistmt.h"
#include "symbols/bisym.h"

// What the statement builders' files share: the open blocks, the label
// numbers of the procedure being compiled, statement chains, conditional
// jumps and the compiler's temporaries.

namespace stmt_internal {

using expr_internal::IsNumericType;

[[noreturn]] inline void Fault(int32_t line) { InternalError(-1, line, "bistmt"); }
// The message at the current error token (a statement without operands).
[[noreturn]] inline void ErrorAtStatement(int32_t number) {
  ErrorPositionNode = nullptr;
  CompileError(number);
  throw ZuCompileAbandon{1};
}

// A public variable that a later module declares, known so far from its
// pre-declaration alone: it has no storage yet.
inline bool IsForwardPublicVariable(const BiSymbol* symbol) {
  return symbol->kind == kSymbolVariable && symbol->storageClass == kStoragePublic &&
         (symbol->flags & kFlagPublicDeclared) && !symbol->kindWords.variable.storageNumber;
}

enum class BlockKind : int32_t {
  None = 0,
  For = 1,
  While = 2,
  Do = 3,
  Sub = 4,
  Function = 5,
  Property = 6,
  If = 7,
  Select = 8,
  Module = 9,  // module-level statements
};

// One open control block or procedure body; zero-filled when made, freed
// when it closes.
struct StatementBlock {
  ParseNode* head;          // procedure: its head node; For, Do, While: the loop top label
  ParseNode* pendingLabel;  // If: where a false test goes; Select: where the next Case starts
  ParseNode* endLabel;
  ParseNode* step;          // For: the step when it is a constant
  BiSymbol* stepVariable;   // For: the temporary that holds the step, if any
  ParseNode* test;          // Do, While: the test at the top; Select: the operand
  BiSymbol* limit;          // For: the temporary that holds the end value
  ParseNode* statements;    // procedure and module-level blocks: the statement list
  ParseNode* lastBoundary;  // procedure and module-level blocks
  ParseNode* selectTail;    // Select: the list's last node when Select Case was compiled
  StatementBlock* enclosing;
  BlockKind kind;
  bool caseElseSeen;
  ParseNode* counterReference;  // For: a copy of the counter reference
};

struct StatementState {
  StatementBlock* procedure;  // the procedure (or module-level) block being compiled
  StatementBlock* innermost;  // the top of the block stack
  int32_t labelCounter;       // the last label number handed out
  // The source labels numbered in the procedure, in numbering order: the
  // record's codePosition holds the number, savedByte whether the label is
  // defined. A jump to one that stays undefined fails the procedure.
  std::vector<LabelRecord*> numberedLabels;
  std::unordered_set<const LabelRecord*> numbered;  // the same labels, to find one at once
};
StatementState& Statements();

inline bool IsProcedureBlock(const StatementBlock* block) {
  return block->kind == BlockKind::Sub || block->kind == BlockKind::Function ||
         block->kind == BlockKind::Property || block->kind == BlockKind::Module;
}

// A new block of the kind on top of the stack.
StatementBlock* PushBlock(BlockKind kind);
// Takes the innermost block off the stack and frees its record.
void PopBlock();
// The innermost block of the kind, searched outward; NULL when none.
StatementBlock* FindBlock(BlockKind kind);
// The current procedure block, made at module level when module-level
// statements are allowed; -167 at the position otherwise.
StatementBlock* RequireProcedureBlock(ParseNode* node, TokenRecord* token);

// Statement chains: each node's previousStatement is its predecessor, the
// first node's the last. Concatenates the parts (NULL ones skipped, each
// a lone node or a chain).
ParseNode* Chain(std::initializer_list<ParseNode*> parts);
inline ParseNode* ChainLastNode(ParseNode* chain) { return chain ? chain->previousStatement : nullptr; }

// Label numbers and the nodes that use them.
int32_t NewLabelNumber();
int32_t LabelNumberOf(const ParseNode* label);
// A jump (857), GoSub or target (16) or leave (856) to the label number.
ParseNode* NewJump(int32_t kind, int32_t label, const BiSourcePosition* position);
// A jump of the family (858 when true, 865 when false) on the test to the
// label; the test is a checked and converted one.
ParseNode* NewConditionalJump(int32_t family, ParseNode* test, int32_t label,
                              const BiSourcePosition* position);
// A test of an If, ElseIf, Do, Loop or While: -177 unless Variant or
// numeric; converted to Long unless Variant, Integer or Long.
ParseNode* CheckedTest(ParseNode* test);
// The same conversion without the check (Case tests).
ParseNode* TestAsJumpOperand(ParseNode* test);

// The first source label of the procedure that a jump used and no line
// defined (NULL when none).
LabelRecord* FirstUndefinedLabel();

// A new local of the compiler's own (declared like an implicit local) of
// the type; the position is that of the statement that needs it.
BiSymbol* DeclareTemporary(int32_t type, const BiSourcePosition& position);
// Appends the assignment of the value to the temporary (82).
void AppendTemporaryAssignment(BiSymbol* temporary, ParseNode* value);

// The Nothing constant (254), typed Object.
ParseNode* NewNothingNode(const BiSourcePosition* position);

// The end of a procedure's compile: label numbers start again at 1 and no
// label of it is pending any more.
void FinishProcedureCompile();

// A class's constructor, whose body starts with the making of its
// instance; the prologue that does it, chained after the head node.
bool IsClassConstructor(const BiSymbol* procedure);
ParseNode* BuildConstructorPrologue(BiSymbol* procedure, ParseNode* head,
                                    const BiSourcePosition& position);

// A new instance of a registry class: a general call of the class, which
// its class object constructs with the arguments.
ParseNode* NewRegistryObject(BiSymbol* classSymbol, ParseNode* arguments,
                             const BiSourcePosition* position);

// Operands of the file and graphics statements. A numeric operand must be
// Variant or numeric (an Object is read as a Variant first; else -118) and
// is converted to the type; a text operand must be String or Variant (an
// Object read as a Variant; else -121) and is converted to String.
ParseNode* NumericOperand(ParseNode* operand, int32_t type);
ParseNode* TextOperand(ParseNode* operand);
// A variable, field or array element read (182, 269, 305): what a
// statement can store into.
inline bool IsReferenceKind(int32_t kind) {
  return kind == kNodeVariableRead || kind == kOpFamilyLoadIndirect || kind == kOpLoadElement;
}
// The byte length of a fixed-length String value (or element).
int32_t FixedLengthOfValue(const ParseNode* node);
// A missing-argument node (917).
ParseNode* NewMissingArgument(const BiSourcePosition* position);
inline bool IsMissing(const ParseNode* node) { return !node || node->kind == kNodeMissingArgument; }
// A statement call (kind 6, no value) of the run-time routine in the slot,
// the arguments given in the routine's order (the children hold them last
// first).
ParseNode* NewRoutineCall(int32_t slot, const BiSourcePosition& position,
                          const std::vector<ParseNode*>& arguments);
// The nodes of a chain linked through next, each taken out of it.
std::vector<ParseNode*> TakeChain(ParseNode* chain);

// Optimizes and generates the list, then frees it.
CodeBlock* GenerateStatementList(ParseNode* list);
// The current procedure's statement list, taken from its block.
ParseNode* TakeStatementList();

}  // namespace stmt_internal
