#include "dbclient/sqlruntime.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dbclient/cliconnect.h"
#include "dbclient/packagestore.h"
#include "dbclient/sqlcadiag.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqleproc.h"
#include "dbclient/sqlhostvar.h"
#include "dbclient/sqlrun.h"
#include "dbclient/sqlstatement.h"
#include "dbclient/sqltasks.h"

namespace {

struct Section {
  SQLHSTMT statement = nullptr;  // prepared once per run
  bool open = false;             // a cursor's result is open
  bool searched = false;         // UPDATE or DELETE: no row touched is "not found"
  bool call = false;             // CALL of a stored procedure, not prepared
  std::string procedure;         // CALL: the procedure's name; "" for the first input's
  std::vector<BoundInput> inputs;  // the bound values, kept while a result may read them
};

struct LoadedPackage {
  PackageKey key;
  std::map<int, std::string> texts;  // the SQL of every section, read with the package
  std::map<int, Section> sections;   // prepared on first use
};

struct Run {
  bool open = false;
  std::string database;
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  std::map<std::string, LoadedPackage> packages;  // by program id
  // The statement in progress.
  LoadedPackage* package = nullptr;
  sqlca* ca = nullptr;
  bool failed = false;  // the SQLCA holds a failure; the statement's calls do nothing
  std::vector<HostVariable> descriptors[2];
  std::vector<void (*)()> atEnd;
};

Run run;

std::vector<HostVariable>* Descriptor(int16_t number) {
  if (number == kSqlaInputDescriptor) return &run.descriptors[0];
  if (number == kSqlaOutputDescriptor) return &run.descriptors[1];
  return nullptr;
}

// Whether the statement in progress may go on.
bool Going() { return run.ca != nullptr && !run.failed; }

void Fail(int32_t code, const std::string& token) {
  SqlcaSetClientError(run.ca, code, token.c_str());
  run.failed = true;
}

void FailOn(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) {
  SqlcaFromDiagnostics(run.ca, handleType, handle, rc);
  run.failed = true;
}

void CloseAll() {
  for (auto& [id, package] : run.packages) {
    for (auto& [number, section] : package.sections) {
      if (section.statement != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, section.statement);
    }
  }
  run.packages.clear();
  run.package = nullptr;
}

void CloseCursors() {
  for (auto& [id, package] : run.packages) {
    for (auto& [number, section] : package.sections) {
      if (section.open) SQLFreeStmt(section.statement, SQL_CLOSE);
      section.open = false;
    }
  }
}

bool Connect() {
  if (run.connection != nullptr) return true;
  if (char* failure = ConnectClientDatabase(&run.environment, &run.connection,
                                            run.database.empty() ? nullptr : run.database.c_str())) {
    run.environment = nullptr;
    run.connection = nullptr;
    Fail(kSqlcodeNoConnection, failure);
    return false;
  }
  SQLSetConnectAttr(run.connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  return true;
}

// The section of the current package, prepared on first use.
Section* FindSection(int16_t number) {
  auto found = run.package->sections.find(number);
  if (found != run.package->sections.end()) return &found->second;
  auto text = run.package->texts.find(number);
  if (text == run.package->texts.end()) {
    Fail(kSqlcodePackageNotFound, run.package->key.name + " section " + std::to_string(number));
    return nullptr;
  }
  std::string sql = text->second;
  Section section;
  std::string first = FirstSqlWord(sql);
  section.searched = first == "UPDATE" || first == "DELETE";
  if (first == "CALL") {
    // The procedure server runs it: "CALL ?" or "CALL name".
    section.call = true;
    const size_t begin = sql.find_first_not_of(' ', 4), end = sql.find_last_not_of(' ');
    section.procedure = begin == std::string::npos ? "" : sql.substr(begin, end + 1 - begin);
    if (section.procedure == "?") section.procedure.clear();
    return &run.package->sections.emplace(number, section).first->second;
  }
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, run.connection, &section.statement);
  if (!SQL_SUCCEEDED(rc)) {
    FailOn(SQL_HANDLE_DBC, run.connection, rc);
    return nullptr;
  }
  rc = SQLPrepare(section.statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) {
    FailOn(SQL_HANDLE_STMT, section.statement, rc);
    SQLFreeHandle(SQL_HANDLE_STMT, section.statement);
    return nullptr;
  }
  return &run.package->sections.emplace(number, section).first->second;
}

// Binds the input descriptor and executes the section's statement.
SQLRETURN Execute(Section* section, int16_t input) {
  SQLHSTMT statement = section->statement;
  SQLFreeStmt(statement, SQL_CLOSE);
  SQLFreeStmt(statement, SQL_RESET_PARAMS);
  const std::vector<HostVariable> none;
  const std::vector<HostVariable>& variables = input != 0 ? run.descriptors[0] : none;
  std::vector<BoundInput>& values = section->inputs;
  values.assign(variables.size(), BoundInput{});
  for (size_t i = 0; i < variables.size(); ++i) {
    if (variables[i].data == nullptr || !IsHostVariableType(variables[i].type, variables[i].length)) {
      Fail(kSqlcodeHostVariableInvalid, "input variable " + std::to_string(i));
      return SQL_ERROR;
    }
    SQLRETURN rc = BindHostVariable(statement, static_cast<SQLUSMALLINT>(i + 1), variables[i], &values[i]);
    if (!SQL_SUCCEEDED(rc)) {
      FailOn(SQL_HANDLE_STMT, statement, rc);
      return rc;
    }
  }
  SQLRETURN rc = SQLExecute(statement);
  if (rc == SQL_SUCCESS_WITH_INFO) SqlcaNoteWarnings(run.ca, SQL_HANDLE_STMT, statement);
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) FailOn(SQL_HANDLE_STMT, statement, rc);
  return rc;
}

