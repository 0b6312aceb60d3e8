#include "dbclient/clidiag.h"

#include <sqlext.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "dbclient/proccaller.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"

namespace {

char diagnosticBuffer[kDiagnosticBufferSize];
// Whether the last diagnostics told that the manager is down, and the
// connection they came from: only that connection is left alone by a
// disconnect, never the other connections of the process.
bool managerDown = false;
SQLHDBC downConnection = nullptr;

// The native code by which a driver tells that the manager is not started.
constexpr SQLINTEGER kNativeManagerNotStarted = 1032;
// What the buffer starts with then, for readers of its text.
constexpr char kManagerNotStartedText[] = "[QEV][CLI Driver] SQL1032N";

struct ClientDiagnostic {
  bool pending = false;
  char sqlstate[6] = {};
  std::string text;
};
ClientDiagnostic clientDiagnostic;

void Remember(const char* text) {
  std::snprintf(diagnosticBuffer, sizeof diagnosticBuffer, "%s", text);
}

// Prints one diagnostic (of the connection, or of none) and remembers its
// text. The manager counts as down when a driver's connect failed with the
// connection class 08, or the driver's native code says so; a refusal of
// the client's own never marks it.
void PrintOne(const char* sqlstate, SQLINTEGER native, const char* text, bool failedConnect,
              SQLHDBC connection) {
  PrintToConsole("\n **** %s *****\n", RVNVGetMsg(kMsgErrorHeading, "ERROR"));
  PrintToConsole("         SQLSTATE: %s\n", sqlstate);
  PrintToConsole(RVNVGetMsg(kMsgNativeErrorCode, "Native Error Code: %ld\n"),
              static_cast<long>(native));
  PrintToConsole("%s \n", text);
  Remember(text);
  if (native == kNativeManagerNotStarted) {
    size_t prefix = sizeof kManagerNotStartedText - 1;
    if (std::strlen(diagnosticBuffer) < prefix) {
      Remember(kManagerNotStartedText);
    } else {
      std::memcpy(diagnosticBuffer, kManagerNotStartedText, prefix);
    }
  }
  if (native == kNativeManagerNotStarted || (failedConnect && std::strncmp(sqlstate, "08", 2) == 0)) {
    managerDown = true;
    downConnection = connection;
  }
}

void RememberHint() {
  std::string hint = RVNVGetMsg(kMsgPossibleCauses, "Possible causes of the error include: \n");
  hint += RVNVGetMsg(kMsgCauseProfileScript,
                     " a. The tq5profile script was not executed (KEO client only).\n");
  hint += RVNVGetMsg(kMsgCauseManagerNotStarted, " b. The TQ5 database manager is not started.\n");
  hint += RVNVGetMsg(kMsgCauseConnectReset,
                     " c. There is a missing CONNECT RESET in the application.\n");
  Remember(hint.c_str());
}

void RollBack(CliHandles* handles) {
  SQLRETURN rc = handles->connection == nullptr
                     ? SQL_ERROR
                     : SQLEndTran(SQL_HANDLE_DBC, handles->connection, SQL_ROLLBACK);
  PrintToConsole("%s\n", SQL_SUCCEEDED(rc)
                          ? RVNVGetMsg(kMsgRollbackSuccessful, "Rollback Successful, Exiting application")
                          : RVNVGetMsg(kMsgRollbackFailed, "Rollback Failed, Exiting application"));
}

// Closes a connection this code opened: disconnects it (unless it never
// connected or the manager is down), then frees both handles.
void CloseOwnConnection(CliHandles* handles) {
  if (!handles->ownsConnection) return;
  std::string kept = diagnosticBuffer;
  bool wasDown = managerDown;
  if (handles->connected && !wasDown && handles->connection != nullptr &&
      !SQL_SUCCEEDED(SQLDisconnect(handles->connection))) {
    PrintCliDiagnostics(handles->environment, handles->connection, nullptr);
  }
  if (handles->connection == downConnection) downConnection = nullptr;
  if (handles->connection != nullptr) SQLFreeHandle(SQL_HANDLE_DBC, handles->connection);
  if (handles->environment != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, handles->environment);
  handles->environment = nullptr;
  handles->connection = nullptr;
  // The failure that brought us here is what the caller is told.
  Remember(kept.c_str());
  managerDown = wasDown;
}

int PrintDiagnostics(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, bool failedConnect);

void FreeStatement(CliHandles* handles) {
  if (handles->statement == nullptr) return;
  SQLFreeHandle(SQL_HANDLE_STMT, handles->statement);
  handles->statement = nullptr;
}

}  // namespace

