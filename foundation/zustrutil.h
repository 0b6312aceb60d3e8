#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/zuexport.h"

// Functions over NUL-terminated texts of the engine's code page that never
// cut a multibyte character: counts, searches, NULL-safe and
// case-insensitive comparisons, collation, copies, pattern fill and the
// decimal-point conversion of number texts.

extern "C" {
ZU_EXPORT int ZuStrCharLen(const char* text);
ZU_EXPORT char* ZuStrChr(const char* text, const char* character);
ZU_EXPORT char* ZuStrStr(const char* text, const char* search);
ZU_EXPORT char* ZuStrTok(char* text, const char* delimiters);
}

int ZuStrLen(const char* text);
// The text count characters further; NULL when it ends first.
const char* ZuStrCharAdvance(const char* text, int count);
char* ZuStrRChr(const char* text, const char* character);
char* ZuStrPBrk(const char* text, const char* set);

// Comparisons: the same pointer (two NULLs too) is equal; a NULL first text
// is below and a NULL second text above any text. Case is ignored through
// the engine's lower-case mapping; the *Lower forms map only the first text.
int ZuStrCmp(const char* a, const char* b);
int ZuStrCollate(const char* a, const char* b);
int ZuStrColl(const char* a, const char* b);
int ZuStrICmp(const char* a, const char* b);
int ZuStrNIEqual(const char* a, const char* b, int count);
int ZuStrEqualLower(const char* text, const char* lower);
int ZuStrNEqualLower(const char* text, const char* lower, int count);
int ZuStrCmpLower(const char* text, const char* lower);

// Case-insensitive searches by whole characters of the code page, compared
// through the engine's lower-case mapping: the first character of the text
// equal to the first character of `character`, and the first position where
// the pattern occurs. NULL when absent or when either text is NULL or empty.
const char* ZuStrIChr(const char* text, const char* character);
const char* ZuStrIStr(const char* text, const char* pattern);

// Reads a hexadecimal number after white space (digits of either case,
// value x 16 + digit) into *value and returns the position behind the
// digits. ZuScanHex wraps at 32 bits; ZuScanHexValue reads a pointer-wide
// value. A NULL text reads nothing and gives NULL with the value 0.
const char* ZuScanHex(const char* text, uint32_t* value);
const char* ZuScanHexValue(const char* text, uintptr_t* value);

char* ZuStrDup(const char* text);
void* ZuFillPattern(void* area, const void* pattern, size_t patternLength, size_t areaLength);
// Converts the decimal point of a number text: flag set, the locale's
// separator to '.' (unless the text has a '.' already); flag clear, '.' to the
// locale's separator. Only the first occurrence changes. The separator is
// the first character of the "intl" profile's "sDecimal", read once. Writes
// at most bufferSize bytes with the NUL, cutting a text that does not fit
// between whole characters. 0 when a pointer is NULL, else 1.
int ZuConvertDecimalPoint(const char* text, char* buffer, size_t bufferSize, int toPoint);
// Forgets the separator read, so the next conversion reads the profile again
// (for tests, with IntlProfileReload).
void ZuForgetDecimalSeparator();
// The routine an installed string-services provider offers under the name;
// no provider is ever installed, so always 0.
void* ZuFindStringFunction(const char* name);
