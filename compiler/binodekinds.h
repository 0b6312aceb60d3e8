#pragma once
#include <cstdint>

#include "compiler/bitree.h"
#include "symbols/opcodes.h"
#include "values/typecodes.h"

// Parse-node kinds that are not the opcode the node is emitted as. Every
// other kind is an opcode or an opcode family base (symbols/opcodes.h): a
// typed node of family kind F is emitted as F + its type code.

inline constexpr int32_t kNodeStatement = 0;  // statement boundary; value: statement index
// Label definition; value: label number, second value word: numeric line
// label (0 for none).
inline constexpr int32_t kNodeLabel = 1;
inline constexpr int32_t kNodeNext = 28;      // Next with step 1
inline constexpr int32_t kNodeNextStep = 50;  // Next with a step
inline constexpr int32_t kNodeAssignment = 82;
static_assert(kNodeConstantAssignment == 137);
inline constexpr int32_t kNodeVariableAddress = 178;
inline constexpr int32_t kNodeVariableRead = 182;
inline constexpr int32_t kNodeConstantBoundsElement = 256;  // element address, constant bounds
inline constexpr int32_t kNodeIncrement = 390;
inline constexpr int32_t kNodeDecrement = 412;
inline constexpr int32_t kNodeConversion = 701;  // to the node's type from its child's
inline constexpr int32_t kNodeArrayByReference = 915;
inline constexpr int32_t kNodeMissingArgument = 917;

// Kinds whose opcode is the kind plus the node's (result) type.
inline constexpr int32_t kNodeToNumericVariant = int32_t{kOpToNumericVariant} - int32_t{kTypeVariant};
inline constexpr int32_t kNodeToTextVariant = int32_t{kOpToTextVariant} - int32_t{kTypeVariant};
inline constexpr int32_t kNodeCheckNull = int32_t{kOpCheckNull} - int32_t{kTypeVariant};
inline constexpr int32_t kNodeVarType = int32_t{kOpVarType} - int32_t{kTypeInteger};
inline constexpr int32_t kNodeCVDate = int32_t{kOpCVDate} - int32_t{kTypeVariant};
inline constexpr int32_t kNodeAsc = int32_t{kOpAsc} - int32_t{kTypeInteger};
inline constexpr int32_t kNodeChr = int32_t{kOpChr} - int32_t{kTypeString};

// A constant of type t is a node of kind 237 + t.
constexpr int32_t ConstantKind(int32_t type) { return kOpFamilyConstant + type; }
constexpr bool IsConstantKind(int32_t kind) {
  return kind > kOpFamilyConstant && kind <= kOpConstantObject;
}
