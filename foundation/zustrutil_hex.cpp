#include <cstdint>

#include "foundation/zustrutil.h"

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of a hexadecimal digit of either case, -1 for any other byte.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unsigned arithmetic: the value wraps at the width of Value.
template <class Value>
const char* ScanHex(const char* text, Value* value) {
  *value = 0;
  if (!text) return nullptr;
  while (IsWhiteSpace(*text)) ++text;
  for (int digit; (digit = HexDigit(*text)) >= 0; ++text) {
    *value = static_cast<Value>(*value * 16 + static_cast<Value>(digit));
  }
  return text;
}

}  // namespace

const char* ZuScanHex(const char* text, uint32_t* value) { return ScanHex(text, value); }

const char* ZuScanHexValue(const char* text, uintptr_t* value) { return ScanHex(text, value); }
