#include "buildsvc/procedurecatalog.h"

#include <sqlext.h>

#include <ctime>

#include "dbclient/executesql.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"

namespace {

// The widths of the columns that the build fills with texts of its own
// choosing (the client's schema makes the table).
constexpr size_t kNameColumn = 128;
constexpr size_t kLocationColumn = 254;
constexpr size_t kParameterListColumn = 3000;
constexpr size_t kRemarksColumn = 254;

// A rebuild replaces the library's own row of the entry; another library's
// entry of the same name keeps its row.
constexpr char kDelete[] =
    "DELETE FROM tq5cli.procedures WHERE procschema = ? AND procname = ? AND proc_location = ?";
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

int Fail(int code, std::string* message) {
  RVNPrintErrMsg(code, nullptr);
  *message = RVNVGetMsg(code, nullptr);
  return code;
}

void SetAutocommit(SQLHDBC connection, bool on) {
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                    reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
}

}  // namespace

std::string CatalogRemarks(time_t when) {
  char date[32] = {};
  ctime_r(&when, date);
  return std::string("Cataloged by TQ5RVN remote build on ") + date;
}

int CatalogProcedure(SQLHENV environment, SQLHDBC connection, const CatalogRow& row,
                     std::string* message) {
  // Without the service's own connection nothing may connect in its place
  // (a default database, a prompt).
  if (connection == nullptr) return Fail(kMsgCatalogFailed, message);
  int16_t result = 0;
  if (ExecuteSQLwithHandle("SELECT procname FROM tq5cli.procedures", &result, nullptr, environment,
                           connection) != nullptr) {
    return Fail(kMsgCatalogMissing, message);
  }
  if (!Fits(row)) return Fail(kMsgCatalogTooLong, message);

  SetAutocommit(connection, false);
  RVNPrintErrMsg(kMsgDeletingCatalogEntry, nullptr);
  const SqlParameter key[] = {Text(row.schema), Text(row.name), Text(row.location)};
  if (ExecuteSQLwithParameters(kDelete, key, 3, &result, nullptr, environment, connection) != nullptr)
    RVNPrintErrMsg(kMsgCatalogDeleteFailed, nullptr);

  RVNPrintErrMsg(kMsgCataloging, nullptr);
  const SqlParameter values[] = {Text(row.schema), Text(row.name),      Text(row.schema),
                                 Text(row.location), Text(row.signature), Text(row.remarks)};
  bool inserted =
      ExecuteSQLwithParameters(kInsert, values, 6, &result, nullptr, environment, connection) == nullptr &&
      SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT));
  if (!inserted) SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
  SetAutocommit(connection, true);
  if (!inserted) {
    RVNPrintErrMsgSS(kMsgCatalogInsertFailed, nullptr, "(ferrox17)", row.location.c_str());
    *message = RVNVGetMsg(kMsgCatalogFailed, nullptr);
    return kMsgCatalogFailed;
  }
  RVNPrintErrMsgSS(kMsgCataloged, nullptr, "(ferrox16)", row.location.c_str());
  return 0;
}
