#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/zulock.h"
#include "foundation/zustring.h"
#include "foundation/zutextblock.h"
#include "platform/codepage.h"

namespace {

constinit ZuLock g_wstringLock;
ZuUnitLockRegistration ZuWStringLockInit(g_wstringLock);

// Room for a needed length in characters: 64 for short texts, else half again.
size_t WideCapacity(size_t length) { return length < 64 ? 64 : length + length / 2; }

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

ZuWString::ZuWString(const char16_t* wide) {
  if (wide) ReplaceUnits(wide, std::char_traits<char16_t>::length(wide));
}

ZuWString::ZuWString(const char* text) {
  if (!text) return;
  size_t bytes = strlen(text);
  std::u16string wide = CodePageToUtf16(std::string_view(text, bytes));
  block_ = ZuNewTextBlock<ZuWStringBlock>(WideCapacity(std::max(bytes, wide.size())));
  std::copy(wide.begin(), wide.end(), block_->text);
  block_->text[wide.size()] = 0;
  block_->length = ZuCheckedTextLength(wide.size());
}

ZuWString::ZuWString(const ZuWString& other) : block_(other.block_) {
  ZuRetainTextBlock(block_);
}

ZuWString& ZuWString::operator=(const ZuWString& other) {
  Assign(other);
  return *this;
}

ZuWString::~ZuWString() { ZuReleaseTextBlock(block_); }

const char16_t* ZuWString::Text() const { return block_ ? block_->text : u""; }

int32_t ZuWString::Length() const { return block_ ? block_->length : 0; }

ZuWString ZuWString::Concat(const ZuWString& other) const {
  return ConcatUnits(other.Text(), other.Length());
}

ZuWString ZuWString::ConcatWStr(const char16_t* wide) const {
  return ConcatUnits(wide, wide ? std::char_traits<char16_t>::length(wide) : 0);
}

void ZuWString::Assign(const ZuWString& other) {
  if (block_ == other.block_) return;
  ZuRetainTextBlock(other.block_);
  ZuReleaseTextBlock(block_);
  block_ = other.block_;
}

void ZuWString::AssignWStr(const char16_t* wide) {
  if (block_ && wide == block_->text) return;
  if (!wide) wide = u"";
  ReplaceUnits(wide, std::char_traits<char16_t>::length(wide));
}

void ZuWString::Append(const ZuWString& other) { AppendUnits(other.Text(), other.Length()); }

int ZuWString::Equals(const ZuWString& other) const {
  return block_ == other.block_ || std::u16string_view(Text()) == std::u16string_view(other.Text());
}

int ZuWString::EqualsWStr(const char16_t* wide) const {
  return std::u16string_view(Text()) == std::u16string_view(wide ? wide : u"");
}

void ZuWString::Truncate(int32_t characters) {
  int32_t cut = std::max(characters, 0);
  if (!block_ || cut >= block_->length) return;
  MakeUnique(block_->length);
  block_->text[cut] = 0;
  block_->length = cut;
}

void ZuWString::MakeLower() {
  if (block_) ZuWStrLower(block_->text, block_->length);
}

void ZuWString::MakeUnique(int32_t length) {
  if (!ZuTextBlockShared(block_)) return;
  size_t room = static_cast<size_t>(std::max(length, block_->length));
  ZuWStringBlock* copy = ZuNewTextBlock<ZuWStringBlock>(WideCapacity(room));
  std::copy(block_->text, block_->text + block_->length + 1, copy->text);
  copy->length = block_->length;
  ZuReleaseTextBlock(block_);
  block_ = copy;
}

void ZuWString::Reserve(int32_t length) {
  ZuLockGuard guard(g_wstringLock);
  if (!block_) {
    block_ = ZuNewTextBlock<ZuWStringBlock>(WideCapacity(std::max(length, 0)));
    return;
  }
  if (length == 0) {
    ZuReleaseTextBlock(block_);
    block_ = nullptr;
    return;
  }
  MakeUnique(length);
  if (block_->capacity < length) ZuGrowTextBlock(block_, WideCapacity(length));
}

ZuWString ZuWString::ConcatUnits(const char16_t* wide, size_t length) const {
  if (length == 0) return *this;
  size_t start = Length();
  size_t total = start + length;
  ZuWString result;
  result.block_ = ZuNewTextBlock<ZuWStringBlock>(WideCapacity(total));
  std::copy(Text(), Text() + start, result.block_->text);
  std::copy(wide, wide + length, result.block_->text + start);
  result.block_->text[total] = 0;
  result.block_->length = ZuCheckedTextLength(total);
  return result;
}

void ZuWString::ReplaceUnits(const char16_t* wide, size_t length) {
  ptrdiff_t own = OffsetInText(wide);
  Reserve(ZuCheckedTextLength(length));
  if (!block_) return;
  const char16_t* source = own >= 0 ? block_->text + own : wide;
  std::copy(source, source + length, block_->text);
  block_->text[length] = 0;
  block_->length = static_cast<int32_t>(length);
}

void ZuWString::AppendUnits(const char16_t* wide, size_t length) {
  if (length == 0) return;
  // The text may lie in this block, which the reservation may copy or move.
  ptrdiff_t own = OffsetInText(wide);
  size_t start = Length();
  Reserve(ZuCheckedTextLength(start + length));
  const char16_t* source = own >= 0 ? block_->text + own : wide;
  std::copy(source, source + length, block_->text + start);
  block_->text[start + length] = 0;
  block_->length = static_cast<int32_t>(start + length);
}

ptrdiff_t ZuWString::OffsetInText(const char16_t* wide) const {
  if (!block_ || !wide) return -1;
  auto begin = reinterpret_cast<uintptr_t>(block_->text);
  auto at = reinterpret_cast<uintptr_t>(wide);
  if (at < begin || at > begin + 2 * static_cast<uintptr_t>(block_->length)) return -1;
  return static_cast<ptrdiff_t>((at - begin) / 2);
}

int32_t ZuWStrLen(const char16_t* wide) {
  return wide ? static_cast<int32_t>(std::char_traits<char16_t>::length(wide)) : 0;
}

void ZuWStrLower(char16_t* wide, size_t length) {
  for (size_t i = 0; i < length;) {
    char32_t unit = wide[i];
    if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(wide[i + 1])) {
      char32_t code = 0x10000 + ((unit - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      char32_t lower = CodePageToLower(code);
      if (lower >= 0x10000 && lower <= 0x10FFFF) {
        wide[i] = static_cast<char16_t>(0xD800 + ((lower - 0x10000) >> 10));
        wide[i + 1] = static_cast<char16_t>(0xDC00 + ((lower - 0x10000) & 0x3FF));
      }
      i += 2;
      continue;
    }
    if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
      char32_t lower = CodePageToLower(unit);
      if (lower < 0x10000 && !IsHighSurrogate(lower) && !IsLowSurrogate(lower)) {
        wide[i] = static_cast<char16_t>(lower);
      }
    }
    ++i;
  }
}
