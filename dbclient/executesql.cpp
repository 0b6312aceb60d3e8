/*
 * Runs one SQL statement, with or without input parameters, on the caller's connection or on one
 * opened and closed around it. The ExecuteSQL entry points differ only in what they pass to Run,
 * which picks the connection, executes, and returns null on success or the failure text. The
 * database name and the prompt answer stay in static buffers that later calls overwrite.
 */
#include "dbclient/executesql.h"

#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbclient/clidiag.h"
#include "dbclient/cliconnect.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zumsgbox.h"

namespace {

// The chosen default database name (at most 36 characters) and whether it
// is remembered for later calls.
char databaseName[37];
bool nameRemembered = false;
char promptAnswer[64];

void Keep(const char* name) {
  std::snprintf(databaseName, sizeof databaseName, "%.36s", name == nullptr ? "" : name);
}

// The database of a call that names none and passes no handles.
const char* ChooseDatabase() {
  const char* fromEnvironment = std::getenv("TQ5DBDFT");
  // Without prompting the variable is read at each call; while it is unset, the name kept earlier
  // stays, empty at first.
  if (!DatabasePrompting()) {
    if (fromEnvironment != nullptr) Keep(fromEnvironment);
    return databaseName;
  }
  // With prompting the first choice serves later prompting calls too, even when the variable has
  // changed or the answer was empty.
  if (!nameRemembered) {
    Keep(fromEnvironment != nullptr ? fromEnvironment : PromptDatabaseName(nullptr));
    nameRemembered = true;
  }
  return databaseName;
}

SQLRETURN Execute(SQLHSTMT statement, const char* text, const SqlParameter* parameters, int count) {
  SQLCHAR* sql = reinterpret_cast<SQLCHAR*>(const_cast<char*>(text));
  if (count == 0) return SQLExecDirect(statement, sql, SQL_NTS);
  SQLRETURN rc = SQLPrepare(statement, sql, SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) return rc;
  // Binding stores only addresses, which are read at SQLExecute, so the indicators must outlive
  // the loop body.
  static SQLLEN nullIndicator = SQL_NULL_DATA;
  static SQLLEN textIndicator = SQL_NTS;
  for (int i = 0; i < count; ++i) {
    const SqlParameter& p = parameters[i];
    SQLUSMALLINT number = static_cast<SQLUSMALLINT>(i + 1);
    if (p.isInteger) {
      rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                            const_cast<int32_t*>(&p.integer), 0, nullptr);
    } else {
      // The terminator is counted, so an empty or null text gives a column size of 1 instead of 0,
      // and "abc" gives 4.
      size_t length = p.text == nullptr ? 1 : std::strlen(p.text) + 1;
      rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, length, 0,
                            const_cast<char*>(p.text == nullptr ? "" : p.text),
                            static_cast<SQLLEN>(length),
                            p.text == nullptr ? &nullIndicator : &textIndicator);
    }
    if (!SQL_SUCCEEDED(rc)) return rc;
  }
  return SQLExecute(statement);
}

char* Run(const char* text, const SqlParameter* parameters, int count, int16_t* result,
          const char* database, SQLHENV environment, SQLHDBC connection) {
  int16_t ignored = 0;
  if (result == nullptr) result = &ignored;
  // What an earlier call found out about the manager does not hold here.
  ClearCliDiagnostic();
  CliHandles handles;
  // The caller's handles are used only when no database is named; a name given along with them
  // opens a separate connection.
  if (database == nullptr && environment != nullptr) {
    handles.environment = environment;
    handles.connection = connection;
    handles.ownsConnection = false;
  } else {
    if (database == nullptr) database = ChooseDatabase();
    if (char* failure = ConnectClientDatabase(&handles.environment, &handles.connection, database)) {
      *result = SQL_ERROR;
      return failure;
    }
  }
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, handles.connection, &handles.statement);
  if (!SQL_SUCCEEDED(rc)) {
    // With no statement handle, the diagnostics are taken from the connection, where a failed
    // allocation leaves them.
    handles.statement = nullptr;
    *result = rc;
    return CheckCliReturnCode(&handles, rc);
  }
  rc = Execute(handles.statement, text, parameters, count);
  *result = rc;
  if (!SQL_SUCCEEDED(rc)) {
    char* failure = CheckCliReturnCode(&handles, rc);
    // SQL_NO_DATA, as from a DELETE that matches no row, is not an error, so CheckCliReturnCode
    // leaves the connection open and it is closed here.
    if (rc == SQL_NO_DATA && handles.ownsConnection) {
      DisconnectDatabase(handles.environment, handles.connection);
    }
    return failure;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, handles.statement);
  // The handle is already freed; CheckCliReturnCode below must not free it again.
  handles.statement = nullptr;
  if (handles.ownsConnection && DisconnectDatabase(handles.environment, handles.connection) != nullptr) {
    *result = SQL_ERROR;
    return CheckCliReturnCode(&handles, SQL_ERROR);
  }
  return nullptr;
}

}  // namespace

char* ExecuteSQLwithHandle(const char* statement, int16_t* result, const char* database,
                           SQLHENV environment, SQLHDBC connection) {
  return Run(statement, nullptr, 0, result, database, environment, connection);
}

char* ExecuteSQL(const char* statement, int16_t* result, const char* database) {
  return Run(statement, nullptr, 0, result, database, nullptr, nullptr);
}

char* ExecuteSQLwithParameters(const char* statement, const SqlParameter* parameters, int count,
                               int16_t* result, const char* database, SQLHENV environment,
                               SQLHDBC connection) {
  return Run(statement, parameters, count, result, database, environment, connection);
}

char* PromptDatabaseName(void*) {
  char answer[1025] = {};
  ZuAskInput(kMsgEnterName, answer);
  // At most 63 characters are kept, and ChooseDatabase then keeps the first 36 of those.
  std::snprintf(promptAnswer, sizeof promptAnswer, "%.63s", answer);
  return promptAnswer;
}
