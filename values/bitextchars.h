#pragma once
#include <cstdint>
#include <string_view>

// Whole characters of String text and of BSTR text. String text is in the
// engine's code page and may hold NUL bytes: a NUL, and a byte that begins
// no valid character, count as a character of one byte; in a single-byte
// page every byte is a character. In BSTR text a surrogate pair is one
// character, as Len of a Variant counts it.

// Byte length of the character at p, reading at most avail (> 0) bytes.
uint32_t CharacterBytesAt(const char* p, uint32_t avail);
// Bytes taken by the first count characters (all when there are fewer).
uint32_t CharacterOffset(const char* text, uint32_t length, uint32_t count);
// Bytes of the whole characters from the start that fit in limit bytes.
uint32_t CharactersFitting(const char* text, uint32_t length, uint32_t limit);
// Whether the engine's page is single-byte, where characters are bytes.
bool SingleBytePage();
// The character of a code, as Chr$ and String$ read codes, written to out
// (room for 4 bytes); returns its byte count, 0 when the code names no
// character of the engine's page. A single-byte page takes 0 to 255. In a
// multibyte page a code from -32768 to -1 stands for its 16 bits, so that
// a negative Asc result comes back; a double-byte page then takes codes up
// to 0xFFFF, and UTF-8 any code point but the noncharacters of the Basic
// Multilingual Plane (U+FDD0 to U+FDEF, U+FFFE and U+FFFF).
int EncodeCharacterCode(int64_t code, char* out);

// Units before the first surrogate unit (all when there is none): as many
// characters of one unit each.
size_t LeadingNonSurrogates(std::u16string_view text);
// Units of the character at unit i of the text (1, or 2 for a pair).
size_t WideCharacterUnits(std::u16string_view text, size_t i);
// Units taken by the first count characters (all when there are fewer).
size_t WideCharacterOffset(std::u16string_view text, size_t count);
size_t WideCharacterCount(std::u16string_view text);
