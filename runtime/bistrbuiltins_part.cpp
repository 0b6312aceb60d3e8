/*
 * Cuts the start, the end or the middle out of a text. The String forms check the count, turn it
 * into byte offsets in the code page text and copy that stretch. The Variant forms first make
 * their argument a wide text and measure it in whole characters, for the byte forms too. Each path
 * uses up its argument, which is either handed on as the result or released.
 */
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "runtime/bistrbuiltins.h"
#include "runtime/bitextargs.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bitextchars.h"
#include "values/bivariant.h"

// Left, Right and Mid with their byte forms, on Strings and on Variants.

namespace {

enum class Unit { Character, Byte };

// Byte offsets into a String, the end exclusive.
struct Span {
  uint32_t begin;
  uint32_t end;
};

BiString EmptyTemporary() { return {SharedEmptyText(), BiStringTemporary, 0}; }

// The length word also carries flag bits such as the temporary mark, which the mask removes.
uint32_t TextLength(const BiString& text) { return text.length & BiStringLengthMask; }

// The byte offset reached count units after from. The offset from must not exceed the text's
// length, or the subtraction wraps. In bytes a count past the end stops there: with 5 bytes, from
// 2 and count 9 give 5.
uint32_t Offset(const BiString& text, uint32_t from, uint32_t count, Unit unit) {
  uint32_t left = TextLength(text) - from;
  if (unit == Unit::Byte) return from + (count < left ? count : left);
  return from + CharacterOffset(text.text + from, left, count);
}

uint32_t Count(const BiString& text, Unit unit) {
  uint32_t length = TextLength(text);
  return unit == Unit::Byte || SingleBytePage() ? length : CountMultiByteChars(text.text, length);
}

// The part of a String: the argument itself when it is the whole text, else
// a new temporary copy (the argument freed).
BiString Part(BiString text, Span span) {
  // Nothing is copied or freed here, so ownership passes to the result with the flags as they
  // came.
  if (span.begin == 0 && span.end == TextLength(text)) return text;
  ScopedString argument(text);
  return TemporaryStringOf(argument.Text().substr(span.begin, span.end - span.begin));
}

// A count of a String form: a negative one raises 5, 0 gives "".
bool UsableCount(BiString text, int32_t count, BiString* result) {
  if (count > 0) return true;
  // From here on the argument is used up: a caller that gets false returns *result and leaves text
  // alone.
  FreeTemporaryString(text.text, text.length);
  *result = EmptyTemporary();
  // Raised last, so that nothing is left to free and the result is already set if the raise
  // returns.
  if (count < 0) RaiseError(kInvalidArgument);
  return false;
}

BiString LeftString(BiString text, int32_t count, Unit unit) {
  BiString result;
  if (!UsableCount(text, count, &result)) return result;
  // In bytes, "abcde" with count 2 gives 0 to 2; count 9 stops at 5, and Part returns the argument
  // itself.
  return Part(text, {0, Offset(text, 0, static_cast<uint32_t>(count), unit)});
}

BiString RightString(BiString text, int32_t count, Unit unit) {
  BiString result;
  if (!UsableCount(text, count, &result)) return result;
  uint32_t total = Count(text, unit);
  uint32_t kept = static_cast<uint32_t>(count);
  // Settled before the subtraction below, which would wrap for a count above the total.
  if (kept >= total) return text;
  // The kept end is found by skipping from the front: "abcde" with count 2 skips 3 and keeps bytes
  // 3 to 5.
  return Part(text, {Offset(text, 0, total - kept, unit), TextLength(text)});
}

BiString MidString(BiString text, int32_t start, int32_t length, Unit unit) {
  BiString result;
  if (!UsableCount(text, length, &result)) return result;
  if (start < 1) {
    FreeTemporaryString(text.text, text.length);
    RaiseError(kInvalidArgument);
    return EmptyTemporary();
  }
  // For "abcde", start 2 and length 3, begin is 1 and end is 4. In bytes, a start past the end
  // puts both at the text's length, which gives an empty part.
  uint32_t begin = Offset(text, 0, static_cast<uint32_t>(start - 1), unit);
  uint32_t end = Offset(text, begin, static_cast<uint32_t>(length), unit);
  ScopedString argument(text);
  return TemporaryStringOf(argument.Text().substr(begin, end - begin));
}

// The Variant forms, on the characters of the Variant's text.

// Takes the Variant argument as text; false (with *result set) when it is
// Null or its conversion raised, or when a count is negative.
bool TextArgument(VARIANT* result, VARIANT* text, int32_t count) {
  VariantInit(result);
  // Tested before the count, so a Null text with a negative count gives Null and no error.
  if (text->vt == VT_NULL) {
    SetNull(result);
    return false;
  }
  if (count < 0) {
    ClearVariant(text);
    RaiseError(kInvalidArgument);
    return false;
  }
  return MakeText(text);
}

VARIANT* WidePart(VARIANT* result, VARIANT* text, size_t begin, size_t end) {
  std::u16string_view whole = BstrText(*text);
  if (begin == 0 && end == whole.size()) {
    *result = *text;  // the whole text: the argument itself
    // The result now owns the text; emptying the source keeps the caller's ScopedVariant from
    // releasing it as well.
    VariantInit(text);
    return result;
  }
  // Copied before the clear, since whole is only a view of the text being released.
  std::u16string part(whole.substr(begin, end - begin));
  ClearVariant(text);
  SetBstr(result, part);
  return result;
}

VARIANT* LeftVariant(VARIANT* result, VARIANT text, int32_t count) {
  ScopedVariant owned;
  owned.value = text;
  if (!TextArgument(result, &owned.value, count)) return result;
  size_t end = WideCharacterOffset(BstrText(owned.value), static_cast<size_t>(count));
  return WidePart(result, &owned.value, 0, end);
}

VARIANT* RightVariant(VARIANT* result, VARIANT text, int32_t count) {
  ScopedVariant owned;
  owned.value = text;
  if (!TextArgument(result, &owned.value, count)) return result;
  std::u16string_view whole = BstrText(owned.value);
  size_t total = WideCharacterCount(whole);
  size_t kept = static_cast<size_t>(count);
  // Five characters with count 2 skip 3. A count at or above the total starts at 0, as the
  // subtraction would wrap.
  size_t begin = kept >= total ? 0 : WideCharacterOffset(whole, total - kept);
  return WidePart(result, &owned.value, begin, whole.size());
}

VARIANT* MidVariant(VARIANT* result, VARIANT text, int32_t start, int32_t length) {
  ScopedVariant owned;
  owned.value = text;
  // As in Mid$, a length of 0 gives "" before the start is looked at.
  bool invalid = length < 0 || (length > 0 && start < 1);
  // Only the sign of this count matters: -1 makes TextArgument raise, unless the text is Null.
  if (!TextArgument(result, &owned.value, invalid ? -1 : 0)) return result;
  std::u16string_view whole = BstrText(owned.value);
  // Length 0 skips the whole text, so an unchecked start below 1 is never converted to an unsigned
  // offset.
  size_t skipped = length > 0 ? static_cast<size_t>(start - 1) : whole.size();
  size_t begin = WideCharacterOffset(whole, skipped);
  size_t end = begin + WideCharacterOffset(whole.substr(begin), static_cast<size_t>(length));
  std::u16string part(whole.substr(begin, end - begin));
  owned.Clear();
  SetBstr(result, part);
  return result;
}

}  // namespace

