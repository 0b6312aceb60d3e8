#pragma once
#include <sql.h>

#include <cstdint>
#include <string>

#include "dbclient/sqlda.h"

// Host variables of the run-time SQL services: what a compiled module
// hands over for each (its SQL type and length, sqlda.h, the address of
// its storage and of its indicator), bound to a statement's marker as a
// parameter on input and filled from a result column on output.
//
// Storage by type: SMALLINT, INTEGER, BIGINT and FLOAT (8: double, 4:
// float) as the machine's numbers; CHAR and the date and time types as
// `length` bytes padded with blanks (trailing blanks are padding and are
// not sent); VARCHAR and LONG VARCHAR as a 16-bit length and `length`
// bytes; the C string as `length` bytes with its terminator. An indicator
// below 0 sends NULL; on output it gets -1 for NULL, the full length of a
// truncated text, else 0. A text cut on output keeps the whole characters
// of the engine's code page that fit, and a fixed-length one is filled
// with blanks after them.

struct HostVariable {
  int16_t type = 0;
  int32_t length = 0;
  char* data = nullptr;
  int16_t* indicator = nullptr;
};

// Whether the services take a variable of the SQL type (either
// nullability) and length.
bool IsHostVariableType(int16_t type, int32_t length);

// Whether the SQL type is a LOB (BLOB, CLOB, DBCLOB): a 32-bit length and
// up to `length` bytes, which only the arguments of a procedure call take.
bool IsLobHostVariable(int16_t type);

// Whether the services take a variable of the SQL type and length as text.
bool IsTextHostVariable(int16_t type, int32_t length);

// The text of a variable of a text type, as it is sent: without the
// padding of a fixed-length one.
std::string HostVariableText(const HostVariable& variable);

// Where an input value lives until its statement has run.
struct BoundInput {
  std::string text;
  int64_t integer = 0;
  double real = 0;
  float single = 0;
  SQLLEN length = 0;
};

// Binds the variable to marker `number`.
SQLRETURN BindHostVariable(SQLHSTMT statement, SQLUSMALLINT number, const HostVariable& variable,
                           BoundInput* value);

// A fixed-length text that came back from a procedure call, whose reply
// pads it with NULs: the NULs at its end become blanks, as a FETCH pads
// it. Other variables are left as they are.
void PadCalledText(const HostVariable& variable);

// Fills the variable from result column `column` of the current row.
// Returns 0, or the negative SQLCODE it left in the SQLCA; a truncation
// sets SQLWARN0 and SQLWARN1.
int32_t FillHostVariable(SQLHSTMT statement, SQLUSMALLINT column, const HostVariable& variable, sqlca* ca);
