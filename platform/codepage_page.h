#pragma once
#include <locale.h>

#include <string>
#include <unordered_map>

#include "platform/codepage.h"

// What the code-page service keeps of one loaded locale. A page is never
// changed once published and never freed (another thread may still be
// reading a page that a later selection replaced); selecting a locale again
// takes its page again.
struct CodePage {
  locale_t locale = nullptr;  // LC_CTYPE and LC_COLLATE of the engine
  std::string localeName;     // the locale's own names of both categories
  CodePageKind kind = CodePageKind::SingleByte;
  std::string charset;
  int maxCharLen = 1;
  // Single-byte and double-byte pages: the Unicode character of each byte
  // read alone, NoUnicode when the byte is none by itself.
  char32_t byteUnicode[256] = {};
  // Double-byte pages: the bytes that begin a character of several bytes.
  bool leadByte[256] = {};
  // Single-byte pages: the byte of each Unicode character the page holds.
  std::unordered_map<char32_t, unsigned char> unicodeByte;
  // Bytes 0 to 127 read alone are the ASCII characters of those codes, and
  // those characters are written back as the same bytes: ASCII runs convert
  // unit for byte.
  bool asciiSame = false;
  const CodePage* older = nullptr;  // the page loaded before this one
};

inline constexpr char32_t NoUnicode = 0xFFFFFFFF;

// The engine's page, chosen from the environment on first use.
const CodePage& CurrentCodePage();

// Makes the engine's locale the calling thread's locale for a scope, for the
// standard routines that read no locale_t argument (mbrtowc, wcrtomb).
class EngineLocaleScope {
public:
  explicit EngineLocaleScope(locale_t engine) : previous_(uselocale(engine)) {}
  ~EngineLocaleScope() { uselocale(previous_); }
  EngineLocaleScope(const EngineLocaleScope&) = delete;
  EngineLocaleScope& operator=(const EngineLocaleScope&) = delete;

private:
  locale_t previous_;
};