void PrintToConsole(const char* format, ...) {
  if (InProcedureWorker()) return;
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
}

char* CliDiagnosticBuffer() { return diagnosticBuffer; }

void ClearCliDiagnostic() {
  diagnosticBuffer[0] = '\0';
  managerDown = false;
}

bool CliManagerDown() { return managerDown; }

void SetClientDiagnostic(const char* sqlstate, const char* text) {
  clientDiagnostic.pending = true;
  std::snprintf(clientDiagnostic.sqlstate, sizeof clientDiagnostic.sqlstate, "%s", sqlstate);
  clientDiagnostic.text = text;
}

int PrintCliDiagnostics(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement) {
  return PrintDiagnostics(environment, connection, statement, false);
}

namespace {

int PrintDiagnostics(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, bool failedConnect) {
  ClearCliDiagnostic();
  bool any = false;
  if (clientDiagnostic.pending) {
    clientDiagnostic.pending = false;
    PrintOne(clientDiagnostic.sqlstate, 0, clientDiagnostic.text.c_str(), false, nullptr);
    any = true;
  }
  SQLSMALLINT type = SQL_HANDLE_ENV;
  SQLHANDLE handle = environment;
  if (statement != nullptr) {
    type = SQL_HANDLE_STMT;
    handle = statement;
  } else if (connection != nullptr) {
    type = SQL_HANDLE_DBC;
    handle = connection;
  }
  if (handle != nullptr) {
    for (SQLSMALLINT record = 1;; ++record) {
      SQLCHAR sqlstate[6] = {};
      SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      SQLRETURN rc = SQLGetDiagRec(type, handle, record, sqlstate, &native, text,
                                   sizeof text, &length);
      if (!SQL_SUCCEEDED(rc)) break;
      PrintOne(reinterpret_cast<char*>(sqlstate), native, reinterpret_cast<char*>(text),
               failedConnect && type == SQL_HANDLE_DBC, connection);
      any = true;
    }
  }
  if (!any) RememberHint();
  return -1;
}

}  // namespace

char* CheckCliReturnCode(CliHandles* handles, SQLRETURN code) {
  if (code == SQL_SUCCESS) return nullptr;
  PrintDiagnostics(handles->environment, handles->connection, handles->statement, !handles->connected);
  if (!handles->connected && code != SQL_SUCCESS_WITH_INFO) {
    // A connect that failed began no transaction: there is nothing to roll
    // back, and the caller goes on with the failure.
    CloseOwnConnection(handles);
    return diagnosticBuffer;
  }
  switch (code) {
    case SQL_SUCCESS_WITH_INFO:
      PrintToConsole("\n ** %s\n", RVNVGetMsg(kMsgWarningContinuing, "Warning Message, application continuing"));
      return nullptr;
    case SQL_NO_DATA:
      PrintToConsole("\n ** %s ** \n", RVNVGetMsg(kMsgNoDataFound, "No Data Found"));
      FreeStatement(handles);
      return diagnosticBuffer;
    case SQL_ERROR:
    case SQL_INVALID_HANDLE:
      PrintToConsole("\n ** %s **\n",
                  RVNVGetMsg(kMsgFatalRollingBack, "FATAL ERROR, Attempting to rollback transaction"));
      break;
    default:
      PrintToConsole("\n ** %s ** \n", RVNVGetMsg(kMsgInvalidReturnCode, "Invalid Return Code"));
      PrintToConsole("\n ** %s ** \n", RVNVGetMsg(kMsgAttemptingRollback, "Attempting to rollback transaction"));
      break;
  }
  FreeStatement(handles);
  RollBack(handles);
  CloseOwnConnection(handles);
  return diagnosticBuffer;
}

char* DisconnectDatabase(SQLHENV environment, SQLHDBC connection) {
  if (connection == nullptr || connection == downConnection) return diagnosticBuffer;
  SQLRETURN rc = SQLDisconnect(connection);
  if (!SQL_SUCCEEDED(rc)) {
    PrintCliDiagnostics(environment, connection, nullptr);
    return diagnosticBuffer;
  }
  rc = SQLFreeHandle(SQL_HANDLE_DBC, connection);
  if (!SQL_SUCCEEDED(rc)) {
    PrintCliDiagnostics(environment, connection, nullptr);
    return diagnosticBuffer;
  }
  rc = SQLFreeHandle(SQL_HANDLE_ENV, environment);
  if (!SQL_SUCCEEDED(rc)) {
    PrintCliDiagnostics(environment, nullptr, nullptr);
    return diagnosticBuffer;
  }
  return nullptr;
}
