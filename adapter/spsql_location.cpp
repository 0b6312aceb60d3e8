#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/spsql.h"
#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"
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

// The lookup's own connection; a lookup that failed already closes it
// without looking at the outcome.
struct Connection {
  SQLHENV environment = nullptr;
  SQLHDBC handle = nullptr;
  // NULL, or the diagnostic text of a failed disconnect.
  char* Close() {
    char* failure = handle ? DisconnectDatabase(environment, handle) : nullptr;
    environment = nullptr;
    handle = nullptr;
    return failure;
  }
  ~Connection() { Close(); }
};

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

// Runs one query of the catalog; the location when there is exactly one.
Found QueryLocations(SQLHDBC connection, const std::string& schema, const std::string& pattern,
                     std::string* location) {
  std::string sql = "SELECT proc_location FROM tq5cli.procedures WHERE ";
  if (!schema.empty()) sql += "procschema = ? AND ";
  sql += "proc_location LIKE ? ESCAPE '\\'";
  SQLHSTMT statement = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return Found::kFailure;
  std::vector<std::string> values;
  if (!schema.empty()) values.push_back(schema);
  values.push_back(pattern);
  std::vector<SQLLEN> lengths(values.size());
  SQLRETURN rc = SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
  for (size_t i = 0; i < values.size() && SQL_SUCCEEDED(rc); ++i) {
    lengths[i] = static_cast<SQLLEN>(values[i].size());
    rc = SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                          SQL_VARCHAR, values[i].size() + 1, 0, values[i].data(), lengths[i], &lengths[i]);
  }
  char column[kLocationLimit + 1] = {};
  SQLLEN columnLength = 0;
  if (SQL_SUCCEEDED(rc)) rc = SQLBindCol(statement, 1, SQL_C_CHAR, column, sizeof column, &columnLength);
  if (SQL_SUCCEEDED(rc)) rc = SQLExecute(statement);
  int rows = 0;
  while (SQL_SUCCEEDED(rc) && (rc = SQLFetch(statement)) != SQL_NO_DATA && SQL_SUCCEEDED(rc)) {
    if (++rows == 1) *location = columnLength == SQL_NULL_DATA ? "" : column;
  }
  if (rc != SQL_NO_DATA) {
    PrintCliDiagnostics(nullptr, connection, statement);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return Found::kFailure;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return rows == 0 ? Found::kNone : rows == 1 ? Found::kOne : Found::kMany;
}

void ReportMessage(int32_t number, const std::string& name) {
  ZuReportError(RVNVGetMsg(number, nullptr), name.c_str());
}

}  // namespace

std::string LookupProcedureLocation(const char* procedureName) {
  const std::string failure = RVNVGetMsg(kMsgLocationFailure, nullptr);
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

  Connection connection;
  const char* database = SqlRunDatabase();
  if (char* text = ConnectClientDatabase(&connection.environment, &connection.handle,
                                         database && *database ? database : nullptr)) {
    ZuReportError("%s", text);
    return failure;
  }
  std::string location;
  Found found = QueryLocations(connection.handle, schema, "%/" + library + entry, &location);
  if (found == Found::kNone)
    found = QueryLocations(connection.handle, schema, "%\\\\" + library + ".DLL" + entry, &location);
  CliHandles handles{connection.environment, connection.handle, nullptr, false, true};
  switch (found) {
    case Found::kOne: break;
    case Found::kNone:
      CheckCliReturnCode(&handles, SQL_NO_DATA);
      ReportMessage(kMsgProcedureNotCataloged, name);
      return failure;
    case Found::kMany: ReportMessage(kMsgProcedureAmbiguous, name); return failure;
    case Found::kFailure: return failure;
  }
  const SQLRETURN committed = SQLEndTran(SQL_HANDLE_DBC, connection.handle, SQL_COMMIT);
  if (committed != SQL_SUCCESS) {
    if (char* text = CheckCliReturnCode(&handles, committed)) {
      ZuReportError("%s", text);
      return failure;
    }
  }
  if (char* text = connection.Close()) {
    ZuReportError("%s", text);
    return failure;
  }
  return location;
}

void _getSPPath(char* destination, const char* procedureName) {
  if (!destination) return;
  std::string location = LookupProcedureLocation(procedureName);
  if (location.size() > kDestinationLength) location = RVNVGetMsg(kMsgLocationFailure, nullptr);
  // The destination is a String * 250: the location, padded with blanks.
  std::memset(destination, ' ', kDestinationLength);
  std::memcpy(destination, location.data(), location.size());
}
