#include <algorithm>
#include <cstring>
#include <string_view>

#include "interpreter/bievsupport.h"
#include "symbols/bivalue.h"
#include "values/bistringvalue.h"

void StoreString(BiString* target, char* text, uint32_t length) {
  BiString stored = (length & BiStringTemporary)
                        ? BiString{text, length & BiStringLengthMask, 0}
                        : CopyString(text, length & BiStringLengthMask);
  if (target->text != stored.text && (target->length & BiStringLengthMask) != 0)
    FreeString(target->text, target->length);
  *target = stored;
}

BiString FixedToString(const char* buffer, int32_t length) {
  size_t size = length > 0 ? static_cast<size_t>(length) : 0;
  BiString text = TemporaryStringOf(std::string_view(buffer, size));
  bool allNul = size > 0 && std::all_of(buffer, buffer + size, [](char c) { return c == '\0'; });
  if (allNul) std::memset(text.text, ' ', size);
  return text;
}

void StoreFixedString(char* buffer, int32_t length, char* text, uint32_t textLength) {
  size_t size = length > 0 ? static_cast<size_t>(length) : 0;
  size_t copied = textLength & BiStringLengthMask;
  if (copied > size) copied = size;
  if (copied > 0) std::memcpy(buffer, text, copied);
  std::memset(buffer + copied, ' ', size - copied);
  FreeTemporaryString(text, textLength);
}

void AssignUserType(void* target, const void* source, BiSymbol* type) {
  if (target == source || !type || type->size <= 0) return;
  ClearValue(type, target, type);
  std::memcpy(target, source, static_cast<size_t>(type->size));
  CopyValue(type, target);
}
