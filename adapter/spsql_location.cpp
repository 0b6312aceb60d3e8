#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/spsql.h"
#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"
#include "dbclient/proccaller.h"
#include "dbclient/sqlrun.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zumsgbox.h"

// The location of a stored procedure, from the procedure catalog of the
// run's database: a location that ends in "/", the library, "!" and the
// entry, or in "\", the library, ".DLL", "!" and the entry. The schema and
// the pattern are parameters of the query; the name is never SQL text.

namespace {

constexpr size_t kNameLimit = 299;
constexpr size_t kLocationLimit = 254;
constexpr size_t kDestinationLength = 250;

// The lookup's own connection and its one prepared query. Within a run it
// is kept until the run ends, so that a run's first lookup pays the
// connect and the others only the query; a lookup outside a run connects
// for itself.
struct Connection {
  SQLHENV environment = nullptr;
  SQLHDBC handle = nullptr;
  SQLHSTMT query = nullptr;
  SQLLEN lengths[3] = {};
  char column[kLocationLimit + 1] = {};
  SQLLEN columnLength = 0;

  // NULL, or the text of a failure to connect or to prepare the query.
  const char* Open() {
    const char* database = SqlRunDatabase();
    if (char* text = ConnectClientDatabase(&environment, &handle, database && *database ? database : nullptr))
      return text;
    // The schema is a condition only when the name has one. The pattern is
    // an expression rather than a bare parameter: SQLite would otherwise
    // plan the query for each pattern bound, preparing it again every time.
    static const char kQuery[] =
        "SELECT proc_location FROM tq5cli.procedures WHERE (? = '' OR procschema = ?) "
        "AND proc_location LIKE (? || '') ESCAPE '\\'";
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, handle, &query);
    if (SQL_SUCCEEDED(rc))
      rc = SQLPrepare(query, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kQuery)), SQL_NTS);
    if (SQL_SUCCEEDED(rc)) rc = SQLBindCol(query, 1, SQL_C_CHAR, column, sizeof column, &columnLength);
    if (!SQL_SUCCEEDED(rc)) {
      PrintCliDiagnostics(nullptr, handle, query);
      Close();
      return "The procedure catalog cannot be queried";
    }
    return nullptr;
  }
  bool IsOpen() const { return handle != nullptr; }
  // NULL, or the diagnostic text of a failed disconnect.
  char* Close() {
    if (query != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, query);
    char* failure = handle ? DisconnectDatabase(environment, handle) : nullptr;
    query = nullptr;
    environment = nullptr;
    handle = nullptr;
    return failure;
  }
};

// The run's connection, closed when the run ends.
Connection kept;

void CloseKept() {
  if (char* text = kept.Close()) ZuReportError("%s", text);
}

