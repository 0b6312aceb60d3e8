#include <algorithm>
#include <vector>

#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/builtin_slots.h"

// LSet and RSet of Strings, Variants and records.

using namespace stmt_internal;

namespace {

// The user Type of a record value.
BiSymbol* RecordType(const ParseNode* node) {
  const BiSymbol* symbol = expr_internal::ValueSymbolOf(node);
  return symbol ? symbol->typeSymbol : nullptr;
}

// Whether a user Type holds an Object, in a member, an array member's
// elements or a member Type, at any depth: copying its bytes would copy a
// reference without its use. Each Type is looked into once, so a cycle of
// Types (which no complete definition has) ends the walk.
bool HoldsObject(const BiSymbol* type, std::vector<const BiSymbol*>& seen) {
  if (std::find(seen.begin(), seen.end(), type) != seen.end()) return false;
  seen.push_back(type);
  for (const BiSymbol* member = type->kindWords.type.typeMembers; member;
       member = member->sibling) {
    const BiSymbol* value = member;
    while (value && value->typeCode == kTypeArray) value = value->typeSymbol;
    if (!value) continue;
    if (value->typeCode == kTypeObject) return true;
    const BiSymbol* inner = value == member ? member->typeSymbol : value;
    if (value->typeCode == kTypeUserType && inner && HoldsObject(inner, seen)) return true;
  }
  return false;
}

// A record whose bytes may be copied: no String, Variant or Object in it.
void CheckFixedRecord(ParseNode* node) {
  const BiSymbol* type = RecordType(node);
  std::vector<const BiSymbol*> seen;
  if (type && ((type->flags & kFlagTypeNeedsClearing) || HoldsObject(type, seen)))
    ErrorAtNode(node, kRecordWithVariableParts);
}

ParseNode* RecordSize(const ParseNode* node) {
  const BiSymbol* type = RecordType(node);
  return NewLongConstant(type ? type->size : 0, &node->position);
}

ParseNode* SetRecord(TokenRecord* keyword, ParseNode* target, ParseNode* source) {
  if (source->type != kTypeUserType) ErrorAtNode(source, kRecordExpected);
  CheckFixedRecord(target);
  CheckFixedRecord(source);
  ParseNode* sourceSize = RecordSize(source);
  ParseNode* targetSize = RecordSize(target);
  ParseNode* sourceReference = MakeReferenceNode(source, nullptr);
  ParseNode* targetReference = MakeReferenceNode(target, nullptr);
  return NewBuiltInCall(
      static_cast<int32_t>(BuiltInSlot::LSetRecord), kTypeNone, &keyword->position,
      {sourceSize, sourceReference, targetSize, targetReference});
}

int32_t TextSlot(bool isLSet, bool variantTarget) {
  const BuiltInSlot slot = isLSet ? (variantTarget ? BuiltInSlot::LSetVariant : BuiltInSlot::LSetString)
                                  : (variantTarget ? BuiltInSlot::RSetVariant : BuiltInSlot::RSetString);
  return static_cast<int32_t>(slot);
}

}  // namespace

ParseNode* BuildLSetRSet(TokenRecord* keyword, ParseNode* target, ParseNode* source) {
  const bool isLSet = keyword->code == kTokenLSet;
  const int32_t type = target->type;
  const bool textTarget = type == kTypeString || type == kTypeVariant;
  if (!IsReferenceKind(target->kind) || !(textTarget || (isLSet && type == kTypeUserType)))
    ErrorAtNode(target, isLSet ? kStringOrRecordExpected : kStringVariableExpected);
  if (type == kTypeUserType) return SetRecord(keyword, target, source);
  if (type == kTypeString && source->type != kTypeString) {
    if (source->type != kTypeVariant) ErrorAtNode(source, kStringExpected);
  }
  source = CoerceNode(type, source, false);
  const bool fixedLength = IsFixedLengthReference(target);
  ParseNode* reference = MakeReferenceNode(target, nullptr);
  if (fixedLength) reference = ConvertByReferenceArgument(type, reference, nullptr);
  return NewBuiltInCall(TextSlot(isLSet, type == kTypeVariant), kTypeNone,
                                       &keyword->position, {source, reference});
}
