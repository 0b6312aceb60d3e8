#include "buildsvc/procedurecatalog.h"

#include <sqlext.h>

#include <ctime>
#include <string>
#include <vector>

#include "dbclient/clientschema.h"
#include "dbclient/executesql.h"
#include "dbclient/sqlcadiag.h"
#include "dbclient/sqlcatext.h"
#include "dbclient/sqlcodes.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"

namespace {

// The widths of the columns that the build fills with texts of its own
// choosing (the client's schema makes the table).
constexpr size_t kNameColumn = 128;
constexpr size_t kLocationColumn = 254;
constexpr size_t kParameterListColumn = 3000;
constexpr size_t kRemarksColumn = 254;

constexpr char kDelete[] = "DELETE FROM tq5cli.procedures WHERE procschema = ? AND proc_location = ?";
constexpr char kInsert[] =
    "INSERT INTO tq5cli.procedures (procschema, procname, definer, pkgschema, pkgname,"
    " proc_location, parm_style, language, stayresident, runopts, parm_list, fenced, remarks,"
    " result_sets) VALUES (?, ?, ?, '', '', ?, '', 'BASIC', '', '', ?, 'Y', ?, 0)";

SqlParameter Text(const std::string& text) { return SqlParameter{text.c_str(), 0, false}; }

bool Fits(const CatalogRow& row) {
  return row.schema.size() <= kNameColumn && row.name.size() <= kNameColumn &&
         row.location.size() <= kLocationColumn && row.signature.size() <= kParameterListColumn &&
         row.remarks.size() <= kRemarksColumn;
}

// The code's message, after the reason when there is one.
int Fail(int code, std::string* message, const std::string& reason = "") {
  RVNPrintErrMsg(code, nullptr);
  *message = (reason.empty() ? "" : reason + "\n") + RVNVGetMsg(code, nullptr);
  return code;
}

// Whether the catalog table can be read: 0, 1572 when the database says
// it does not exist, else 1569 with the database's reason.
int ProbeCatalog(SQLHDBC connection, std::string* reason) {
  SQLHSTMT statement = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) {
    *reason = "no statement could be made on the connection";
    return kMsgCatalogFailed;
  }
  static const char kProbe[] = "SELECT procname FROM tq5cli.procedures WHERE 1 = 0";
  const SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kProbe)), SQL_NTS);
  int code = 0;
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    sqlca ca{};
    SqlcaFromDiagnostics(&ca, SQL_HANDLE_STMT, statement, rc);
    *reason = SqlcaMessageText(ca);
    code = ca.sqlcode == kSqlcodeUndefinedObject ? kMsgCatalogMissing : kMsgCatalogFailed;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return code;
}

void SetAutocommit(SQLHDBC connection, bool on) {
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                    reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
}

// Opens the transaction with the catalog's write lock.
bool LockCatalog(SQLHDBC connection) {
  SQLHSTMT statement = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return false;
  std::string text = ClientTableWriteLock(connection, "tq5cli.procedures");
  const SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;  // the lock's DELETE finds nothing
}

// The locations of the schema's rows that name an entry of the library
// (the prefix "<target>/<library>!" and the entry), compared here so that
// no character of the target's path has a meaning in a pattern: false when
// the query failed.
bool LibraryLocations(SQLHDBC connection, const std::string& schema, const std::string& prefix,
                      std::vector<std::string>* locations) {
  SQLHSTMT statement = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return false;
  static const char kQuery[] = "SELECT proc_location FROM tq5cli.procedures WHERE procschema = ?";
  SQLLEN length = static_cast<SQLLEN>(schema.size());
  bool read = SQL_SUCCEEDED(SQLPrepare(statement, (SQLCHAR*)kQuery, SQL_NTS)) &&
              SQL_SUCCEEDED(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                             kNameColumn, 0, const_cast<char*>(schema.data()), length, &length)) &&
              SQL_SUCCEEDED(SQLExecute(statement));
  SQLRETURN rc = SQL_SUCCESS;
  while (read && SQL_SUCCEEDED(rc = SQLFetch(statement))) {
    char location[kLocationColumn + 1] = {};
    SQLLEN got = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, location, sizeof location, &got)) ||
        got == SQL_NULL_DATA)
      continue;
    const std::string text = location;
    if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
        text.find('!', prefix.size()) == std::string::npos)
      locations->push_back(text);
  }
  read = read && rc == SQL_NO_DATA;
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return read;
}

}  // namespace

std::string CatalogRemarks(time_t when) {
  char date[32] = {};
  ctime_r(&when, date);
  return std::string("Cataloged by TQ5RVN remote build on ") + date;
}

LibraryCatalog::~LibraryCatalog() {
  if (!open_) return;
  SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
  SetAutocommit(connection_, true);
}

int LibraryCatalog::Write(const std::string& schema, const std::string& prefix,
                          const std::vector<CatalogRow>& rows, std::string* message) {
  // Without the service's own connection nothing may connect in its place
  // (a default database, a prompt).
  if (connection_ == nullptr) return Fail(kMsgCatalogFailed, message, unconnected_);
  int16_t result = 0;
  std::string reason;
  if (int code = ProbeCatalog(connection_, &reason); code != 0) return Fail(code, message, reason);
  for (const CatalogRow& row : rows) {
    if (!Fits(row)) return Fail(kMsgCatalogTooLong, message);
  }
  SetAutocommit(connection_, false);
  open_ = true;
  RVNPrintErrMsg(kMsgDeletingCatalogEntry, nullptr);
  // The transaction writes first, so that it waits for another writer of
  // the client's schema (a precompile, another build) instead of reading
  // rows that writer's commit makes stale.
  std::vector<std::string> locations;
  bool written = LockCatalog(connection_) && LibraryLocations(connection_, schema, prefix, &locations);
  if (!written) reason = "the catalog's rows of the library could not be read";
  for (const std::string& location : locations) {
    if (!written) break;
    const SqlParameter key[] = {Text(schema), Text(location)};
    const char* failure = ExecuteSQLwithParameters(kDelete, key, 2, &result, nullptr, environment_, connection_);
    written = failure == nullptr;
    if (!written) reason = failure;
  }
  if (!written) RVNPrintErrMsg(kMsgCatalogDeleteFailed, nullptr);
  RVNPrintErrMsg(kMsgCataloging, nullptr);
  for (const CatalogRow& row : rows) {
    if (!written) break;
    const SqlParameter values[] = {Text(row.schema),   Text(row.name),      Text(row.schema),
                                   Text(row.location), Text(row.signature), Text(row.remarks)};
    const char* failure = ExecuteSQLwithParameters(kInsert, values, 6, &result, nullptr, environment_, connection_);
    written = failure == nullptr;
    if (!written) {
      reason = failure;
      RVNPrintErrMsgSS(kMsgCatalogInsertFailed, nullptr, "(ferrox17)", row.location.c_str());
    }
  }
  if (!written) {
    SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    SetAutocommit(connection_, true);
    open_ = false;
    return Fail(kMsgCatalogFailed, message, reason);
  }
  return 0;
}

int LibraryCatalog::Commit(std::string* message) {
  if (!open_) return 0;
  open_ = false;
  const bool committed = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT));
  if (!committed) SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
  SetAutocommit(connection_, true);
  if (!committed) return Fail(kMsgCatalogFailed, message);
  return 0;
}
