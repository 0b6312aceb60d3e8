#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "foundation/zuexport.h"

struct sqlca;
struct sqlda;
struct ArrayDescriptor;

// The helper library that BASIC procedures declare (INCLUDE/TQ5RVN.BAS):
// their own database connection, a call of another stored procedure,
// addresses of values and values at addresses, and packed decimals as text.
// An address crosses as a Double equal to it (exact for every address of
// this machine; BASIC has no 8-byte integer).
extern "C" {
// Connects to the database (empty: the default one) with the user id and
// password; an empty user id takes the process's cached credentials or
// asks for them. handles[0] and handles[1] get the connection's id. The
// first failing CLI code, else 0.
ZU_EXPORT int16_t opendb(const char* database, const char* userId, const char* password,
                         int32_t* handles);
// Disconnects and frees what opendb made: -2 when handles[1], then
// handles[0], names no open connection; the first failing CLI code; else 0.
// Each word is 0 once its part is freed.
ZU_EXPORT int16_t closedb(int32_t* handles);
// Runs another stored procedure through the procedure server.
ZU_EXPORT int32_t rvnproc(const char* procedure, void* data, sqlda* input, sqlda* output,
                          sqlca* ca);
ZU_EXPORT double addr(void* variable);
ZU_EXPORT double addrStr(const char* text);
// The data address of the array, 0 for an array without elements.
ZU_EXPORT double addrarray(const ArrayDescriptor* descriptor);
ZU_EXPORT const char* dataStr(double address);
ZU_EXPORT int16_t dataInt(double address);
ZU_EXPORT int32_t dataLng(double address);
ZU_EXPORT double dataDbl(double address);
// Turns the packed decimal in the String (by reference: its cell) into its
// text (a sign, the digits with "." before the scale's digits), written
// over the String's bytes when it fits in them, their NUL included, and in
// the size; nothing is read or written past the String whatever the size
// says. The word holds the precision (1 to 31) in its low byte and the
// scale (0 to the precision) in the next. Returns the String's text, or an
// empty text with the String as it was when the text does not fit or the
// value is not a packed decimal of that precision.
ZU_EXPORT const char* dataDec(BiString* buffer, int32_t precisionScale, int32_t size);
}