// Fetches the next row into the output descriptor: false when there is
// none (SQLCODE 100) or on failure.
bool FetchInto(SQLHSTMT statement) {
  SQLRETURN rc = SQLFetch(statement);
  if (rc == SQL_NO_DATA) {
    SqlcaSetError(run.ca, kSqlcodeNotFound, nullptr, "02000");
    return false;
  }
  if (!SQL_SUCCEEDED(rc)) {
    FailOn(SQL_HANDLE_STMT, statement, rc);
    return false;
  }
  if (rc == SQL_SUCCESS_WITH_INFO) SqlcaNoteWarnings(run.ca, SQL_HANDLE_STMT, statement);
  SQLSMALLINT columns = 0;
  SQLNumResultCols(statement, &columns);
  const std::vector<HostVariable>& outputs = run.descriptors[1];
  if (outputs.size() > static_cast<size_t>(columns)) {
    Fail(kSqlcodeHostVariableInvalid, "more output variables than columns");
    return false;
  }
  if (outputs.size() < static_cast<size_t>(columns)) run.ca->sqlwarn[3] = 'W';
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (FillHostVariable(statement, static_cast<SQLUSMALLINT>(i + 1), outputs[i], run.ca) != 0) {
      run.failed = true;
      return false;
    }
  }
  if (run.ca->sqlwarn[1] == 'W' || run.ca->sqlwarn[3] == 'W') run.ca->sqlwarn[0] = 'W';
  return true;
}

void EndTransaction(SQLSMALLINT completion) {
  if (completion == SQL_ROLLBACK) CloseCursors();
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, run.connection, completion);
  if (!SQL_SUCCEEDED(rc)) FailOn(SQL_HANDLE_DBC, run.connection, rc);
}

