#pragma once
#include <cstdint>

#include "foundation/zuexport.h"

// Message numbers and their texts. Negative numbers are compile-time
// messages (-1 to -20 internal, -101 to -296 statements, declarations and
// expressions, -1001 to -1151 localized names, -5000 to -5103 embedded SQL
// and build); 0 has no text; 1 to 32767 are run-time errors (600 to 648 and
// 3001 to 3299 database-object errors). A run-time number without a text of
// its own reads "User-defined error", any other "(unknown error)".

// A message's catalog id and built-in English text.
struct MessageDefault {
  int32_t catalogId;  // 0: the message has no text
  const char* text;
};

MessageDefault MessageDefaultOf(int32_t number);

// The text of a message number: the catalog's text, else the built-in
// default, at most 255 bytes. Valid until the next call.
const char* MessageText(int32_t number);

// The built-in English text of a numbered message of the adapter, the build
// service and the builder, or NULL when the table has none.
const char* RvnMessageDefault(int32_t number);

// The numbered messages of the adapter, the build service and the builder
// (1534 to 1686, which double as their return codes): the number is the
// catalog id; a NULL default takes the text of the one table above.
extern "C" {
// The text; valid until the next call.
ZU_EXPORT const char* RVNVGetMsg(int32_t number, const char* defaultText);
// Logs "TQ5RVN<number>: <text> \n" to the error log.
ZU_EXPORT void RVNPrintErrMsg(int32_t number, const char* defaultText);
// Log the text, used as a format with the two arguments, to the error log.
ZU_EXPORT void RVNPrintErrMsgSI(int32_t number, const char* defaultFormat, const char* text,
                                int32_t value);
ZU_EXPORT void RVNPrintErrMsgSS(int32_t number, const char* defaultFormat, const char* text,
                                const char* other);
}
