#pragma once
#include <sql.h>

#include <cstdint>

// The connections opendb made, by small ids (1 up); BASIC holds only the
// ids, never a handle. An id the table lacks names nothing.
struct ConnectionHandles {
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC connection = SQL_NULL_HDBC;
};

// Keeps the handles under a new id; 0 when the table is full.
int32_t KeepConnection(const ConnectionHandles& handles);
// The handles of an id, NULL when it names none.
ConnectionHandles* ConnectionOf(int32_t id);
// Forgets the id once both its handles are freed.
void ForgetConnectionIfFreed(int32_t id);
