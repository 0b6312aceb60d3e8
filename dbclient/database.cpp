#include "dbclient/database.h"

#include <sqlext.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbclient/clidiag.h"
#include "dbclient/clientschema.h"
#include "dbclient/envseconds.h"

namespace {

// How long a statement waits for a lock: TQ5DBWAIT seconds (0: it does not
// wait), else 30.
constexpr SecondsVariable kDatabaseWait = {"TQ5DBWAIT", 0, 3600, 30};

// Characters that would end or add an attribute of a connection string.
constexpr char kConnectionStringSpecials[] = ";={}[]()?*,!@";

bool MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  return MakeDirectory(path.substr(0, slash)) && mkdir(path.c_str(), 0700) == 0;
}

bool IsConfiguredDataSource(const char* name) {
  SQLHENV environment = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) return false;
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  bool found = false;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR source[SQL_MAX_DSN_LENGTH + 1] = {};
    SQLCHAR description[256] = {};
    SQLSMALLINT sourceLength = 0, descriptionLength = 0;
    SQLRETURN rc = SQLDataSources(environment, direction, source, sizeof source, &sourceLength,
                                  description, sizeof description, &descriptionLength);
    if (!SQL_SUCCEEDED(rc)) break;
    if (std::strcmp(reinterpret_cast<char*>(source), name) == 0) {
      found = true;
      break;
    }
    direction = SQL_FETCH_NEXT;
  }
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  return found;
}

// Runs a statement of the client's own on the connection; false when it
// failed. Its answer, when it has one, goes into *answer (its first
// column of its first row).
bool RunOwnStatement(SQLHDBC connection, const std::string& text, std::string* answer = nullptr) {
  SQLHSTMT statement = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return false;
  SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
  bool ran = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
  if (ran && answer != nullptr) {
    char value[64] = {};
    SQLLEN length = 0;
    ran = SQL_SUCCEEDED(SQLFetch(statement)) &&
          SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof value, &length));
    *answer = ran ? value : "";
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return ran;
}

// The embedded database keeps a write-ahead log, so that readers and one
// writer never wait on each other: a program's open read does not hold
// back the commit of a procedure it calls. The switch needs the file to
// itself and is tried before the connection waits for locks; a file that
// cannot switch (another connection reads it now, its directory cannot be
// written, its file system has no shared memory for the log's index)
// keeps its journal and works as before.
void UseWriteAheadLog(SQLHDBC connection) {
  std::string mode;
  if (!RunOwnStatement(connection, "PRAGMA journal_mode", &mode) || strcasecmp(mode.c_str(), "wal") == 0) return;
  RunOwnStatement(connection, "PRAGMA journal_mode = WAL");
}

SQLRETURN Refuse(const char* sqlstate, const std::string& text) {
  SetClientDiagnostic(sqlstate, text.c_str());
  return SQL_ERROR;
}

SQLRETURN OpenEmbedded(SQLHDBC connection, const char* name) {
  std::string directory = DatabaseDirectory();
  if (directory.empty()) return Refuse("08001", "The database directory cannot be made");
  if (directory.find_first_of(";{}") != std::string::npos) {
    return Refuse("08001", "The database directory holds ';', '{' or '}': " + directory);
  }
  // With the log, a commit is durable once the log is synced: FULL syncs
  // it at every commit (NORMAL would leave the last commits to a power
  // failure). The driver's own wait (Timeout) is the shortest, a
  // millisecond: the connection waits for locks as the lock wait set
  // after the switch says.
  std::string text = "DRIVER=SQLite3;Database=" + directory + "/" + name + ".db;Timeout=1;SyncPragma=FULL;";
  SQLRETURN rc = SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr,
                                  0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) return rc;
  UseWriteAheadLog(connection);
  SetLockWait(connection, true, DatabaseWaitMilliseconds());
  return rc;
}

}  // namespace

bool IsPlainDatabaseName(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '.') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ' ') return false;
    if (std::strchr(kConnectionStringSpecials, c) != nullptr) return false;
  }
  return true;
}

std::string DatabaseNameLengthProblem(const char* name) {
  if (name == nullptr || std::strlen(name) <= kDatabaseNameMax) return {};
  return "A database name has at most " + std::to_string(kDatabaseNameMax) + " characters: " + name;
}

std::string DatabaseDirectory() {
  std::string directory = DatabaseDirectoryName();
  return !directory.empty() && MakeDirectory(directory) ? directory : std::string{};
}

