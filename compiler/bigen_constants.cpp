#include <cstring>

#include "compiler/bigen_internal.h"
#include "compiler/binodekinds.h"
#include "foundation/bistringcell.h"
#include "platform/oleauto.h"

// Constants, and the inline constants that follow constant opcodes and
// constant assignments. Code words never hold an address: a String's text
// and a BSTR's UTF-16 text are written out, never their pointers.

namespace {

void EmitEightBytes(const void* value) {
  int32_t words[2];
  std::memcpy(words, value, sizeof words);
  EmitWord(words[0]);
  EmitWord(words[1]);
}

// Length word n, then (when n > 0) the text and its 0 byte in n/4 + 1 words.
void EmitStringConstant(const BiString& string) {
  uint32_t length = string.length & BiStringLengthMask;
  EmitWord(static_cast<int32_t>(length));
  if (length == 0) return;
  if (!string.text) EmitterFault(__LINE__);
  EmitBytes(string.text, length);
  if (length % 4 == 0) EmitWord(0);  // the terminating 0 byte starts a word of its own
}

// Variant types whose value words hold no pointer, and BSTR, whose text
// follows.
bool IsWritableVariantType(VARTYPE vt) {
  return vt <= VT_BSTR || vt == VT_ERROR || vt == VT_BOOL;
}

// Four words of the VARIANT (the value words zero for a BSTR); for a BSTR
// its byte length and its UTF-16 text without terminator.
void EmitVariantConstant(const VARIANT& variant) {
  if (!IsWritableVariantType(variant.vt)) EmitterFault(__LINE__);
  VARIANT written = variant;
  if (variant.vt == VT_BSTR) written.dblVal = 0;
  int32_t words[4];
  std::memcpy(words, &written, sizeof words);
  for (int32_t word : words) EmitWord(word);
  if (variant.vt != VT_BSTR) return;
  uint32_t byteLength = SysStringLen(variant.bstrVal) * 2;
  EmitWord(static_cast<int32_t>(byteLength));
  if (byteLength) EmitBytes(variant.bstrVal, byteLength);
}

}  // namespace

void EmitInlineConstant(int32_t type, const ValueCell& value) {
  switch (type) {
    case kTypeVariant:
      EmitVariantConstant(value.variant);
      return;
    case kTypeInteger:
      EmitWord(value.integer);
      return;
    case kTypeInt32:
    case kTypeLong:
    case kTypeAddress:
      EmitWord(value.longValue);
      return;
    case kTypeSingle: {
      int32_t bits;
      std::memcpy(&bits, &value.single, sizeof bits);
      EmitWord(bits);
      return;
    }
    case kTypeDouble:
    case kTypeCurrency:
      EmitEightBytes(&value);
      return;
    case kTypeString:
    case kTypeFixedString:
      EmitStringConstant(value.string);
      return;
    case kTypeObject:
      EmitWord(0);  // Nothing, the only Object constant
      return;
    default:
      EmitterFault(__LINE__);
  }
}

bool EmitConstantNode(ParseNode* node, StackEstimate& stack) {
  switch (node->kind) {
    case kOpConstantUserType:
      break;  // the Type's value is made where it is used
    case kNodeMissingArgument: {
      int32_t start = BeginInstruction(kOpConstantInt32);
      EmitWord(0);
      EndInstruction(start);
      break;
    }
    case kOpEventDispatcher: {
      EndInstruction(BeginInstruction(kOpEventDispatcher));
      break;
    }
    default: {
      if (!IsConstantKind(node->kind)) return false;
      int32_t start = BeginInstruction(node->kind);
      EmitInlineConstant(node->kind - kOpFamilyConstant, node->value);
      EndInstruction(start);
      break;
    }
  }
  stack.Push(1);
  return true;
}
