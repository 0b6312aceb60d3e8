#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/zutexthandle.h"

// Reference-counted narrow and wide text, both shared text handles (copy on
// write; see zutexthandle.h). Narrow text is NUL-terminated text of the
// engine's code page; wide text is UTF-16 in char16_t.

struct ZuStringBlock {
  std::atomic<int32_t> references;
  int32_t length;    // bytes, without the NUL
  int32_t capacity;  // bytes; the text has room for capacity + 4
  char text[];
};
static_assert(sizeof(ZuStringBlock) == 12);

struct ZuWStringBlock {
  std::atomic<int32_t> references;
  int32_t length;    // characters, without the terminating 0
  int32_t capacity;  // characters; the text has room for capacity + 2
  char16_t text[];
};
static_assert(sizeof(ZuWStringBlock) == 12);

class ZuWString;

class ZuString : public ZuTextHandle<ZuString, ZuStringBlock> {
public:
  ZuString() = default;
  ZuString(const char* text);
  ZuString(const char16_t* wide);

  ZuWString ToWide() const;
  void AssignCStr(const char* text) { AssignUnits(text); }
  // Replaces the text by the formatted text; returns its length, 0 (text
  // unchanged) for a NULL format and -1 (text unchanged) for a bad format.
  // The arguments may point into this string's own text.
  int32_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Appends in place; the text may point into this string's own text.
  void AppendCStr(const char* text);
  // A new string: this text followed by the text (NULL counts as ""). Its
  // block holds 16 bytes below 16, n + n/2 below 64, else n + 16.
  ZuString AppendText(const char* text) const;
  int Equals(const ZuString& other) const;
  int EqualsCStr(const char* text) const;
  // Cuts the text to at most byteLength bytes, never inside a character.
  void Truncate(int32_t byteLength);
  // Byte offset of the first (flag 0) or last (flag 1) occurrence, or -1.
  int32_t Find(const char* text, int flag) const;
  // Lower-cases the text in place with the engine's case mapping, character
  // by character; characters that do not convert are kept as they are.
  void MakeLower();
  uint32_t Hash(uint32_t buckets) const;
};

class ZuWString : public ZuTextHandle<ZuWString, ZuWStringBlock> {
public:
  ZuWString() = default;
  ZuWString(const char16_t* wide);
  ZuWString(const char* text);

  ZuWString ConcatWStr(const char16_t* wide) const;
  void AssignWStr(const char16_t* wide) { AssignUnits(wide); }
  int Equals(const ZuWString& other) const;
  int EqualsWStr(const char16_t* wide) const;
  void Truncate(int32_t characters) { TruncateUnits(characters); }
  // Lower-cases in place without copying: only for a block no other handle shares.
  void MakeLower();
};

extern template class ZuTextHandle<ZuString, ZuStringBlock>;
extern template class ZuTextHandle<ZuWString, ZuWStringBlock>;

// The string hash: sum of the permutation table's values of the bytes,
// modulo the bucket count. 0 for NULL.
uint32_t ZuStrHash(const char* text, uint32_t buckets);
// The fixed permutation of byte values that the hashes use.
uint8_t ZuHashByte(uint8_t byte);

// Heap copies (ZuMalloc; the caller frees with ZuFree); NULL for NULL.
char* ZuWideToNarrowDup(const char16_t* wide);
char16_t* ZuNarrowToWideDup(const char* text);
char16_t* ZuWStrDup(const char16_t* wide);
// Texts in rings of 16 temporaries; valid until 16 further calls of the ring.
const char* ZuWideToNarrowTemp(const char16_t* wide);
const char16_t* ZuNarrowToWideTemp(const char* text);

// Length of a NUL-terminated wide text; 0 for NULL.
int32_t ZuWStrLen(const char16_t* wide);
// Lower-cases UTF-16 text in place with the engine's case mapping, whole
// characters (a surrogate pair is one); a character whose lower case would
// need another number of units is kept.
void ZuWStrLower(char16_t* wide, size_t length);
