#pragma once
#include <cstddef>
#include <cstdint>

#include "dbclient/tq5sqleproc.h"

// The records that cross between a program, the database client and a
// procedure library: the SQL communication area, the descriptor area with
// its variables, and the length-prefixed character value of a procedure
// call's data argument, as C programs have them (tq5sqleproc.h). Pointers
// are 8 bytes wide; no pointer ever crosses the procedure server's socket
// (see procwire.h).

// SQL types (odd values are nullable).
inline constexpr int16_t kSqlTypeDate = TQ5_SQLTYPE_DATE;
inline constexpr int16_t kSqlTypeTime = TQ5_SQLTYPE_TIME;
inline constexpr int16_t kSqlTypeTimestamp = TQ5_SQLTYPE_TIMESTAMP;
inline constexpr int16_t kSqlTypeBlob = TQ5_SQLTYPE_BLOB;
inline constexpr int16_t kSqlTypeClob = TQ5_SQLTYPE_CLOB;
inline constexpr int16_t kSqlTypeDbclob = TQ5_SQLTYPE_DBCLOB;
inline constexpr int16_t kSqlTypeVarchar = TQ5_SQLTYPE_VARCHAR;
inline constexpr int16_t kSqlTypeChar = TQ5_SQLTYPE_CHAR;
inline constexpr int16_t kSqlTypeLongVarchar = TQ5_SQLTYPE_LONG_VARCHAR;
inline constexpr int16_t kSqlTypeCString = TQ5_SQLTYPE_CSTRING;
inline constexpr int16_t kSqlTypeFloat = TQ5_SQLTYPE_FLOAT;
inline constexpr int16_t kSqlTypeDecimal = TQ5_SQLTYPE_DECIMAL;
inline constexpr int16_t kSqlTypeBigint = TQ5_SQLTYPE_BIGINT;
inline constexpr int16_t kSqlTypeInteger = TQ5_SQLTYPE_INTEGER;
inline constexpr int16_t kSqlTypeSmallint = TQ5_SQLTYPE_SMALLINT;

// The records' layout, which programs in C and stored files rely on.
static_assert(sizeof(sqlname) == 32);
static_assert(sizeof(sqlvar) == 56 && offsetof(sqlvar, sqldata) == 8 &&
              offsetof(sqlvar, sqlind) == 16 && offsetof(sqlvar, sqlname) == 24);
static_assert(offsetof(sqlda, sqld) == 14 && offsetof(sqlda, sqlvar) == 16 &&
              sizeof(sqlda) == 16 + sizeof(sqlvar));
static_assert(sizeof(sqlca) == 136 && offsetof(sqlca, sqlcode) == 12 &&
              offsetof(sqlca, sqlerrmc) == 18 && offsetof(sqlca, sqlerrd) == 96 &&
              offsetof(sqlca, sqlwarn) == 120);
static_assert(offsetof(sqlchar, data) == 2 && sizeof(sqlchar) == 4);

// The size of a descriptor area with room for n variables.
constexpr size_t SqldaSize(int n) {
  return offsetof(sqlda, sqlvar) + static_cast<size_t>(n) * sizeof(sqlvar);
}

// Whether the area is in the doubled form, where variable sqld + i holds
// the 32-bit length of the LOB in variable i in its first 4 bytes.
inline bool SqldaIsDoubled(const sqlda* area) { return area->sqldaid[6] == '2'; }

// Clears the area and sets its eye-catcher and size.
void SqlcaClear(sqlca* ca);
// Sets the code, the message tokens (cut to 70 bytes, NUL-padded, their
// length in sqlerrml) and the SQLSTATE.
void SqlcaSetError(sqlca* ca, int32_t code, const char* tokens, const char* state);
// Pads the message tokens after their sqlerrml bytes with blanks in place of
// NULs, as a BASIC String * 70 is padded, so that RTrim$ ends them: for a
// BASIC program's SQLCA (a C caller reads sqlerrml bytes, and keeps NULs).
void SqlcaPadTokens(sqlca* ca);
