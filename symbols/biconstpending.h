#pragma once
#include <cstdint>

#include "platform/oleauto.h"
#include "symbols/bisym.h"
#include "values/typecodes.h"

struct ParseNode;

// A deferred constant waits for its value as a Variant constant whose
// 16-byte value is an Empty VARIANT carrying the pending expression (a
// parse tree off the ring of live nodes, owned by the constant) in its
// payload and a mark in its reserved words.
inline constexpr uint16_t kPendingConstantMark = 0x5043;  // "CP"

inline const VARIANT& ConstantVariant(const BiSymbol* constant) {
  return *reinterpret_cast<const VARIANT*>(constant->kindWords.constant.value);
}

inline bool IsPendingConstant(const BiSymbol* constant) {
  if (constant->kind != kSymbolConstant || constant->typeCode != kTypeVariant) return false;
  const VARIANT& value = ConstantVariant(constant);
  return value.vt == VT_EMPTY && value.wReserved1 == kPendingConstantMark;
}

inline ParseNode* PendingConstantExpression(const BiSymbol* constant) {
  return static_cast<ParseNode*>(ConstantVariant(constant).byref);
}
