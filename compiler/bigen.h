#pragma once
#include <cstdint>

#include "compiler/bitree.h"
#include "symbols/codeblock.h"

// The code generator: turns the optimized statement list of one procedure
// (or of module-level code or a debugger expression) into a CodeBlock. Its
// state (code buffer, line table, labels and pending fix-ups) is
// process-wide and holds one procedure at a time.

// Generates the code of the statements chained through next from first and
// returns the new block (code and line table exactly sized, stack depth at
// least 4). The generator state is empty afterwards.
CodeBlock* GenerateProcedure(ParseNode* first);

// Appends the line record {line, statement index (value), current code
// index, 0} of a statement; when no code was written since the last
// record, that record takes the statement's line and index instead.
void AddLineRecord(const ParseNode* statement);

// Frees the code buffer, line table, label table and pending fix-ups and
// zeroes the generator state; the compile entries call it when a compile is
// abandoned.
void ResetGenerator();

// Appends the code of a statement tree and adds its stack-depth estimate to
// *depth. Failures end the compile: an instruction outside the opcode
// schema is an internal error, sizes beyond 32 bits compile error -122.
void EmitNode(ParseNode* node, int32_t* depth);

// The most values a general call passes: the broker's call plans number
// them in a byte, two numbers reserved. A call of more is refused when it
// is compiled (-111) instead of failing when it runs.
inline constexpr uint32_t kMostGeneralCallValues = 253;

// The run-time routine a call node (kinds 6 and 7) names, kept in its value
// by the built-in binder and the call builder: a built-in slot number, or a
// registry-bound callee's native entry. A call without one names none.
enum class CallRoutineKind : int32_t { None = 0, BuiltIn = 1, NativeEntry = 2 };

struct CallRoutine {
  CallRoutineKind kind;
  int32_t slot;  // BuiltIn
  void* entry;   // NativeEntry
};

CallRoutine GetCallRoutine(const ParseNode* call);
void SetCallBuiltIn(ParseNode* call, int32_t slot);
void SetCallNativeEntry(ParseNode* call, void* entry);

// The second value word of a node: bytes 8 to 11 of its value (a label's
// numeric line label, a String constant's length word).
int32_t NodeSecondWord(const ParseNode* node);
void SetNodeSecondWord(ParseNode* node, int32_t word);
