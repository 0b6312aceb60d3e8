/*
 * Builds childless nodes that carry a constant in their own value cell. One helper picks the node
 * kind from the type and sets that type, and the public builders then fill the cell. Text is
 * copied, while a String token and a caller's cell give up their contents to the node.
 */
#include <cstring>

#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/binodekinds.h"
#include "values/bistringvalue.h"

// Constant nodes: numbers, Strings and values taken over from tokens or
// from callers.

namespace {

ParseNode* NewTypedConstant(int32_t type, const BiSourcePosition* position) {
  ParseNode* node = NewNode(ConstantKind(type), position, 0);
  node->type = type;
  return node;
}

}  // namespace

ParseNode* NewIntegerConstant(int16_t value, const BiSourcePosition* position) {
  ParseNode* node = NewTypedConstant(kTypeInteger, position);
  node->value.integer = value;
  return node;
}

// Fills the same slot as NewLongConstant, so a reader must go by the node's type to tell the two
// apart.
ParseNode* NewInt32Constant(int32_t value, const BiSourcePosition* position) {
  ParseNode* node = NewTypedConstant(kTypeInt32, position);
  node->value.longValue = value;
  return node;
}

ParseNode* NewLongConstant(int32_t value, const BiSourcePosition* position) {
  ParseNode* node = NewTypedConstant(kTypeLong, position);
  node->value.longValue = value;
  return node;
}

ParseNode* NewSingleConstant(float value, const BiSourcePosition* position) {
  ParseNode* node = NewTypedConstant(kTypeSingle, position);
  node->value.single = value;
  return node;
}

ParseNode* NewDoubleConstant(double value, const BiSourcePosition* position) {
  ParseNode* node = NewTypedConstant(kTypeDouble, position);
  node->value.doubleValue = value;
  return node;
}

// Moves the caller's cell into the node: the bits are copied, then the source is zeroed so that a
// String or Variant in it keeps a single owner.
ParseNode* NewConstantNode(int32_t type, ValueCell* value) {
  // A _CString value is held as a String.
  if (type == kTypeCString) type = kTypeString;
  ParseNode* node = NewTypedConstant(type, nullptr);
  node->value = *value;
  std::memset(value, 0, sizeof *value);
  return node;
}

ParseNode* NewConstantFromToken(TokenRecord* token) {
  switch (token->valueType) {
    case kTypeVariant:
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
      break;
    // A String token faults here too; it has to go through NewStringConstantFromToken, which takes
    // over its text.
    default:
      expr_internal::Fault(__LINE__);
  }
  ParseNode* node = NewTypedConstant(token->valueType, &token->position);
  node->value = token->payload;
  // The node owns a Variant's storage now (a date literal holds none, but
  // the token must not release it twice).
  if (token->valueType == kTypeVariant) std::memset(&token->payload, 0, sizeof token->payload);
  if (token->declaredType != 0) node->flags |= kNodeExplicitType;
  return node;
}

ParseNode* NewStringConstantFromToken(TokenRecord* token) {
  ParseNode* node = NewTypedConstant(kTypeString, &token->position);
  node->value.string = token->payload.string;
  node->value.string.length &= BiStringLengthMask;
  // The token is left a valid empty string, no longer referring to the text the node now holds.
  token->payload.string = BiString{SharedEmptyText(), 0, 0};
  return node;
}

ParseNode* NewStringConstant(const char* text) {
  ParseNode* node = NewTypedConstant(kTypeString, nullptr);
  // A null text gives an empty String.
  uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
  node->value.string = CopyString(text ? text : "", length);
  return node;
}
