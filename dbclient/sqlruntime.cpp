#include "dbclient/sqlruntime.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbclient/clidiag.h"
#include "dbclient/database.h"
#include "dbclient/proccaller.h"
#include "dbclient/runconnections.h"
#include "dbclient/sectioncache.h"
#include "dbclient/sqlcadiag.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"
#include "dbclient/sqlhostvar.h"
#include "dbclient/sqlrun.h"
#include "dbclient/sqlstatement.h"
#include "dbclient/sqltasks.h"

namespace {

struct Run {
  bool open = false;
  std::string database;
  RunConnection* connection = nullptr;  // taken at the first statement
  // The connection may not go to another run as it is: it was lost, or a
  // statement may have left something in its session.
  bool spoiled = false;
  // A statement ran since the transaction ended: the run holds one.
  bool inTransaction = false;
  // A statement that changes the database ran since the transaction began.
  bool uncommitted = false;
  // One of them changed something (rows, a schema): ending the transaction
  // without a commit would lose it. One that found nothing to do (an UPDATE
  // of no row, a CREATE ... IF NOT EXISTS of a table there) did not.
  bool changed = false;
  // The statement in progress.
  CachedPackage* package = nullptr;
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

// Whether a failure's SQLSTATE tells that the connection is gone: a
// connection exception, or the server ending its session.
bool ConnectionLost(const char* sqlstate) {
  return std::strncmp(sqlstate, "08", 2) == 0 || std::strncmp(sqlstate, "57P", 3) == 0;
}

void FailOn(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) {
  SqlcaFromDiagnostics(run.ca, handleType, handle, rc);
  run.failed = true;
  if (ConnectionLost(run.ca->sqlstate)) run.spoiled = true;
}

bool Connect() {
  if (run.connection != nullptr) return true;
  std::string failure;
  run.connection = TakeRunConnection(run.database.c_str(), &failure);
  if (run.connection == nullptr) {
    Fail(kSqlcodeNoConnection, failure);
    return false;
  }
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
  section.changesRows = section.searched || first == "INSERT" || first == "REPLACE";
  section.changesSchema = first == "CREATE" || first == "DROP";
  section.keepsSession = KeepsSession(first);
  if (first == "CALL") {
    // The procedure server runs it: "CALL ?" or "CALL name".
    section.call = true;
    const size_t begin = sql.find_first_not_of(' ', 4), end = sql.find_last_not_of(' ');
    section.procedure = begin == std::string::npos ? "" : sql.substr(begin, end + 1 - begin);
    if (section.procedure == "?") section.procedure.clear();
    return &run.package->sections.emplace(number, section).first->second;
  }
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, run.connection->handle, &section.statement);
  if (!SQL_SUCCEEDED(rc)) {
    FailOn(SQL_HANDLE_DBC, run.connection->handle, rc);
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

void EndTransaction(SQLSMALLINT completion) {
  if (completion == SQL_ROLLBACK) run.connection->packages.CloseCursors();
  FitLockWait(run.connection);
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, run.connection->handle, completion);
  if (!SQL_SUCCEEDED(rc)) return FailOn(SQL_HANDLE_DBC, run.connection->handle, rc);
  NoteTransactionEnded(run.connection, completion == SQL_ROLLBACK);
  run.inTransaction = false;
  run.uncommitted = false;
  run.changed = false;
}

// On the embedded database a transaction reads the database as it was at
// its first read, and a write on that picture, once another connection has
// committed since, is refused as busy at once: SQLite waits for no lock
// while the transaction holds a read (a write of another connection in
// progress is refused so too). The driver tells this apart from a lock
// that outlasted the wait by nothing (busy, SQLite's code 5, either way).
// When the transaction has changed nothing and no cursor reads in it,
// ending it loses nothing, and the statement may run once more in a new
// transaction, which waits for the lock as the first statement of a
// transaction does. A statement that was its transaction's first has
// waited already.
bool MayRunAgainAfresh(SQLHSTMT statement, bool firstOfTransaction) {
  return run.connection->sqlite && !firstOfTransaction && !run.changed &&
         !run.connection->packages.HasOpenCursor() && DiagnosticIsBusy(SQL_HANDLE_STMT, statement);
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
  FitLockWait(run.connection);
  const bool firstOfTransaction = !run.inTransaction;
  run.inTransaction = true;
  SQLRETURN rc = SQLExecute(statement);
  if (rc == SQL_ERROR && MayRunAgainAfresh(statement, firstOfTransaction)) {
    EndTransaction(SQL_ROLLBACK);
    if (run.failed) return SQL_ERROR;
    run.inTransaction = true;
    SQLFreeStmt(statement, SQL_CLOSE);
    rc = SQLExecute(statement);
  }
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
  if (outputs.size() < static_cast<size_t>(columns)) run.ca->sqlwarn[kSqlwarnFewerVariables] = 'W';
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (FillHostVariable(statement, static_cast<SQLUSMALLINT>(i + 1), outputs[i], run.ca) != 0) {
      run.failed = true;
      return false;
    }
  }
  if (run.ca->sqlwarn[kSqlwarnTruncation] == 'W' || run.ca->sqlwarn[kSqlwarnFewerVariables] == 'W')
    run.ca->sqlwarn[0] = 'W';
  return true;
}

// A procedure runs on a connection of its own, in a transaction of its
// own: what the caller changed and did not commit is not the procedure's
// to see, and may hold it up (a row it changes too). The answer of a CALL
// made with such changes says so, whatever it is: a warning (SQLWARN0 and
// SQLWARN7), and a line on the console.
void WarnOfUncommittedChanges() {
  run.ca->sqlwarn[0] = 'W';
  run.ca->sqlwarn[kSqlwarnUncommittedChanges] = 'W';
  PrintToConsole("\n ** Warning: a CALL made with changes not committed, which the procedure does not see "
                 "and may wait for: commit before the CALL\n");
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
  const bool sameDatabase =
      ResolvedDatabaseName(run.database.c_str()) == ResolvedDatabaseName(ProcedureCallDatabase());
  // A transaction that has only read, with no cursor open, ends before the
  // CALL (nothing is committed: it has no changes), so that the caller's
  // next statement sees what the procedure committed, and may write: on
  // the embedded database a reading transaction keeps the picture of the
  // database it began with, on which no write is let through once another
  // connection has committed. A run that holds no transaction has nothing
  // to end. A transaction with a cursor open stays, since
  // its end would close the cursor; one with changes stays too, the
  // caller's to commit.
  if (sameDatabase && run.inTransaction && !run.uncommitted && !run.connection->packages.HasOpenCursor()) {
    EndTransaction(SQL_COMMIT);
    if (run.failed) return;
  }
  const bool uncommitted = sameDatabase && run.uncommitted;
  if (sqleproc_api(procedure.c_str(), nullptr, in.Area(), out.Area(), run.ca) < 0) run.failed = true;
  else for (const HostVariable& variable : outputs) PadCalledText(variable);
  if (uncommitted) WarnOfUncommittedChanges();
}

// The schema versions before a CREATE or DROP on the embedded database,
// which tell whether it changed anything; empty for another statement.
// Reading them begins the transaction, with a read.
std::string SchemaVersionsBefore(const Section& section) {
  if (!section.changesSchema || !run.connection->sqlite) return "";
  run.inTransaction = true;
  return SqliteSchemaVersions(run.connection->handle);
}

// Whether a statement that ran changed the database: a change of rows by
// its count of rows (a count it cannot tell counts as a change), a CREATE
// or DROP on the embedded database by its schema versions; any other
// statement may have.
bool Changed(const Section& section, SQLLEN rows, const std::string& schemaBefore) {
  if (section.changesRows) return rows != 0;
  if (!schemaBefore.empty()) return SqliteSchemaVersions(run.connection->handle) != schemaBefore;
  return true;
}

void RunSection(int16_t kind, int16_t number, int16_t input, int16_t output) {
  Section* section = FindSection(number);
  if (section == nullptr) return;
  if (section->call) {
    if (kind != kSqlaCallExecute) return Fail(kSqlcodeStatementRefused, "call kind " + std::to_string(kind));
    return CallProcedure(*section, input, output);
  }
  if (!section->keepsSession) run.spoiled = true;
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
      const std::string schemaBefore = SchemaVersionsBefore(*section);
      SQLRETURN rc = Execute(section, input);
      SQLLEN rows = 0;
      if (SQL_SUCCEEDED(rc)) SQLRowCount(statement, &rows);
      if (rc == SQL_NO_DATA || (SQL_SUCCEEDED(rc) && section->searched && rows == 0)) {
        SqlcaSetError(run.ca, kSqlcodeNotFound, nullptr, "02000");
      }
      // Even a change of no row may hold a lock until the transaction ends.
      if (rc == SQL_NO_DATA || SQL_SUCCEEDED(rc)) {
        run.uncommitted = true;
        if (Changed(*section, rows, schemaBefore)) run.changed = true;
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
    SQLHDBC connection = run.connection->handle;
    run.connection->packages.CloseCursors();
    FitLockWait(run.connection);
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, connection, succeeded ? SQL_COMMIT : SQL_ROLLBACK);
    bool ended = SQL_SUCCEEDED(rc);
    bool rolledBack = !succeeded;
    if (!ended) {
      rolledBack = true;
      SqlcaFromDiagnostics(ca, SQL_HANDLE_DBC, connection, rc);
      code = ca->sqlcode;
      // No statement of the program is left to see a refused commit in its
      // SQLCA: it is told on the console (a worker's caller gets the SQLCA).
      if (succeeded) PrintCliDiagnostics(nullptr, connection, nullptr);
      ended = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK));
    }
    NoteTransactionEnded(run.connection, rolledBack);
    GiveBackRunConnection(run.connection, ended && !run.spoiled);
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
  SQLHSTMT failed = nullptr;
  SQLRETURN rc = run.connection->packages.Find(run.connection->handle, id, &run.package, &failed);
  if (rc == SQL_NO_DATA) return Fail(kSqlcodePackageNotFound, id);
  if (!SQL_SUCCEEDED(rc)) {
    FailOn(SQL_HANDLE_STMT, failed, rc);
    SQLFreeHandle(SQL_HANDLE_STMT, failed);
  }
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
  if (run.ca != nullptr) SqlcaPadTokens(run.ca);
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
