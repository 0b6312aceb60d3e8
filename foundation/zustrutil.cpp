#include "foundation/zustrutil.h"

#include <cstring>

#include "foundation/zustrutil_walk.h"

namespace {

// The first (or last) place where the character of the given length stands
// in the text; NULL when the walk ends without one, and for the last also
// when it ends on an invalid sequence.
char* FindCharacter(const char* text, const char* character, int length, bool last) {
  const char* found = nullptr;
  for (const char* p = text;;) {
    int here = ZuTextCharLen(p);
    if (here < 0) return nullptr;
    if (here == 0) return const_cast<char*>(found);
    if (here == length && std::memcmp(p, character, length) == 0) {
      if (!last) return const_cast<char*>(p);
      found = p;
    }
    p += here;
  }
}

char* FindCharacter(const char* text, const char* character, bool last) {
  if (!text || !character || !*text || !*character) return nullptr;
  if (ZuSingleBytePage()) return const_cast<char*>(last ? std::strrchr(text, *character)
                                                        : std::strchr(text, *character));
  int length = ZuTextCharLen(character);
  return length > 0 ? FindCharacter(text, character, length, last) : nullptr;
}

// Whether the character of the given length is one of the set's characters.
bool InSet(const char* character, int length, const char* set) {
  for (const char* p = set;;) {
    int here = ZuTextCharLen(p);
    if (here <= 0) return false;
    if (here == length && std::memcmp(p, character, length) == 0) return true;
    p += here;
  }
}

char* hiddenPosition = nullptr;  // where ZuStrTok goes on, as strtok's

char* NextTokenMultibyte(char* p, const char* delimiters) {
  for (;;) {  // skip the delimiters in front
    int length = ZuTextCharLen(p);
    if (length == 0) {
      hiddenPosition = p;
      return nullptr;
    }
    if (length < 0 || !InSet(p, length, delimiters)) break;
    p += length;
  }
  char* token = p;
  for (;;) {
    int length = ZuTextCharLen(p);
    if (length == 0) {
      hiddenPosition = p;
      return token;
    }
    if (length > 0 && InSet(p, length, delimiters)) {
      *p = 0;
      hiddenPosition = p + length;  // behind the whole delimiter character
      return token;
    }
    p += length < 0 ? 1 : length;  // an invalid byte is a character of its own
  }
}

}  // namespace

int ZuStrLen(const char* text) {
  return text ? static_cast<int>(std::strlen(text)) : 0;
}

int ZuStrCharLen(const char* text) {
  if (!text) return 0;
  if (ZuSingleBytePage()) return static_cast<int>(std::strlen(text));
  int count = 0;
  for (const char* p = text;; ++count) {
    int length = ZuTextCharLen(p);
    if (length <= 0) return length == 0 ? count : 0;
    p += length;
  }
}

const char* ZuStrCharAdvance(const char* text, int count) {
  if (!text) return nullptr;
  for (int i = 0; i < count; ++i) {
    int length = ZuTextCharLen(text);
    if (length == 0) return nullptr;
    text += length < 0 ? 1 : length;  // an invalid byte counts as one character
  }
  return text;
}

char* ZuStrChr(const char* text, const char* character) {
  return FindCharacter(text, character, false);
}

char* ZuStrRChr(const char* text, const char* character) {
  return FindCharacter(text, character, true);
}

char* ZuStrStr(const char* text, const char* search) {
  if (!text || !search || !*text || !*search) return nullptr;
  if (ZuSingleBytePage()) return const_cast<char*>(std::strstr(text, search));
  size_t searchLength = std::strlen(search);
  for (const char* p = text;;) {
    if (std::strncmp(p, search, searchLength) == 0) return const_cast<char*>(p);
    int length = ZuTextCharLen(p);
    if (length <= 0) return nullptr;
    p += length;
  }
}

char* ZuStrPBrk(const char* text, const char* set) {
  if (!text || !set || !*text || !*set) return nullptr;
  if (ZuSingleBytePage()) return const_cast<char*>(std::strpbrk(text, set));
  for (const char* p = text;;) {
    int length = ZuTextCharLen(p);
    if (length <= 0) return nullptr;
    if (InSet(p, length, set)) return const_cast<char*>(p);
    p += length;
  }
}

char* ZuStrTok(char* text, const char* delimiters) {
  char* start = text ? text : hiddenPosition;
  if (!start) return nullptr;
  if (!delimiters) delimiters = "";
  if (ZuSingleBytePage()) return strtok_r(start, delimiters, &hiddenPosition);
  return NextTokenMultibyte(start, delimiters);
}
