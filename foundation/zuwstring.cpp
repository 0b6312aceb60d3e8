/*
 * Builds, compares and lowercases UTF-16 strings whose text lives in a block handled by the
 * ZuTextHandle template. The policy supplies that template with a capacity rule and a lock, and
 * the explicit instantiation generates its members here. A null C string counts as empty in the
 * comparison, concatenation and length functions.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/zulock.h"
#include "foundation/zustring.h"
#include "foundation/zutextblock.h"
#include "foundation/zutexthandle_impl.h"
#include "platform/codepage.h"

namespace {

constinit ZuLock g_wstringLock;
ZuUnitLockRegistration ZuWStringLockInit(g_wstringLock);

// Room for a needed length in characters: 64 for short texts, else half again.
size_t WideCapacity(size_t length) { return length < 64 ? 64 : length + length / 2; }

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

template <>
struct ZuTextBlockPolicy<ZuWStringBlock> {
  static size_t Capacity(size_t length) { return WideCapacity(length); }
  static ZuLock& Lock() { return g_wstringLock; }
};

template class ZuTextHandle<ZuWString, ZuWStringBlock>;

ZuWString::ZuWString(const char16_t* wide) {
  if (wide) ReplaceUnits(wide, std::char_traits<char16_t>::length(wide));
}

ZuWString::ZuWString(const char* text) {
  if (!text) return;
  size_t bytes = strlen(text);
  std::u16string wide = CodePageToUtf16(std::string_view(text, bytes));
  // Sized by the larger of the byte and unit counts: 100 bytes that convert to 50 units get a
  // capacity of 150. The capacity exceeds the length for short and long texts alike, which leaves
  // a place for the terminator.
  block_ = ZuNewTextBlock<ZuWStringBlock>(WideCapacity(std::max(bytes, wide.size())));
  std::copy(wide.begin(), wide.end(), block_->text);
  block_->text[wide.size()] = 0;
  block_->length = ZuCheckedTextLength(wide.size());
}

ZuWString ZuWString::ConcatWStr(const char16_t* wide) const {
  return ConcatUnits(wide, wide ? std::char_traits<char16_t>::length(wide) : 0);
}

int ZuWString::Equals(const ZuWString& other) const {
  return block_ == other.block_ || std::u16string_view(Text()) == std::u16string_view(other.Text());
}

int ZuWString::EqualsWStr(const char16_t* wide) const {
  return std::u16string_view(Text()) == std::u16string_view(wide ? wide : u"");
}

void ZuWString::MakeLower() {
  if (block_) ZuWStrLower(block_->text, block_->length);
}

int32_t ZuWStrLen(const char16_t* wide) {
  return wide ? static_cast<int32_t>(std::char_traits<char16_t>::length(wide)) : 0;
}

// Works in place and never changes the number of units, so the length stays valid.
void ZuWStrLower(char16_t* wide, size_t length) {
  for (size_t i = 0; i < length;) {
    char32_t unit = wide[i];
    if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(wide[i + 1])) {
      // For D801 DC00 the code is 0x10400; if its lower case is 0x10428, the pair is written back
      // as D801 DC28.
      char32_t code = 0x10000 + ((unit - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      char32_t lower = CodePageToLower(code);
      // A result below 0x10000 would need one unit instead of two, so the pair then stays as it
      // was.
      if (lower >= 0x10000 && lower <= 0x10FFFF) {
        wide[i] = static_cast<char16_t>(0xD800 + ((lower - 0x10000) >> 10));
        wide[i + 1] = static_cast<char16_t>(0xDC00 + ((lower - 0x10000) & 0x3FF));
      }
      i += 2;
      continue;
    }
    // An unpaired surrogate is no character and is left unchanged.
    if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
      char32_t lower = CodePageToLower(unit);
      // The result must fit one unit and must not be a surrogate, which could pair up with a
      // neighbour.
      if (lower < 0x10000 && !IsHighSurrogate(lower) && !IsLowSurrogate(lower)) {
        wide[i] = static_cast<char16_t>(lower);
      }
    }
    ++i;
  }
}
