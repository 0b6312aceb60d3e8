#pragma once
#include <cstddef>
#include <cstdint>

// The records that cross between a program, the database client and a
// procedure library: the SQL communication area, the descriptor area with
// its variables, and the length-prefixed character value of a procedure
// call's data argument. Pointers are 8 bytes wide; no pointer ever crosses
// the procedure server's socket (see procwire.h).

// SQL types (odd values are nullable).
inline constexpr int16_t kSqlTypeDate = 384;
inline constexpr int16_t kSqlTypeTime = 388;
inline constexpr int16_t kSqlTypeTimestamp = 392;
inline constexpr int16_t kSqlTypeBlob = 404;
inline constexpr int16_t kSqlTypeClob = 408;
inline constexpr int16_t kSqlTypeDbclob = 412;
inline constexpr int16_t kSqlTypeVarchar = 448;
inline constexpr int16_t kSqlTypeChar = 452;
inline constexpr int16_t kSqlTypeLongVarchar = 456;
inline constexpr int16_t kSqlTypeCString = 460;
inline constexpr int16_t kSqlTypeFloat = 480;
inline constexpr int16_t kSqlTypeDecimal = 484;
inline constexpr int16_t kSqlTypeBigint = 492;
inline constexpr int16_t kSqlTypeInteger = 496;
inline constexpr int16_t kSqlTypeSmallint = 500;

struct sqlname {
  int16_t length;
  char data[30];
};
static_assert(sizeof(sqlname) == 32);

struct sqlvar {
  int16_t sqltype;
  int16_t sqllen;
  char* sqldata;
  int16_t* sqlind;
  struct sqlname sqlname;
};
static_assert(sizeof(sqlvar) == 56 && offsetof(sqlvar, sqldata) == 8 &&
              offsetof(sqlvar, sqlind) == 16 && offsetof(sqlvar, sqlname) == 24);

struct sqlda {
  char sqldaid[8];  // "SQLDA   "; character 6 is '2' in the doubled form
  int32_t sqldabc;  // total size in bytes
  int16_t sqln;     // SQLVARs the area has room for
  int16_t sqld;     // SQLVARs in use
  struct sqlvar sqlvar[1];
};
static_assert(offsetof(sqlda, sqld) == 14 && offsetof(sqlda, sqlvar) == 16 &&
              sizeof(sqlda) == 16 + sizeof(sqlvar));

// The size of a descriptor area with room for n variables.
constexpr size_t SqldaSize(int n) {
  return offsetof(sqlda, sqlvar) + static_cast<size_t>(n) * sizeof(sqlvar);
}

// Whether the area is in the doubled form, where variable sqld + i holds
// the 32-bit length of the LOB in variable i in its first 4 bytes.
inline bool SqldaIsDoubled(const sqlda* area) { return area->sqldaid[6] == '2'; }

struct sqlca {
  char sqlcaid[8];   // "SQLCA   "
  int32_t sqlcabc;   // 136
  int32_t sqlcode;
  int16_t sqlerrml;  // length of the message tokens
  char sqlerrmc[70]; // message tokens, separated by 0xFF
  char sqlerrp[8];
  int32_t sqlerrd[6];
  char sqlwarn[11];
  char sqlstate[5];
};
static_assert(sizeof(sqlca) == 136 && offsetof(sqlca, sqlcode) == 12 &&
              offsetof(sqlca, sqlerrmc) == 18 && offsetof(sqlca, sqlerrd) == 96 &&
              offsetof(sqlca, sqlwarn) == 120);

// The data argument of a procedure call: a 16-bit length and the bytes.
struct sqlchar {
  int16_t length;
  char data[1];
};
static_assert(offsetof(sqlchar, data) == 2 && sizeof(sqlchar) == 4);

// Clears the area and sets its eye-catcher and size.
void SqlcaClear(sqlca* ca);
// Sets the code, the message tokens (cut to 70 bytes) and the SQLSTATE.
void SqlcaSetError(sqlca* ca, int32_t code, const char* tokens, const char* state);