// A descriptor area over host variables: the variables' own storage and
// indicators. A LOB's length may pass the 16-bit length of an SQLVAR, so an
// area with one is in the doubled form, whose second half holds each LOB's
// 32-bit length.
class CallArea {
public:
  // False (the SQLCA filled) when a variable cannot cross.
  bool Fill(std::vector<HostVariable>::const_iterator first, std::vector<HostVariable>::const_iterator last) {
    const int count = static_cast<int>(last - first);
    if (count == 0) return true;
    const bool doubled = std::any_of(first, last, [](const HostVariable& v) { return IsLobHostVariable(v.type); });
    const int slots = doubled ? 2 * count : count;
    words_.assign((SqldaSize(slots) + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    sqlda* area = Area();
    std::memcpy(area->sqldaid, doubled ? "SQLDA 2 " : "SQLDA   ", sizeof area->sqldaid);
    area->sqldabc = static_cast<int32_t>(SqldaSize(slots));
    area->sqln = static_cast<int16_t>(slots);
    area->sqld = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
      const HostVariable& variable = first[i];
      const bool lob = IsLobHostVariable(variable.type);
      if (variable.data == nullptr || variable.length <= 0 || (!lob && variable.length > INT16_MAX) ||
          (!lob && !IsHostVariableType(variable.type, variable.length))) {
        Fail(kSqlcodeHostVariableInvalid, "argument " + std::to_string(i + 1));
        return false;
      }
      sqlvar& var = area->sqlvar[i];
      var.sqltype = static_cast<int16_t>((variable.type & ~1) | (variable.indicator != nullptr ? 1 : 0));
      var.sqllen = lob ? 0 : static_cast<int16_t>(variable.length);
      var.sqldata = variable.data;
      var.sqlind = variable.indicator;
      if (lob) {
        // A LOB's storage starts with the length of what it holds: no more
        // crosses either way, however long the variable was declared.
        uint32_t length = 0;
        std::memcpy(&length, variable.data, sizeof length);
        length = std::min(length, static_cast<uint32_t>(variable.length));
        std::memcpy(&area->sqlvar[count + i], &length, sizeof length);
      }
    }
    return true;
  }
  // The area, or none when it has no variables.
  sqlda* Area() { return words_.empty() ? nullptr : reinterpret_cast<sqlda*>(words_.data()); }

private:
  std::vector<uint64_t> words_;
};

// Runs the section's procedure in the procedure server: the input
// descriptor's variables (after the one holding the procedure's path, if
// the section has no name) go to it, the output descriptor's come back.
void CallProcedure(const Section& section, int16_t input, int16_t output) {
  const std::vector<HostVariable> none;
  const std::vector<HostVariable>& inputs = input != 0 ? run.descriptors[0] : none;
  const std::vector<HostVariable>& outputs = output != 0 ? run.descriptors[1] : none;
  std::string procedure = section.procedure;
  auto firstArgument = inputs.begin();
  if (procedure.empty()) {
    if (inputs.empty()) return Fail(kSqlcodeHostVariableInvalid, "the procedure's path");
    procedure = HostVariableText(*firstArgument++);
  }
  CallArea in, out;
  if (!in.Fill(firstArgument, inputs.end()) || !out.Fill(outputs.begin(), outputs.end())) return;
  if (sqleproc_api(procedure.c_str(), nullptr, in.Area(), out.Area(), run.ca) < 0) run.failed = true;
  else for (const HostVariable& variable : outputs) PadCalledText(variable);
}

void RunSection(int16_t kind, int16_t number, int16_t input, int16_t output) {
  Section* section = FindSection(number);
  if (section == nullptr) return;
  if (section->call) {
    if (kind != kSqlaCallExecute) return Fail(kSqlcodeStatementRefused, "call kind " + std::to_string(kind));
    return CallProcedure(*section, input, output);
  }
  SQLHSTMT statement = section->statement;
  switch (kind) {
    case kSqlaCallOpen:
      if (section->open) return Fail(kSqlcodeCursorAlreadyOpen, "");
      section->open = SQL_SUCCEEDED(Execute(section, input));
      return;
    case kSqlaCallFetch:
      if (!section->open) return Fail(kSqlcodeCursorNotOpen, "");
      FetchInto(statement);
      return;
    case kSqlaCallClose:
      if (!section->open) return Fail(kSqlcodeCursorNotOpen, "");
      SQLFreeStmt(statement, SQL_CLOSE);
      section->open = false;
      return;
    case kSqlaCallSelectInto:
      if (!SQL_SUCCEEDED(Execute(section, input))) break;
      if (FetchInto(statement)) {
        SQLRETURN rc = SQLFetch(statement);
        if (SQL_SUCCEEDED(rc)) Fail(kSqlcodeMoreThanOneRow, "");
      }
      break;
    case kSqlaCallExecute: {
      SQLRETURN rc = Execute(section, input);
      SQLLEN rows = 0;
      if (SQL_SUCCEEDED(rc)) SQLRowCount(statement, &rows);
      if (rc == SQL_NO_DATA || (SQL_SUCCEEDED(rc) && section->searched && rows == 0)) {
        SqlcaSetError(run.ca, kSqlcodeNotFound, nullptr, "02000");
      }
      run.ca->sqlerrd[2] = static_cast<int32_t>(rows);
      break;
    }
    default:
      return Fail(kSqlcodeStatementRefused, "call kind " + std::to_string(kind));
  }
  SQLFreeStmt(statement, SQL_CLOSE);
}

void SetVariable(int16_t descriptor, int16_t index, int16_t type, int32_t length, void* data, void* indicator) {
  if (!Going()) return;
  std::vector<HostVariable>* variables = Descriptor(descriptor);
  if (variables == nullptr || index < 0 || static_cast<size_t>(index) >= variables->size()) {
    return Fail(kSqlcodeHostVariableInvalid, "descriptor " + std::to_string(descriptor) + " variable " +
                                                 std::to_string(index));
  }
  (*variables)[static_cast<size_t>(index)] = {type, length, static_cast<char*>(data),
                                              static_cast<int16_t*>(indicator)};
}

}  // namespace