// The text as a LIKE pattern matches it literally ("\" escapes).
std::string LikeLiteral(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

enum class Found { kFailure, kNone, kOne, kMany };

// Runs the query of the catalog; the location when there is exactly one.
Found QueryLocations(Connection& connection, const std::string& schema, const std::string& pattern,
                     std::string* location) {
  const std::string* values[] = {&schema, &schema, &pattern};
  SQLRETURN rc = SQL_SUCCESS;
  for (SQLUSMALLINT i = 0; i < 3 && SQL_SUCCEEDED(rc); ++i) {
    const std::string& value = *values[i];
    connection.lengths[i] = static_cast<SQLLEN>(value.size());
    rc = SQLBindParameter(connection.query, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                          SQL_VARCHAR, value.size() + 1, 0, const_cast<char*>(value.data()),
                          connection.lengths[i], &connection.lengths[i]);
  }
  if (SQL_SUCCEEDED(rc)) rc = SQLExecute(connection.query);
  int rows = 0;
  while (SQL_SUCCEEDED(rc) && (rc = SQLFetch(connection.query)) != SQL_NO_DATA && SQL_SUCCEEDED(rc)) {
    if (++rows == 1) *location = connection.columnLength == SQL_NULL_DATA ? "" : connection.column;
  }
  if (rc != SQL_NO_DATA) PrintCliDiagnostics(nullptr, connection.handle, connection.query);
  SQLFreeStmt(connection.query, SQL_CLOSE);
  if (rc != SQL_NO_DATA) return Found::kFailure;
  return rows == 0 ? Found::kNone : rows == 1 ? Found::kOne : Found::kMany;
}

// Reports the catalog's message about the name; its text.
std::string ReportMessage(int32_t number, const std::string& name) {
  const char* format = RVNVGetMsg(number, nullptr);
  ZuReportError(format, name.c_str());
  int size = std::snprintf(nullptr, 0, format, name.c_str());
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::snprintf(text.data(), text.size() + 1, format, name.c_str());
  return text;
}

// What a lookup gives when it finds no one location.
std::string LocationFailure() { return RVNVGetMsg(kMsgLocationFailure, nullptr); }

// The lookup; when it finds no one location, the failure's text, with why
// in reason.
std::string FindLocation(const char* procedureName, std::string* reason) {
  const std::string name(procedureName ? procedureName : "",
                         procedureName ? strnlen(procedureName, kNameLimit) : 0);
  std::string schema, procedure = name;
  if (const size_t dot = name.find('.'); dot != std::string::npos) {
    schema = name.substr(0, dot);
    for (char& c : schema) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    procedure = name.substr(dot + 1);
  }
  const size_t bang = procedure.find('!');
  const std::string entry = bang == std::string::npos ? "!%" : LikeLiteral(procedure.substr(bang));
  const std::string library = LikeLiteral(procedure.substr(0, bang));

  // Within a run the kept connection; outside one, a connection of this
  // lookup's own, closed at its end.
  const bool inRun = SqlRunDatabase() != nullptr;
  Connection own;
  Connection& connection = inRun ? kept : own;
  if (!connection.IsOpen()) {
    if (const char* text = connection.Open()) {
      ZuReportError("%s", text);
      *reason = text;
      return LocationFailure();
    }
    if (inRun) SqlRunAtEnd(CloseKept);
  }
  // A failure leaves the connection closed; the next lookup connects anew.
  auto fail = [&connection, &name, reason] {
    *reason = "the tq5cli.procedures catalog cannot be queried for " + name;
    if (char* text = connection.Close()) ZuReportError("%s", text);
    return LocationFailure();
  };
  std::string location;
  Found found = QueryLocations(connection, schema, "%/" + library + entry, &location);
  if (found == Found::kNone)
    found = QueryLocations(connection, schema, "%\\\\" + library + ".DLL" + entry, &location);
  CliHandles handles{connection.environment, connection.handle, nullptr, false, true};
  switch (found) {
    case Found::kOne: break;
    case Found::kNone:
      CheckCliReturnCode(&handles, SQL_NO_DATA);
      *reason = ReportMessage(kMsgProcedureNotCataloged, name);
      break;
    case Found::kMany: *reason = ReportMessage(kMsgProcedureAmbiguous, name); break;
    case Found::kFailure: return fail();
  }
  const SQLRETURN committed = SQLEndTran(SQL_HANDLE_DBC, connection.handle, SQL_COMMIT);
  if (committed != SQL_SUCCESS) {
    if (char* text = CheckCliReturnCode(&handles, committed)) {
      ZuReportError("%s", text);
      std::string committing = text;
      fail();
      *reason = committing;
      return LocationFailure();
    }
  }
  if (!inRun) {
    if (char* text = connection.Close()) {
      ZuReportError("%s", text);
      *reason = text;
      return LocationFailure();
    }
  }
  return found == Found::kOne ? location : LocationFailure();
}

}  // namespace

std::string LookupProcedureLocation(const char* procedureName) {
  std::string reason;
  std::string location = FindLocation(procedureName, &reason);
  // A call of the failure's text is answered -444 with the reason, not
  // sent (the client checks it).
  NoteProcedureLookup(reason.empty() ? nullptr : location.c_str(), reason.c_str());
  return location;
}

void _getSPPath(char* destination, const char* procedureName) {
  if (!destination) return;
  std::string location = LookupProcedureLocation(procedureName);
  if (location.size() > kDestinationLength) {
    location = LocationFailure();
    NoteProcedureLookup(location.c_str(), "the procedure's location is longer than the path variable");
  }
  // The destination is a String * 250: the location, padded with blanks.
  std::memset(destination, ' ', kDestinationLength);
  std::memcpy(destination, location.data(), location.size());
}