VARIANT* ZbiBuiltIn_Left(VARIANT* result, VARIANT text, int32_t count) {
  return LeftVariant(result, text, count);
}
VARIANT* ZbiBuiltIn_LeftB(VARIANT* result, VARIANT text, int32_t count) {
  return LeftVariant(result, text, count);
}
BiString ZbiBuiltIn_Left_(BiString text, int32_t count) {
  return LeftString(text, count, Unit::Character);
}
BiString ZbiBuiltIn_LeftB_(BiString text, int32_t count) {
  return LeftString(text, count, Unit::Byte);
}

VARIANT* ZbiBuiltIn_Right(VARIANT* result, VARIANT text, int32_t count) {
  return RightVariant(result, text, count);
}
VARIANT* ZbiBuiltIn_RightB(VARIANT* result, VARIANT text, int32_t count) {
  return RightVariant(result, text, count);
}
BiString ZbiBuiltIn_Right_(BiString text, int32_t count) {
  return RightString(text, count, Unit::Character);
}
BiString ZbiBuiltIn_RightB_(BiString text, int32_t count) {
  return RightString(text, count, Unit::Byte);
}

VARIANT* ZbiBuiltIn_Mid(VARIANT* result, VARIANT text, int32_t start, int32_t length) {
  return MidVariant(result, text, start, length);
}
VARIANT* ZbiBuiltIn_MidB(VARIANT* result, VARIANT text, int32_t start, int32_t length) {
  return MidVariant(result, text, start, length);
}
BiString ZbiBuiltIn_Mid_(BiString text, int32_t start, int32_t length) {
  return MidString(text, start, length, Unit::Character);
}
// Bytes are cut without regard to character bounds, so a part may begin or end inside a multibyte
// character.
BiString ZbiBuiltIn_MidB_(BiString text, int32_t start, int32_t length) {
  return MidString(text, start, length, Unit::Byte);
}
