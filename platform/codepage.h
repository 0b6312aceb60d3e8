#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The engine's code page: the charset of the environment's LC_CTYPE locale,
// read once with newlocale/nl_langinfo_l, never by changing the process's
// global locale. UTF-8 is the normal case; a multibyte charset other than
// UTF-8 (GBK, Big5, ...) is the double-byte case; any other charset is
// single-byte, and the "C" locale counts as single-byte Latin-1.
// Every walk over narrow text by whole characters goes through here.

enum class CodePageKind { SingleByte, Utf8, DoubleByte };

// Chooses the engine's locale by name; NULL or "" takes the environment's
// (LC_ALL, then LC_CTYPE, then LANG; the "C" locale when that one is not
// installed). Returns false, and keeps the previous choice, when a named
// locale cannot be loaded. Hosts and tests call it; without a call the
// environment's locale is chosen on first use.
bool CodePageSelect(const char* localeName);

CodePageKind CodePageGetKind();
// Charset name as the locale reports it, e.g. "UTF-8", "GBK"; "ISO-8859-1"
// for the "C" locale.
const char* CodePageCharsetName();
// Whether every byte below 0x80 is the ASCII character of that code, one
// byte one character, written back as the same byte (UTF-8, Latin-1 and
// the usual double-byte pages).
bool CodePageKeepsAscii();
// Largest byte length of one character: 1 in a single-byte page, the
// charset's own maximum in a double-byte page (2 for GBK), 4 in UTF-8.
int CodePageMaxCharLen();

// Byte length of the character at p, reading at most avail bytes (SIZE_MAX
// for NUL-terminated text: no character reaches past a NUL): 0 at a NUL
// byte, -1 for an invalid or incomplete sequence.
int CodePageCharLen(const char* p, size_t avail);
// As CodePageCharLen, and stores the character's code: the byte in a
// single-byte page, the character's bytes read as one big-endian number in
// a double-byte page (lead * 256 + trail), the Unicode code point in UTF-8.
int CodePageDecode(const char* p, size_t avail, unsigned* code);
// As CodePageCharLen, and stores the character's Unicode code point; -1 also
// for a byte to which a single-byte page assigns no character.
int CodePageDecodeUnicode(const char* p, size_t avail, char32_t* unicode);
// Writes the character of that code (as CodePageDecode gives it) to out,
// which has room for 4 bytes; returns the byte count (1 for the NUL of code
// 0), 0 when the code has no character in this page.
int CodePageEncode(unsigned code, char* out);

// The byte length of the longest start of the text that holds at most
// maxBytes bytes and ends on a whole character; a byte that is no character
// counts as one.
size_t CodePageWholePrefix(std::string_view text, size_t maxBytes);

// Conversions between narrow text of the code page and UTF-16; a character
// outside the Basic Multilingual Plane is a surrogate pair. A sequence that
// does not convert is skipped; *ok (when given) tells whether all did.
std::u16string CodePageToUtf16(std::string_view text, bool* ok = nullptr);
std::string CodePageFromUtf16(std::u16string_view text, bool* ok = nullptr);
// The same, losing nothing: a byte from 0x80 to 0xFF that does not decode
// becomes the lone surrogate U+DC00 + byte, and such a lone surrogate
// becomes that byte again, so any text survives the way through UTF-16.
std::u16string CodePageToUtf16Lossless(std::string_view text);
std::string CodePageFromUtf16Lossless(std::u16string_view text);

// User-visible case mapping and collation over the engine's own locale_t.
char32_t CodePageToLower(char32_t unicode);
char32_t CodePageToUpper(char32_t unicode);
int CodePageCollate(const char* a, const char* b);

// Fixed Unicode simple case folding (lower case), independent of the
// engine's locale; used for names, whose folding must never change with the
// server's locale.
char32_t UnicodeSimpleFold(char32_t unicode);
