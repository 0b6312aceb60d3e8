#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zutruncate.h"
#include "runtime/bistrbuiltins.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bitextchars.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

// Space$ and String$: a run of one character.

namespace {

constexpr int32_t kQuietAllocation = 2;
constexpr int64_t kLargestText = BiStringLengthMask;

// The number of a numeric Variant: whole types as they are, Single, Double
// and Date truncated, Currency converted to an Integer.
bool NumberOf(VARIANT* character, int64_t* number) {
  switch (character->vt) {
    case VT_EMPTY: *number = 0; return true;
    case VT_I2: *number = character->iVal; return true;
    case VT_I4: *number = character->lVal; return true;
    case VT_R4: *number = TruncateToInt32(character->fltVal); return true;
    case VT_R8:
    case VT_DATE: *number = TruncateToInt32(character->dblVal); return true;
    case VT_CY: {
      int16_t integer = 0;
      VariantToValue(&integer, character, kTypeInteger);
      *number = integer;
      return true;
    }
    default: return false;
  }
}

// The bytes of the character the Variant gives; the raised error's number
// when there is none.
int32_t CharacterOf(VARIANT* character, std::string* bytes) {
  if (character->vt == VT_NULL) return kInvalidUseOfNull;
  if (character->vt == VT_ERROR) return kTypeMismatch;
  if (character->vt == VT_BSTR) {
    if (SysStringLen(character->bstrVal) == 0) return kInvalidArgument;
    ScopedString text(VariantToString(character, true));
    std::string_view view = text.Text();
    if (view.empty()) return kInvalidArgument;
    bytes->assign(view.substr(0, CharacterBytesAt(view.data(), static_cast<uint32_t>(view.size()))));
    return 0;
  }
  int64_t number = 0;
  if (!NumberOf(character, &number)) return kInvalidArgument;
  char encoded[4];
  int length = EncodeCharacterCode(number, encoded);
  if (length <= 0) return kInvalidArgument;
  bytes->assign(encoded, static_cast<size_t>(length));
  return 0;
}

// Raises the error; the empty String when the raise returns.
BiString Refuse(int32_t error) {
  RaiseError(error);
  return {SharedEmptyText(), BiStringTemporary, 0};
}

}  // namespace

BiString ZbiBuiltIn_Space_(int32_t count, VARIANT character) {
  ScopedVariant owned;
  owned.value = character;
  if (count < 0) return Refuse(kInvalidArgument);
  if (count == INT32_MAX) return Refuse(kCannotAllocateString);
  std::string bytes;
  if (int32_t error = CharacterOf(&owned.value, &bytes)) return Refuse(error);
  owned.Clear();
  // In 64 bits: a count of characters of several bytes may pass 32.
  int64_t size = int64_t{count} * static_cast<int64_t>(bytes.size());
  if (size == 0) return {SharedEmptyText(), BiStringTemporary, 0};
  if (size > kLargestText) return Refuse(kCannotAllocateString);
  auto* text = static_cast<char*>(ZuMallocEx(static_cast<uint32_t>(size + 1), kQuietAllocation));
  if (!text) return Refuse(kCannotAllocateString);
  for (int64_t at = 0; at < size; at += static_cast<int64_t>(bytes.size()))
    std::memcpy(text + at, bytes.data(), bytes.size());
  text[size] = '\0';
  return {text, static_cast<uint32_t>(size) | BiStringTemporary, 0};
}
