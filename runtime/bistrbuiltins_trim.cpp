#include <string>

#include "runtime/bistrbuiltins.h"
#include "runtime/bitextargs.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bitextchars.h"
#include "values/bivariant.h"
#include "values/biwideblank.h"

// LTrim, RTrim and Trim in their String and Variant forms.

namespace {

enum TrimSides { kLeft = 1, kRight = 2, kBoth = 3 };

constexpr char16_t kWideBlank = u'\u3000';

// Bytes of the blank at p: the ASCII blank, or the double-byte blank of a
// multibyte page; 0 for any other character.
uint32_t BlankBytes(const char* p, uint32_t avail) {
  if (*p == ' ') return 1;
  return static_cast<uint32_t>(WideBlankLength(p, avail));
}

std::string_view TrimText(std::string_view text, int sides) {
  const char* p = text.data();
  auto length = static_cast<uint32_t>(text.size());
  uint32_t begin = 0;
  if (sides & kLeft) {
    while (begin < length) {
      uint32_t blank = BlankBytes(p + begin, length - begin);
      if (blank == 0) break;
      begin += blank;
    }
  }
  uint32_t end = length;
  if (sides & kRight) {
    // Characters are walked from the front: a trail byte of a double-byte
    // character may look like a blank.
    end = begin;
    for (uint32_t at = begin; at < length;) {
      uint32_t blank = BlankBytes(p + at, length - at);
      at += blank ? blank : CharacterBytesAt(p + at, length - at);
      if (!blank) end = at;
    }
  }
  return text.substr(begin, end - begin);
}

BiString TrimString(BiString text, int sides) {
  ScopedString argument(text);
  return TemporaryStringOf(TrimText(argument.Text(), sides));
}

bool IsWideBlank(char16_t unit) { return unit == u' ' || (unit == kWideBlank && !SingleBytePage()); }

void TrimVariant(VARIANT* value, int sides) {
  if (value->vt == VT_NULL || !MakeText(value)) return;
  std::u16string_view text = BstrText(*value);
  size_t begin = 0;
  size_t end = text.size();
  if (sides & kLeft)
    while (begin < end && IsWideBlank(text[begin])) ++begin;
  if (sides & kRight)
    while (end > begin && IsWideBlank(text[end - 1])) --end;
  if (begin == 0 && end == text.size()) return;
  std::u16string kept(text.substr(begin, end - begin));
  ClearVariant(value);
  SetBstr(value, kept);
}

}  // namespace

void ZbiBuiltIn_LTrim(VARIANT* value) { TrimVariant(value, kLeft); }
BiString ZbiBuiltIn_LTrim_(BiString text) { return TrimString(text, kLeft); }
void ZbiBuiltIn_RTrim(VARIANT* value) { TrimVariant(value, kRight); }
BiString ZbiBuiltIn_RTrim_(BiString text) { return TrimString(text, kRight); }
void ZbiBuiltIn_Trim(VARIANT* value) { TrimVariant(value, kBoth); }
BiString ZbiBuiltIn_Trim_(BiString text) { return TrimString(text, kBoth); }
