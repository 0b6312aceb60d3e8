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
const char* ZuStrCharAdvance(const char* text, int count);
char* ZuStrRChr(const char* text, const char* character);
char* ZuStrPBrk(const char* text, const char* set);

int ZuStrCmp(const char* a, const char* b);
int ZuStrCollate(const char* a, const char* b);
int ZuStrColl(const char* a, const char* b);
int ZuStrICmp(const char* a, const char* b);
int ZuStrNIEqual(const char* a, const char* b, int count);
int ZuStrEqualLower(const char* text, const char* lower);
int ZuStrNEqualLower(const char* text, const char* lower, int count);
int ZuStrCmpLower(const char* text, const char* lower);

char* ZuStrDup(const char* text);
void* ZuFillPattern(void* area, const void* pattern, size_t patternLength, size_t areaLength);
// Converts the decimal point of a number text: flag set, the locale's
// separator to '.'; flag clear, '.' to the locale's separator. Writes at most
// bufferSize bytes, never cutting a multibyte separator. 0 when a pointer is
// NULL, else 1.
int ZuConvertDecimalPoint(const char* text, char* buffer, size_t bufferSize, int toPoint);
// The routine an installed string-services provider offers under the name;
// no provider is ever installed, so always 0.
void* ZuFindStringFunction(const char* name);
