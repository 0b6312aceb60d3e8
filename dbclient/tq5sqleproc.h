#ifndef TQ5SQLEPROC_H
#define TQ5SQLEPROC_H
/* The stored-procedure call of the client library libtq5cli.so, for C
   programs (C99 or later) and C++ ones: the records a call takes, the SQL
   communication area (SQLCA) and the descriptor area (SQLDA) with its
   variables, and the calls. Pointers are 8 bytes wide. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* SQL types of a descriptor variable (an odd value: nullable, with an
   indicator). */
enum {
  TQ5_SQLTYPE_DATE = 384,
  TQ5_SQLTYPE_TIME = 388,
  TQ5_SQLTYPE_TIMESTAMP = 392,
  TQ5_SQLTYPE_BLOB = 404,
  TQ5_SQLTYPE_CLOB = 408,
  TQ5_SQLTYPE_DBCLOB = 412,
  TQ5_SQLTYPE_VARCHAR = 448,
  TQ5_SQLTYPE_CHAR = 452,
  TQ5_SQLTYPE_LONG_VARCHAR = 456,
  TQ5_SQLTYPE_CSTRING = 460,
  TQ5_SQLTYPE_FLOAT = 480,
  TQ5_SQLTYPE_DECIMAL = 484,
  TQ5_SQLTYPE_BIGINT = 492,
  TQ5_SQLTYPE_INTEGER = 496,
  TQ5_SQLTYPE_SMALLINT = 500
};

struct sqlname {
  int16_t length;
  char data[30];
};

/* A variable: its type, its length, where its value lies and where its
   indicator (NULL: none). */
struct sqlvar {
  int16_t sqltype;
  int16_t sqllen;
  char* sqldata;
  int16_t* sqlind;
  struct sqlname sqlname;
};

/* A descriptor area: "SQLDA   " (character 6 is '2' in the doubled form,
   where variable sqld + i holds the 32-bit length of the LOB in variable i
   in its first 4 bytes), its size, the variables it has room for and
   those in use. */
struct sqlda {
  char sqldaid[8];
  int32_t sqldabc;
  int16_t sqln;
  int16_t sqld;
  struct sqlvar sqlvar[1];
};

/* The size in bytes of a descriptor area with room for n variables. */
#define TQ5_SQLDA_SIZE(n) (offsetof(struct sqlda, sqlvar) + (size_t)(n) * sizeof(struct sqlvar))

/* The SQL communication area: the outcome of a call. */
struct sqlca {
  char sqlcaid[8];   /* "SQLCA   " */
  int32_t sqlcabc;   /* 136 */
  int32_t sqlcode;   /* 0 success, negative an error */
  int16_t sqlerrml;  /* length of the message tokens */
  char sqlerrmc[70]; /* message tokens, separated by 0xFF */
  char sqlerrp[8];
  int32_t sqlerrd[6];
  char sqlwarn[11];
  char sqlstate[5];
};

/* The data argument of a procedure call: a 16-bit length and the bytes. */
struct sqlchar {
  int16_t length;
  char data[1];
};

/* Runs the stored procedure "path!entry" in a worker of the procedure
   server with the data (NULL: none), the input and output areas (either
   may be NULL) and the SQLCA. On return the output area's buffers and
   indicators hold what the procedure left and the SQLCA is the
   procedure's; when the call could not be made or did not finish, the
   SQLCA holds the client's error. Returns the SQLCA's SQLCODE. */
int sqleproc_api(const char* procedure, struct sqlchar* data, struct sqlda* input, struct sqlda* output,
                 struct sqlca* ca);

/* Names the database that the embedded SQL of the procedures this process
   calls runs on (NULL: back to the environment variable TQ5DBDFT). */
void sqleproc_set_database(const char* database);

#ifdef __cplusplus
}
#endif

#endif
