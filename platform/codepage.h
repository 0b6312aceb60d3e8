#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The engine's code page: the charset of the environment's LC_CTYPE locale,
// read once with newlocale/nl_langinfo_l, never by changing the process's
// global locale. UTF-8 is the normal case; a double-byte charset (GBK, ...)
// is the double-byte case; the "C" locale counts as single-byte Latin-1.
// Every walk over narrow text by whole characters goes through here.

enum class CodePageKind { SingleByte, Utf8, DoubleByte };

// Chooses the engine's locale by name; NULL or "" takes the environment's
// (LC_ALL, then LC_CTYPE, then LANG). Returns false, and keeps the previous
// choice, when the locale cannot be loaded. Hosts and tests call it; without
// a call the environment's locale is chosen on first use.
bool CodePageSelect(const char* localeName);

CodePageKind CodePageGetKind();
// Charset name as the locale reports it, e.g. "UTF-8", "GBK", "ISO-8859-1".
const char* CodePageCharsetName();
// Largest byte length of one character: 1, 2 (double-byte) or 4 (UTF-8).
int CodePageMaxCharLen();

// Byte length of the character at p, reading at most avail bytes:
// 0 at a NUL byte, -1 for an invalid or incomplete sequence.
int CodePageCharLen(const char* p, size_t avail);
// As CodePageCharLen, and stores the character's code: the byte in a
// single-byte page, the two-byte code (lead * 256 + trail) in a double-byte
// page, the Unicode code point in UTF-8.
int CodePageDecode(const char* p, size_t avail, unsigned* code);
// Writes the character of that code (as CodePageDecode gives it) to out,
// which has room for 4 bytes; returns the byte count, 0 when the code has no
// character in this page.
int CodePageEncode(unsigned code, char* out);

// Conversions between narrow text of the code page and UTF-16. A sequence
// that does not convert is skipped; *ok (when given) tells whether all did.
std::u16string CodePageToUtf16(std::string_view text, bool* ok = nullptr);
std::string CodePageFromUtf16(std::u16string_view text, bool* ok = nullptr);

// User-visible case mapping and collation over the engine's own locale_t.
char32_t CodePageToLower(char32_t unicode);
char32_t CodePageToUpper(char32_t unicode);
int CodePageCollate(const char* a, const char* b);

// Fixed Unicode simple case folding (lower case), independent of any locale;
// used for names, whose folding must never change with the server's locale.
char32_t UnicodeSimpleFold(char32_t unicode);
