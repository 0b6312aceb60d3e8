#pragma once
#include <cstdint>

#include "compiler/bitree.h"
#include "symbols/bisym.h"

// What the emitter's files share: writing words into the code buffer,
// labels, the statement-marker flag, the per-node stack estimate, and the
// emitters of each group of node kinds.

// Appends one word; the buffer grows in steps of 256 words.
void EmitWord(int32_t word);
// Appends the bytes in whole words, the last one padded with zero bytes.
void EmitBytes(const void* bytes, uint32_t byteCount);
int32_t CurrentCodeIndex();
// The node whose words are being written (where -122 is reported); returns
// the previous one.
ParseNode* SetCurrentNode(ParseNode* node);
void PatchWord(int32_t index, int32_t word);

// Starts an instruction: the opcode must be one the evaluation loop
// implements (internal error -7 naming it otherwise). Returns its index.
int32_t BeginInstruction(int32_t opcode);
// Checks that the words written since the start decode, by the opcode
// schema, as exactly one instruction (internal error otherwise).
void EndInstruction(int32_t start);

// A jump target: written directly when the label is defined, else as 0
// patched when the definition comes.
void EmitLabelReference(int32_t label);
void DefineLabel(int32_t label);
// Value cells an instruction leaves on the stack beyond its statement (a
// GoSub's return point): the block's depth estimate adds them.
void AddSpanningCells(int32_t cells);

// Code that creates compiler temporaries sets the flag; a statement marker
// (opcode 176) frees them and clears it.
void MarkTemporariesPending();
// Writes a statement marker when temporaries are pending.
void EmitPendingStatementMarker();
void EmitStatementMarker();

// The link word of the last procedure entry marker written, 0 for none.
int32_t LastEntryLinkIndex();
void SetLastEntryLinkIndex(int32_t index);

// [[noreturn]] internal error -1 naming the emitter and the line.
[[noreturn]] void EmitterFault(int32_t line);
// Compile error at the node (abandons the compile).
void EmitterCompileError(ParseNode* node, int32_t number);

// A node's change of the evaluation-stack estimate: the net change never
// goes below 0, and the maximum is taken before each decrease.
struct StackEstimate {
  int32_t net = 0;
  int32_t maximum = 0;

  void Push(int32_t cells);
  void Pop(int32_t cells);
  void Restart();  // records the maximum and starts the net change over
  // Adds the maximum to the accumulator when the net change is not 0,
  // else raises the accumulator to it.
  void Finish(int32_t* depth);
};

// Emitters by group of node kinds; each writes the node's own words (its
// children are already emitted) and records its stack change. False when
// the kind is not of the group.
bool EmitControlNode(ParseNode* node, StackEstimate& stack);
bool EmitConstantNode(ParseNode* node, StackEstimate& stack);
bool EmitVariableNode(ParseNode* node, StackEstimate& stack);
bool EmitArrayNode(ParseNode* node, StackEstimate& stack);
bool EmitCallNode(ParseNode* node, StackEstimate& stack);
bool EmitOperatorNode(ParseNode* node, StackEstimate& stack);

// An inline constant of type t (Integer to String, Variant, Object) from a
// node's value.
void EmitInlineConstant(int32_t type, const ValueCell& value);

// Whether an array access must find the array's address on the stack (a
// class instance member), which its attached expression computes first.
bool AddressesArrayOnStack(const ParseNode* node);

// Whether a store into an array element takes the fast one-subscript form,
// whose value lies on top of the subscript (the general form has it below
// the subscripts, as the value child comes first).
bool StoresValueAboveSubscript(const ParseNode* node);

// Variables: the symbol's object number (0 for none), the type word of a
// node's value (13 becomes 14 for a fixed-length String) and that String's
// byte length.
int32_t ObjectNumberOf(BiSymbol* symbol);
// A frame variable's offset and a module variable's storage number.
int32_t FrameOffsetOf(const BiSymbol* symbol);
int32_t StorageNumberOf(const BiSymbol* symbol);
bool IsFixedLengthString(const ParseNode* node);
int32_t ValueTypeWord(const ParseNode* node);
int32_t FixedLength(const ParseNode* node);
// The symbol whose type a node's value has: its member, else its symbol.
BiSymbol* ValueSymbol(const ParseNode* node);
