#pragma once
#include <cstdint>

#include "compiler/bitree.h"
#include "foundation/zuengine.h"

// Constant folding. Folding computes with the run-time routines the
// instructions use (checked arithmetic, Currency, the Variant operators),
// so a folded constant is what the instruction would have produced. An
// operation that would raise (overflow, division by zero, a Null where a
// value is needed, an unconvertible value) is left unfolded for run time:
// nothing folding detects is an error. Results that would depend on the
// code page (Asc, Chr, Len of non-ASCII text) are never folded.

// A one-operand node over a constant: that constant changed into the result
// (the operator node is freed), or the node unchanged; NULL for NULL.
ParseNode* FoldUnary(ParseNode* node);
// A two-operand node over two constants: the node itself turned into the
// result constant (both operands freed), or the node unchanged; NULL for
// NULL.
ParseNode* FoldBinary(ParseNode* node);
// Converts a constant node in place to the target type (its kind becomes
// 237 + target). Returns the node unchanged when the value does not
// convert, and NULL when such a conversion is not made at compile time (to
// or from a String other than to Variant, or a Null to a non-Variant).
ParseNode* ConvertConstant(ParseNode* constant, int32_t target);

// The engine service setFoldingFailure: the arithmetic-error hook calls it,
// while compiling, in place of raising; the operation being folded is then
// left unfolded.
void SetFoldingFailure();
// Fills the table's setFoldingFailure entry.
void SetFoldingServices(ZuEngineServices& services);