void SqlRunBegin(const char* database) {
  if (run.open) SqlRunEnd(false, nullptr);
  run = Run{};
  run.open = true;
  run.database = database != nullptr ? database : "";
}

const char* SqlRunDatabase() { return run.open ? run.database.c_str() : nullptr; }

void SqlRunAtEnd(void (*function)()) {
  if (run.open) run.atEnd.push_back(function);
}

int32_t SqlRunEnd(bool succeeded, sqlca* ca) {
  for (void (*function)() : run.atEnd) function();
  run.atEnd.clear();
  sqlca local;
  if (ca == nullptr) ca = &local;
  SqlcaClear(ca);
  int32_t code = 0;
  if (run.connection != nullptr) {
    CloseAll();
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, run.connection, succeeded ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) {
      SqlcaFromDiagnostics(ca, SQL_HANDLE_DBC, run.connection, rc);
      code = ca->sqlcode;
      SQLEndTran(SQL_HANDLE_DBC, run.connection, SQL_ROLLBACK);
    }
    SQLDisconnect(run.connection);
    SQLFreeHandle(SQL_HANDLE_DBC, run.connection);
    SQLFreeHandle(SQL_HANDLE_ENV, run.environment);
  }
  run = Run{};
  return code;
}

void sqlastrt(const char* programId, int32_t, sqlca* ca) {
  run.ca = ca;
  run.failed = false;
  run.package = nullptr;
  run.descriptors[0].clear();
  run.descriptors[1].clear();
  if (ca == nullptr) return;
  SqlcaClear(ca);
  if (!run.open) return Fail(kSqlcodeNoConnection, "no run is open");
  if (programId == nullptr) return Fail(kSqlcodePackageNotFound, "no program id");
  std::string id(programId, strnlen(programId, kSqlaProgramIdLength));
  if (!Connect()) return;
  auto found = run.packages.find(id);
  if (found == run.packages.end()) {
    LoadedPackage package;
    SQLHSTMT failed = nullptr;
    // The run keeps the sections it read, whatever a precompile stores
    // later.
    SQLRETURN rc = FindPackage(run.connection, id, &package.key, &failed);
    if (rc == SQL_NO_DATA) return Fail(kSqlcodePackageNotFound, id);
    if (SQL_SUCCEEDED(rc)) rc = LoadSections(run.connection, id, &package.texts, &failed);
    if (!SQL_SUCCEEDED(rc)) {
      FailOn(SQL_HANDLE_STMT, failed, rc);
      SQLFreeHandle(SQL_HANDLE_STMT, failed);
      return;
    }
    found = run.packages.emplace(id, package).first;
  }
  run.package = &found->second;
}

void sqlaaloc(int16_t descriptor, int16_t count, int16_t, int32_t) {
  if (!Going()) return;
  std::vector<HostVariable>* variables = Descriptor(descriptor);
  if (variables == nullptr || count < 0) {
    return Fail(kSqlcodeHostVariableInvalid, "descriptor " + std::to_string(descriptor));
  }
  variables->assign(static_cast<size_t>(count), HostVariable{});
}

void sqlastlv(int16_t descriptor, int16_t index, int16_t type, int32_t length, void* data, void* indicator,
              int32_t) {
  SetVariable(descriptor, index, type, length, data, indicator);
}

void sqlasetv(int16_t descriptor, int16_t index, int16_t type, int32_t length, void* data, void* indicator,
              int32_t) {
  SetVariable(descriptor, index, type, length, data, indicator);
}

void sqlacall(int16_t kind, int16_t section, int16_t input, int16_t output, int32_t) {
  if (!Going()) return;
  if (kind == kSqlaCallCommit) return EndTransaction(SQL_COMMIT);
  if (kind == kSqlaCallRollback) return EndTransaction(SQL_ROLLBACK);
  RunSection(kind, section, input, output);
}

void sqlastop(int32_t) {
  run.ca = nullptr;
  run.failed = false;
  run.package = nullptr;
  run.descriptors[0].clear();
  run.descriptors[1].clear();
}

void sqlastls(int32_t, void*, int32_t) {
  if (Going()) Fail(kSqlcodeStatementRefused, "dynamic SQL");
}

void sqlausda(int16_t, void*, int32_t) {
  if (Going()) Fail(kSqlcodeStatementRefused, "dynamic SQL");
}