std::string DatabaseDirectoryName() {
  std::string directory;
  if (const char* set = std::getenv("TQ5DBDIR"); set != nullptr && set[0] != '\0') {
    directory = set;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    directory = std::string(data) + "/tq5";
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    directory = std::string(home) + "/.local/share/tq5";
  } else {
    return {};
  }
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

int DatabaseWaitMilliseconds() {
  // A value outside the range refuses the connection (OpenNamedDatabase)
  // before any statement waits.
  return static_cast<int>(EnvironmentSeconds(kDatabaseWait).value_or(kDatabaseWait.fallback) * 1000);
}

bool SetLockWait(SQLHDBC connection, bool sqlite, int milliseconds) {
  // The SQLite driver steps a statement that stayed busy a second time,
  // which waits as long again (and at least the driver's own Timeout): its
  // busy handler gets half of the wait. A server reads 0 as no limit at
  // all; the shortest wait it takes is what no wait means here.
  return RunOwnStatement(connection, sqlite ? "PRAGMA busy_timeout = " + std::to_string(milliseconds / 2)
                                            : "SET lock_timeout = " + std::to_string(std::max(milliseconds, 1)));
}

bool IsSqliteConnection(SQLHDBC connection) {
  SQLCHAR name[64] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length))) return false;
  return strncasecmp(reinterpret_cast<char*>(name), "SQLite", 6) == 0;
}

std::string SqliteSchemaVersions(SQLHDBC connection) {
  std::vector<std::string> names;
  SQLHSTMT statement = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return {};
  char list[] = "PRAGMA database_list";
  bool listed = SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(list), SQL_NTS));
  for (SQLRETURN rc = listed ? SQLFetch(statement) : SQL_NO_DATA; SQL_SUCCEEDED(rc); rc = SQLFetch(statement)) {
    char name[256] = {};
    SQLLEN length = 0;
    listed = SQL_SUCCEEDED(SQLGetData(statement, 2, SQL_C_CHAR, name, sizeof name, &length)) &&
             length >= 0 && static_cast<size_t>(length) < sizeof name;
    if (!listed) break;
    names.emplace_back(name);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  if (!listed || names.empty()) return {};
  std::string versions;
  for (const std::string& name : names) {
    // The name is the database's own, quoted as an identifier.
    std::string quoted;
    for (char c : name) quoted.append(c == '"' ? 2 : 1, c);
    std::string version;
    if (!RunOwnStatement(connection, "PRAGMA \"" + quoted + "\".schema_version", &version)) return {};
    versions += name + '=' + version + ';';
  }
  return versions;
}

SQLRETURN OpenNamedDatabase(SQLHDBC connection, const char* name, const char* userId,
                            const char* password) {
  if (name == nullptr || name[0] == '\0') name = std::getenv("TQ5DBDFT");
  if (name == nullptr || name[0] == '\0') return Refuse("08001", "No database named, and TQ5DBDFT is not set");
  if (const std::string problem = DatabaseNameLengthProblem(name); !problem.empty()) return Refuse("08001", problem);
  if (!IsPlainDatabaseName(name)) {
    return Refuse("08001", std::string("A database name must be a plain name, not a path: ") + name);
  }
  if (!EnvironmentSeconds(kDatabaseWait)) return Refuse("08001", SecondsRefusal(kDatabaseWait));
  SQLRETURN rc;
  if (IsConfiguredDataSource(name)) {
    auto text = [](const char* value) {
      return reinterpret_cast<SQLCHAR*>(const_cast<char*>(value == nullptr ? "" : value));
    };
    rc = SQLConnect(connection, text(name), SQL_NTS, text(userId), SQL_NTS, text(password), SQL_NTS);
    // A server's statements wait for a lock as long as an embedded
    // database's; a server that has no such setting waits as it always did.
    if (SQL_SUCCEEDED(rc) && !IsSqliteConnection(connection))
      SetLockWait(connection, false, DatabaseWaitMilliseconds());
  } else {
    rc = OpenEmbedded(connection, name);
  }
  if (!SQL_SUCCEEDED(rc)) return rc;
  SQLRETURN prepared = PrepareClientSchema(connection);
  if (!SQL_SUCCEEDED(prepared)) {
    SQLDisconnect(connection);
    return prepared;
  }
  return rc;
}
