#include "foundation/zustring.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/zuformat.h"
#include "foundation/zulock.h"
#include "foundation/zutextblock.h"
#include "foundation/zutexthandle_impl.h"
#include "platform/codepage.h"

namespace {

constinit ZuLock g_stringLock;
ZuUnitLockRegistration ZuStringLockInit(g_stringLock);

// Room for a needed length: 16 for short texts, half again below 64 bytes,
// 16 bytes more above.
size_t NarrowCapacity(size_t length) {
  if (length < 16) return 16;
  if (length < 64) return length + length / 2;
  return length + 16;
}

// Byte length of the character at text[pos]; an invalid byte or a NUL counts as one.
size_t CharacterStep(const char* text, size_t pos, size_t length) {
  int step = CodePageCharLen(text + pos, length - pos);
  return step > 0 ? static_cast<size_t>(step) : 1;
}

// The start of the character that holds byte cut, walking from the text's start.
size_t CharacterStart(const char* text, size_t cut, size_t length) {
  size_t pos = 0;
  while (pos < cut) {
    size_t step = CharacterStep(text, pos, length);
    if (pos + step > cut) return pos;
    pos += step;
  }
  return cut;
}

// Appends the lower case of one character; a character that is no Unicode
// character, or whose lower case has no form in the code page, is kept.
void AppendLowerCharacter(std::string& out, std::string_view character) {
  char32_t code = 0;
  if (CodePageDecodeUnicode(character.data(), character.size(), &code) > 0 &&
      CodePageToLower(code) != code) {
    bool ok = false;
    std::u16string wide = CodePageToUtf16(character, &ok);
    ZuWStrLower(wide.data(), wide.size());
    std::string lowered = ok ? CodePageFromUtf16(wide, &ok) : std::string();
    if (ok && !lowered.empty()) {
      out += lowered;
      return;
    }
  }
  out += character;
}

// The permutation: 26 runs of consecutive values, each of ten but the one
// from 250 (six values), starting at these values in this order.
constexpr std::array<uint8_t, 256> MakeHashTable() {
  constexpr uint8_t runStarts[] = {100, 10,  0,   30,  50,  160, 60,  210, 20,
                                   110, 90,  130, 40,  120, 170, 190, 180, 250,
                                   200, 140, 70,  220, 80,  230, 240, 150};
  std::array<uint8_t, 256> table{};
  size_t next = 0;
  for (uint8_t start : runStarts) {
    int runLength = start == 250 ? 6 : 10;
    for (int i = 0; i < runLength; ++i) table[next++] = static_cast<uint8_t>(start + i);
  }
  return table;
}
constexpr std::array<uint8_t, 256> g_hashTable = MakeHashTable();
static_assert(g_hashTable[0] == 100 && g_hashTable[97] == 117 && g_hashTable[255] == 159);

uint32_t HashBytes(const char* text, size_t length, uint32_t buckets) {
  uint64_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += g_hashTable[static_cast<unsigned char>(text[i])];
  return static_cast<uint32_t>(sum % buckets);
}

}  // namespace

template <>
struct ZuTextBlockPolicy<ZuStringBlock> {
  static size_t Capacity(size_t length) { return NarrowCapacity(length); }
  static ZuLock& Lock() { return g_stringLock; }
};

template class ZuTextHandle<ZuString, ZuStringBlock>;

ZuString::ZuString(const char* text) {
  if (!text) return;
  size_t length = strlen(text);
  block_ = ZuNewTextBlock<ZuStringBlock>(NarrowCapacity(length));
  memcpy(block_->text, text, length + 1);
  block_->length = ZuCheckedTextLength(length);
}

ZuString::ZuString(const char16_t* wide) {
  if (!wide) return;
  size_t units = std::char_traits<char16_t>::length(wide);
  std::string narrow = CodePageFromUtf16(std::u16string_view(wide, units));
  size_t capacity = std::max(NarrowCapacity(units) * CodePageMaxCharLen(), narrow.size());
  block_ = ZuNewTextBlock<ZuStringBlock>(capacity);
  memcpy(block_->text, narrow.c_str(), narrow.size() + 1);
  block_->length = ZuCheckedTextLength(narrow.size());
}

ZuWString ZuString::ToWide() const { return block_ ? ZuWString(block_->text) : ZuWString(); }

int32_t ZuString::Format(const char* format, ...) {
  if (!format) return 0;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = ZuVsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return -1;
  }
  // Formatted into a block of its own, since the arguments may point into
  // the old text.
  ZuStringBlock* formatted = ZuNewTextBlock<ZuStringBlock>(NarrowCapacity(length));
  ZuVsnprintf(formatted->text, static_cast<size_t>(length) + 1, format, again);
  va_end(again);
  formatted->length = length;
  ZuReleaseTextBlock(block_);
  block_ = formatted;
  return length;
}

void ZuString::AppendCStr(const char* text) {
  if (text) AppendUnits(text, strlen(text));
}

ZuString ZuString::AppendText(const char* text) const {
  return ConcatUnits(text, text ? strlen(text) : 0);
}

int ZuString::Equals(const ZuString& other) const {
  return block_ == other.block_ || strcmp(Text(), other.Text()) == 0;
}

int ZuString::EqualsCStr(const char* text) const { return strcmp(Text(), text ? text : "") == 0; }

void ZuString::Truncate(int32_t byteLength) {
  // In a multi-byte code page a cut inside a character moves to its start.
  if (byteLength > 0 && byteLength < Length() && CodePageMaxCharLen() > 1)
    byteLength = static_cast<int32_t>(CharacterStart(block_->text, byteLength, block_->length));
  TruncateUnits(byteLength);
}

int32_t ZuString::Find(const char* text, int flag) const {
  if (!text || !block_) return -1;
  size_t wanted = strlen(text);
  size_t length = block_->length;
  if (length < wanted) return -1;
  bool multibyte = CodePageMaxCharLen() > 1;
  int32_t found = -1;
  for (size_t pos = 0; pos <= length - wanted;
       pos += multibyte ? CharacterStep(block_->text, pos, length) : 1) {
    if (memcmp(block_->text + pos, text, wanted) == 0) {
      found = static_cast<int32_t>(pos);
      if (!flag) break;
    }
  }
  return found;
}

void ZuString::MakeLower() {
  if (IsEmpty()) return;
  std::string_view text(block_->text, block_->length);
  std::string lowered;
  lowered.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    size_t step = CharacterStep(text.data(), pos, text.size());
    AppendLowerCharacter(lowered, text.substr(pos, step));
    pos += step;
  }
  if (lowered != text) ReplaceUnits(lowered.data(), lowered.size());
}

uint32_t ZuString::Hash(uint32_t buckets) const { return HashBytes(Text(), Length(), buckets); }

uint32_t ZuStrHash(const char* text, uint32_t buckets) {
  return text ? HashBytes(text, strlen(text), buckets) : 0;
}

uint8_t ZuHashByte(uint8_t byte) { return g_hashTable[byte]; }
