/*
 * Exports C functions that let BASIC code hold its own database connection, call a stored
 * procedure, and exchange addresses and packed decimals. opendb files the new handles in the
 * connection table and hands back one id twice; closedb later takes one word for the connection
 * and the other for the environment. The address functions turn pointers into Doubles and the data
 * functions turn them back, so a variable must still exist when its address is used.
 */
#include "helperlib/tq5rvn.h"

#include <sql.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "dbclient/cliconnect.h"
#include "dbclient/database.h"
#include "dbclient/tq5sqleproc.h"
#include "helperlib/handletable.h"
#include "helperlib/packeddecimal.h"
#include "values/biarray.h"

namespace {

// closedb's answer for a pair that names nothing.
constexpr int16_t kNoConnection = -2;

// A CLI code as the helpers answer it: success with information is success.
int16_t Answer(SQLRETURN code) { return code == SQL_SUCCESS_WITH_INFO ? SQL_SUCCESS : int16_t(code); }

double AddressValue(const void* address) {
  return static_cast<double>(reinterpret_cast<uintptr_t>(address));
}

template <typename Value>
const Value* AddressOf(double address) {
  // An address of 0 comes back as NULL, which the number readers answer with 0 and dataStr passes
  // on.
  return reinterpret_cast<const Value*>(static_cast<uintptr_t>(address));
}

// Connects with the user id and password given; an empty user id takes the
// client layer's own road (the cached credentials, or a prompt).
bool Connect(const char* database, const char* userId, const char* password,
             ConnectionHandles* handles) {
  char* failure = userId == nullptr || *userId == '\0'
                      ? ConnectClientDatabase(&handles->environment, &handles->connection, database)
                      : ConnectDatabaseAs(&handles->environment, &handles->connection, database,
                                          userId, password);
  return failure == nullptr;
}

}  // namespace

int16_t opendb(const char* database, const char* userId, const char* password, int32_t* handles) {
  if (handles == nullptr) return SQL_ERROR;
  // Cleared before anything can fail: ids start at 1, so after a failed opendb the words name no
  // connection.
  handles[0] = handles[1] = 0;
  ConnectionHandles opened;
  if (!Connect(database != nullptr && *database != '\0' ? database : nullptr, userId, password, &opened))
    return SQL_ERROR;
  int32_t id = KeepConnection(opened);
  if (id == 0) {
    SQLDisconnect(opened.connection);
    SQLFreeHandle(SQL_HANDLE_DBC, opened.connection);
    SQLFreeHandle(SQL_HANDLE_ENV, opened.environment);
    return SQL_ERROR;
  }
  handles[0] = handles[1] = id;
  return SQL_SUCCESS;
}

int16_t closedb(int32_t* handles) {
  if (handles == nullptr) return kNoConnection;
  ConnectionHandles* connection = ConnectionOf(handles[1]);
  if (connection == nullptr || connection->connection == SQL_NULL_HDBC) return kNoConnection;
  int16_t result = SQL_SUCCESS;
  SQLRETURN code = SQLDisconnect(connection->connection);
  if (Answer(code) != SQL_SUCCESS) result = Answer(code);
  code = SQLFreeHandle(SQL_HANDLE_DBC, connection->connection);
  if (result == SQL_SUCCESS) result = Answer(code);
  connection->connection = SQL_NULL_HDBC;
  // The entry survives this call while it still holds the environment handle, which the second
  // half finds through handles[0]. CLI wants a connection freed before its environment.
  ForgetConnectionIfFreed(handles[1]);
  handles[1] = 0;
  if (result != SQL_SUCCESS) return result;
  ConnectionHandles* environment = ConnectionOf(handles[0]);
  if (environment == nullptr || environment->environment == SQL_NULL_HENV) return kNoConnection;
  code = SQLFreeHandle(SQL_HANDLE_ENV, environment->environment);
  environment->environment = SQL_NULL_HENV;
  ForgetConnectionIfFreed(handles[0]);
  handles[0] = 0;
  return Answer(code);
}

int32_t rvnproc(const char* procedure, void* data, sqlda* input, sqlda* output, sqlca* ca) {
  return sqleproc_api(procedure, static_cast<sqlchar*>(data), input, output, ca);
}

double addr(void* variable) { return AddressValue(variable); }

double addrStr(const char* text) { return AddressValue(text); }

double addrarray(const ArrayDescriptor* descriptor) {
  return descriptor == nullptr ? 0 : AddressValue(descriptor->data);
}

const char* dataStr(double address) { return AddressOf<char>(address); }

int16_t dataInt(double address) {
  const int16_t* value = AddressOf<int16_t>(address);
  return value == nullptr ? 0 : *value;
}

int32_t dataLng(double address) {
  const int32_t* value = AddressOf<int32_t>(address);
  return value == nullptr ? 0 : *value;
}

double dataDbl(double address) {
  const double* value = AddressOf<double>(address);
  return value == nullptr ? 0 : *value;
}

const char* dataDec(BiString* buffer, int32_t precisionScale, int32_t size) {
  // For example, 0x0205 is precision 5 and scale 2. A byte above 127 turns negative here, which
  // PackedDecimalText refuses.
  int precision = static_cast<int8_t>(precisionScale & 0xFF);
  int scale = static_cast<int8_t>((precisionScale >> 8) & 0xFF);
  if (buffer == nullptr || buffer->text == nullptr || size <= 0) return "";
  // The String's own bytes and the NUL after them, never more.
  const size_t room = std::min<size_t>(size_t(size), size_t(buffer->length & BiStringLengthMask) + 1);
  // Built apart from the String, because the result overwrites the packed bytes it is read from.
  // With precision 5 and scale 2 the bytes 0x12 0x34 0x5D become "-123.45", 7 characters and a
  // NUL, so room must be at least 8.
  std::string text;
  if (!PackedDecimalText(reinterpret_cast<unsigned char*>(buffer->text), room, precision, scale, &text) ||
      text.size() + 1 > room)
    return "";
  // Only the bytes are replaced: the String's length stays as it was, and bytes after the new NUL
  // keep their old values.
  std::memcpy(buffer->text, text.c_str(), text.size() + 1);
  return buffer->text;
}
