/*
 * The public connect functions all end in Connect, which allocates an environment and a connection
 * handle, chooses credentials, opens the database and hands the handles out only on success.
 * Failures go through CheckCliReturnCode, whose buffer becomes the return value. Typed credentials
 * sit in one static record, filled and wiped within a single Connect call.
 */
#include "dbclient/cliconnect.h"

#include <sqlext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbclient/clidiag.h"
#include "dbclient/consoleline.h"
#include "dbclient/database.h"
#include "dbclient/uidcache.h"

namespace {

bool prompting = true;

// Credentials typed at the prompt; wiped after each connect.
struct PromptedCredentials {
  char userId[24];
  char password[32];
  bool typed;
};
PromptedCredentials prompted;

// explicit_bzero is not optimised away as a dead store. It also resets typed, so a later connect
// does not take the empty record for an answer.
void WipePrompted() { explicit_bzero(&prompted, sizeof prompted); }

void AskCredentials() {
  WipePrompted();
  std::printf(">Enter User id:\n");
  // The reads use the descriptor directly, so stdio would not flush a buffered prompt by itself.
  std::fflush(stdout);
  ReadConsoleLine(STDIN_FILENO, prompted.userId, sizeof prompted.userId, true);
  std::printf(">Enter password:\n");
  std::fflush(stdout);
  ReadConsoleLine(STDIN_FILENO, prompted.password, sizeof prompted.password, false);
  prompted.typed = true;
}

// Names the database that a failed connect was for (after its
// diagnostics), when one is named.
void PrintRefusedDatabase(const char* database) {
  if (database == nullptr || database[0] == '\0') database = std::getenv("TQ5DBDFT");
  if (database == nullptr || database[0] == '\0') return;
  PrintToConsole("\n ** No connection to the database \"%s\" **\n", database);
}

// Connects with the credentials given (userId not NULL), else with those
// typed at the prompt or kept in the user-id cache.
char* Connect(SQLHENV* environment, SQLHDBC* connection, const char* database, bool mayPrompt,
              const char* givenUserId = nullptr, const char* givenPassword = nullptr) {
  ClearCliDiagnostic();
  CliHandles handles;
  // While this is false, CheckCliReturnCode treats an error as a failed connect and attempts no
  // rollback.
  handles.connected = false;
  *environment = nullptr;
  *connection = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles.environment);
  if (!SQL_SUCCEEDED(rc)) {
    handles.environment = nullptr;
    return CheckCliReturnCode(&handles, rc);
  }
  // ODBC requires the version to be set before a connection handle is allocated from the
  // environment.
  SQLSetEnvAttr(handles.environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  rc = SQLAllocHandle(SQL_HANDLE_DBC, handles.environment, &handles.connection);
  if (!SQL_SUCCEEDED(rc)) {
    handles.connection = nullptr;
    return CheckCliReturnCode(&handles, rc);
  }
  if (mayPrompt && !prompting && std::getenv("PROMPTPW") != nullptr) AskCredentials();
  const char* userId = nullptr;
  const char* password = nullptr;
  // A given user id wins over typed credentials, and those win over the cache. A null password
  // given with a user id counts as empty.
  if (givenUserId != nullptr) {
    userId = givenUserId;
    password = givenPassword == nullptr ? "" : givenPassword;
  } else if (prompted.typed) {
    userId = prompted.userId;
    password = prompted.password;
  } else {
    CachedCredentials(database, &userId, &password);
  }
  rc = OpenNamedDatabase(handles.connection, database, userId, password);
  // userId and password may point into the prompted record, so the wipe has to wait for the
  // connect to return. Standing before the result check, it covers success and failure alike.
  WipePrompted();
  if (!SQL_SUCCEEDED(rc)) {
    char* failure = CheckCliReturnCode(&handles, rc);
    PrintRefusedDatabase(database);
    return failure;
  }
  // A connect that succeeded with a warning also returns null and leaves the diagnostic empty.
  ClearCliDiagnostic();
  *environment = handles.environment;
  *connection = handles.connection;
  return nullptr;
}

}  // namespace

char* ConnectDatabase(SQLHENV* environment, SQLHDBC* connection, const char* database) {
  return Connect(environment, connection, database, false);
}

char* ConnectDatabaseWithPrompt(SQLHENV* environment, SQLHDBC* connection, const char* database) {
  return Connect(environment, connection, database, true);
}

char* ConnectDatabaseAs(SQLHENV* environment, SQLHDBC* connection, const char* database,
                        const char* userId, const char* password) {
  return Connect(environment, connection, database, false, userId, password);
}

void SetDatabasePrompting(bool on) { prompting = on; }
bool DatabasePrompting() { return prompting; }

char* ConnectClientDatabase(SQLHENV* environment, SQLHDBC* connection, const char* database) {
  // With prompting off, the second branch still asks for credentials only if PROMPTPW is set;
  // otherwise both branches use the cache.
  return prompting ? ConnectDatabase(environment, connection, database)
                   : ConnectDatabaseWithPrompt(environment, connection, database);
}
