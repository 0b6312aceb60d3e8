/*
 * Turns the embedded SQL statements of one module into numbered package sections and into task
 * lists for the compiler, then writes the sections to the package store in one go. A single
 * process-wide package carries the state from sqlainit to sqlafini: sqlaahvr queues host
 * variables, sqlacmpl consumes the queue for one statement and appends a section where the
 * statement needs one, and sqlafini writes or drops what has gathered. Cursor declarations and
 * WHENEVER settings persist between statements, so statements must arrive in source order. A
 * second state, the staging, outlives the single packages: it lists what sqlafini staged, so that
 * the end of a build can promote or drop it over fresh connections.
 */
#include "dbclient/sqlprecompile.h"

#include <sqlext.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dbclient/bindfile.h"
#include "dbclient/cliconnect.h"
#include "dbclient/packagestore.h"
#include "dbclient/sqlcadiag.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlhostvar.h"
#include "dbclient/sqlstatement.h"
#include "dbclient/texthash.h"

namespace {

// What one sqlaahvr call recorded; its role is not known until the statement is analyzed.
struct RegisteredVariable {
  std::string name;
  int16_t type;
  int32_t length;
  // Names the variable in the task list, as it is for a value and negated for an indicator.
  int32_t id;
};

// Kept from DECLARE CURSOR because a later OPEN sends the variables of the declared query, and
// FETCH and CLOSE need its section.
struct Cursor {
  int section;
  std::vector<RegisteredVariable> inputs;  // with their roles below
  std::vector<HostVariableRole> roles;
};

// The package being precompiled (one at a time per process, as the
// compiler compiles one module at a time).
struct Package {
  bool active = false;
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  std::string database;
  PackageKey key;
  std::string programId;
  std::string owner;
  std::string bindFile;
  bool writeBindFile = false;
  // Sections count from 1; COMMIT and ROLLBACK pass 0, since they have no section.
  int nextSection = 1;
  // Filled by sqlaahvr in marker order and taken whole by the next Compile, whether that succeeds
  // or fails.
  std::vector<RegisteredVariable> pending;
  std::map<std::string, Cursor> cursors;
  // The index is the WHENEVER task code minus kSqlaTaskWheneverError.
  bool whenever[3] = {};  // SQLERROR, SQLWARNING, NOT FOUND have a label
  std::vector<BindSection> sections;
};

Package package;

// The packages a build staged (see StartPackageStaging).
struct StagedPackage {
  // Held here because the package and its connection are gone by the time the staging ends; "" is
  // the default database.
  std::string database;
  PackageKey key;
  std::string programId;
  bool kept = false;  // a copy stored before the build: a failure leaves it
};
struct Staging {
  bool on = false;
  std::vector<StagedPackage> packages;
  std::function<void(const char*)> first;  // see StartPackageStaging
};
Staging staging;

// Hands the code back so that a caller can fill the SQLCA and return in one statement.
int32_t Fail(sqlca* ca, int32_t code, const std::string& token) {
  SqlcaSetClientError(ca, code, token.c_str());
  return code;
}

// Fills the SQLCA from a failed statement and frees it.
int32_t FailOnStatement(sqlca* ca, SQLHSTMT statement, SQLRETURN rc) {
  // Without a statement handle the failure lies with the connection, so the diagnostics are read
  // there. They must be read before the handle is freed, which discards them.
  if (statement != nullptr) {
    SqlcaFromDiagnostics(ca, SQL_HANDLE_STMT, statement, rc);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
  } else {
    SqlcaFromDiagnostics(ca, SQL_HANDLE_DBC, package.connection, rc);
  }
  return ca->sqlcode;
}

// Frees the handles in the order ODBC demands: disconnect, connection, environment. The reset then
// forgets sections, cursors, WHENEVER settings and queued variables, so anything still needed from
// the package must be copied first.
void Close() {
  if (package.connection != nullptr) {
    SQLDisconnect(package.connection);
    SQLFreeHandle(SQL_HANDLE_DBC, package.connection);
    SQLFreeHandle(SQL_HANDLE_ENV, package.environment);
  }
  package = Package{};
}

// The package name, padded to 8, and 32 hexadecimal digits: random, or
// with a source version a hash of the package, its owner and the version.
std::string NewProgramId(const PackageKey& key, const std::string& owner, const std::string& version) {
  static const char kHex[] = "0123456789ABCDEF";
  // A longer name is cut to 8 characters and a shorter one filled with blanks, so the digits start
  // at offset 8.
  std::string id = key.name.substr(0, 8);
  id.resize(8, ' ');
  if (version.empty()) {
    std::random_device random;
    while (id.size() < static_cast<size_t>(kSqlaProgramIdLength)) id += kHex[random() % 16];
    return id;
  }
  // The NULs keep the parts apart: without them schema "AB" with name "C" would hash like schema
  // "A" with name "BC".
  const std::string identity = key.schema + '\0' + key.name + '\0' + owner + '\0' + version;
  // Each seed gives a 64-bit hash, written as 16 digits, so two of them make the 32. Changing a
  // seed or the order of the parts changes the id of an unchanged module.
  for (uint64_t seed : {14695981039346656037ull, 0x9E3779B97F4A7C15ull}) {
    uint64_t hash = TextHash64(identity, seed);
    // The lowest four bits come first: a hash ending in hexadecimal 1F starts with "F1".
    for (int digit = 0; digit < 16; ++digit, hash >>= 4) id += kHex[hash & 15];
  }
  return id;
}

// An empty result means the driver gave no name; sqlainit then falls back to a fixed schema.
std::string ConnectionUser(SQLHDBC connection) {
  SQLCHAR name[129] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_USER_NAME, name, sizeof name, &length))) return {};
  return reinterpret_cast<char*>(name);
}

char RoleLetter(HostVariableRole role) {
  switch (role) {
    case HostVariableRole::kOutput: return 'O';
    case HostVariableRole::kIndicator: return 'N';
    case HostVariableRole::kInputOutput: return 'B';
    default: return 'I';
  }
}

// The host-variable types of a section, for the store and the bind file:
// per variable its role (I input, O output, B both, N indicator), SQL type
// and length, blank-separated.
std::string DescribeVariables(const std::vector<RegisteredVariable>& variables,
                              const std::vector<HostVariableRole>& roles) {
  // For example, an input of type 500 and length 2 followed by an indicator of the same type and
  // length gives "I500:2 N500:2".
  std::string text;
  for (size_t i = 0; i < variables.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += RoleLetter(roles[i]);
    text += std::to_string(variables[i].type) + ":" + std::to_string(variables[i].length);
  }
  return text;
}

// The statement becomes the package's next section (written at sqlafini).
void AddSection(const std::string& sql, const std::string& variables, int* section) {
  *section = package.nextSection++;
  package.sections.push_back({*section, sql, variables});
}

// Appends the allocation of a descriptor and its variables of the role,
// and those that go both ways (with their indicators).
void AddDescriptor(std::vector<sqla_task>* tasks, int32_t allocation, HostVariableRole role,
                   const std::vector<RegisteredVariable>& variables,
                   const std::vector<HostVariableRole>& roles) {
  // Gathered apart because the allocation task goes ahead of the entries and carries their count.
  std::vector<sqla_task> entries;
  int32_t count = 0;
  for (size_t i = 0; i < variables.size(); ++i) {
    // An indicator is passed over here and added along with the variable before it. A variable
    // that goes both ways passes for either role, so it ends up in both descriptors.
    if (roles[i] != role && roles[i] != HostVariableRole::kInputOutput) continue;
    entries.push_back({kSqlaTaskHostVariable, variables[i].id});
    ++count;
    // The indicator does not add to the count: an input with id 7 and indicator id 8 gives
    // {allocation, 1}, {variable, 7}, {variable, -8}.
    if (i + 1 < variables.size() && roles[i + 1] == HostVariableRole::kIndicator) {
      entries.push_back({kSqlaTaskHostVariable, -variables[i + 1].id});
    }
  }
  // A statement with no variables of the role gets no descriptor at all.
  if (count == 0) return;
  tasks->push_back({allocation, count});
  tasks->insert(tasks->end(), entries.begin(), entries.end());
}

// The tasks of an executable statement: start, descriptors, call, the
// WHENEVER tests, stop.
std::vector<sqla_task> ExecutableTasks(int section, int16_t kind,
                                       const std::vector<RegisteredVariable>& variables,
                                       const std::vector<HostVariableRole>& roles) {
  std::vector<sqla_task> tasks{{kSqlaTaskStart, section}};
  AddDescriptor(&tasks, kSqlaTaskAllocInput, HostVariableRole::kInput, variables, roles);
  AddDescriptor(&tasks, kSqlaTaskAllocOutput, HostVariableRole::kOutput, variables, roles);
  tasks.push_back({kSqlaTaskCall, kind});
  // Tests the conditions that have a label at this point of the source; a later WHENEVER does not
  // alter lists already handed out.
  for (int condition = 0; condition < 3; ++condition) {
    if (package.whenever[condition]) tasks.push_back({kSqlaTaskWheneverError + condition, kSqlaWheneverTest});
  }
  tasks.push_back({kSqlaTaskStop, 0});
  return tasks;
}

// Checks the statement and its variables before a section is added, so a refused statement uses up
// no section number.
int32_t Compile(const std::string& text, std::vector<sqla_task>* tasks, sqlca* ca) {
  SqlStatement statement = AnalyzeSqlStatement(text);
  // Taken before any check, so that the variables of a failed statement do not spill into the next
  // one.
  std::vector<RegisteredVariable> variables = std::move(package.pending);
  package.pending.clear();
  switch (statement.kind) {
    case SqlStatementKind::kInvalid:
      return Fail(ca, kSqlcodeStatementInvalid, statement.problem);
    case SqlStatementKind::kRefused:
      return Fail(ca, kSqlcodeStatementRefused, statement.problem);
    default:
      break;
  }
  // The code below reads both lists with one index, which needs them equally long. An indicator
  // counts as a variable of its own: one value with its indicator needs two registrations.
  if (variables.size() != statement.roles.size()) {
    return Fail(ca, kSqlcodeHostVariableMismatch,
                std::to_string(variables.size()) + " registered, " +
                    std::to_string(statement.roles.size()) + " in the statement");
  }
  for (size_t i = 0; i < variables.size(); ++i) {
    // Clearing the lowest bit treats the two nullabilities of a type alike, as 501 becomes 500.
    if (statement.roles[i] == HostVariableRole::kIndicator &&
        (variables[i].type & ~1) != kSqlTypeSmallint) {
      return Fail(ca, kSqlcodeHostVariableInvalid, "the indicator " + variables[i].name + " is no Integer");
    }
    // A BLOB carries an array to a procedure, and comes back from it.
    if (IsLobHostVariable(variables[i].type) && statement.roles[i] != HostVariableRole::kInputOutput) {
      return Fail(ca, kSqlcodeHostVariableInvalid,
                  variables[i].name + " is a BLOB, which only an argument of CALL takes");
    }
  }
  // With no procedure name in the statement, the first host variable holds the path, so it must be
  // of a text type.
  if (statement.kind == SqlStatementKind::kCall && statement.procedure.empty() &&
      !IsTextHostVariable(variables[0].type, variables[0].length)) {
    return Fail(ca, kSqlcodeHostVariableInvalid, "the procedure's path in " + variables[0].name + " is no text");
  }
  int section = 0;
  switch (statement.kind) {
    // The compiler gets this one task, without the start, call and stop of an executable
    // statement.
    case SqlStatementKind::kInclude:
      tasks->push_back({kSqlaTaskInclude, statement.include});
      return 0;
    // Leaves the list empty, which sqlacmpl answers as NULL and a count of 0.
    case SqlStatementKind::kDeclareSection:
      return 0;
    // Remembers whether the condition has a label, which decides the tests added to later
    // statements, and also passes the setting on as a task. An offset of 12 gives {task, 12}; an
    // offset of 0 gives the continue value and ends the tests.
    case SqlStatementKind::kWhenever:
      package.whenever[statement.wheneverTask - kSqlaTaskWheneverError] = statement.labelOffset > 0;
      tasks->push_back({statement.wheneverTask,
                        statement.labelOffset > 0 ? statement.labelOffset : kSqlaWheneverContinue});
      return 0;
    case SqlStatementKind::kDeclareCursor: {
      // Tested before AddSection, so a second declaration neither adds a section nor replaces the
      // variables of the first.
      if (package.cursors.count(statement.cursor) != 0) {
        return Fail(ca, kSqlcodeStatementInvalid, "the cursor " + statement.cursor + " is declared twice");
      }
      std::string described = DescribeVariables(variables, statement.roles);
      // The query gets its section here although the declaration itself runs nothing; OPEN, FETCH
      // and CLOSE refer to that section and add none.
      AddSection(statement.sql, described, &section);
      package.cursors[statement.cursor] = {section, variables, statement.roles};
      return 0;
    }
    case SqlStatementKind::kOpen:
    case SqlStatementKind::kFetch:
    case SqlStatementKind::kClose: {
      auto found = package.cursors.find(statement.cursor);
      // The declaration must come earlier in the source than the statements that use the cursor.
      if (found == package.cursors.end()) return Fail(ca, kSqlcodeCursorUnknown, statement.cursor);
      const Cursor& cursor = found->second;
      // The markers of the query stand in the declaration, so OPEN sends the variables saved
      // there, whereas FETCH fills those registered with itself.
      if (statement.kind == SqlStatementKind::kOpen) {
        *tasks = ExecutableTasks(cursor.section, kSqlaCallOpen, cursor.inputs, cursor.roles);
      } else {
        *tasks = ExecutableTasks(cursor.section,
                                 statement.kind == SqlStatementKind::kFetch ? kSqlaCallFetch : kSqlaCallClose,
                                 variables, statement.roles);
      }
      return 0;
    }
    // These run no stored SQL text, so they add no section.
    case SqlStatementKind::kCommit:
    case SqlStatementKind::kRollback:
      *tasks = ExecutableTasks(0, statement.kind == SqlStatementKind::kCommit ? kSqlaCallCommit : kSqlaCallRollback,
                               variables, statement.roles);
      return 0;
    case SqlStatementKind::kCall:
    case SqlStatementKind::kSelectInto:
    case SqlStatementKind::kExecute: {
      // Sections hold types and lengths but no ids, since ids matter just to the task list.
      std::string described = DescribeVariables(variables, statement.roles);
      AddSection(statement.sql, described, &section);
      // A CALL runs as a statement with both descriptors.
      *tasks = ExecutableTasks(
          section, statement.kind == SqlStatementKind::kSelectInto ? kSqlaCallSelectInto : kSqlaCallExecute,
          variables, statement.roles);
      return 0;
    }
    default:
      return Fail(ca, kSqlcodeStatementInvalid, "unknown statement");
  }
}

}  // namespace

int32_t sqlainit(const char* packageName, const char* database, const char*, int16_t,
                 const char* bindFile, const sqla_option* options, int32_t optionCount,
                 char* programId, sqlca* ca) {
  // With no SQLCA to fill, the return value alone carries the failure.
  if (ca == nullptr) return kSqlcodeHostVariableInvalid;
  SqlcaClear(ca);
  // A package left open by an earlier start is dropped unwritten.
  if (package.active) Close();
  if (packageName == nullptr || packageName[0] == '\0' || programId == nullptr) {
    return Fail(ca, kSqlcodeHostVariableInvalid, "a package name and a program-id buffer are needed");
  }
  std::string collection, owner, version;
  // When an option is repeated, the last usable one counts.
  for (int32_t i = 0; options != nullptr && i < optionCount; ++i) {
    if (options[i].type == kSqlaOptionBindFile) package.writeBindFile = options[i].value == 1;
    const bool text = options[i].text != nullptr && options[i].value > 0;
    // The option's value is the most bytes to read, and a NUL ends the text sooner: value 18 with
    // "ABC" and a NUL gives 3. The text therefore needs no terminator.
    const size_t length = text ? strnlen(options[i].text, static_cast<size_t>(options[i].value)) : 0;
    if (options[i].type == kSqlaOptionCollection && text) collection.assign(options[i].text, length);
    if (options[i].type == kSqlaOptionOwner && text) owner.assign(options[i].text, length);
    if (options[i].type == kSqlaOptionVersion && text) version.assign(options[i].text, length);
  }
  // Moved out and cleared before the call, so that later packages of the staging do not run it
  // again. It runs before this package has a connection.
  if (staging.on && staging.first) {
    std::function<void(const char*)> first = std::move(staging.first);
    staging.first = nullptr;
    first(database);
  }
  if (char* failure = ConnectClientDatabase(&package.environment, &package.connection, database)) {
    package = Package{};
    return Fail(ca, kSqlcodeNoConnection, failure);
  }
  // Reads commit at once: the store is locked only while sqlafini writes.
  package.active = true;
  package.database = database != nullptr ? database : "";
  package.key.name = packageName;
  package.key.schema = !collection.empty() ? collection : ConnectionUser(package.connection);
  // The schema is settled before the program id is made, as it is part of what gets hashed.
  if (package.key.schema.empty()) package.key.schema = "TQ5";
  package.bindFile = bindFile != nullptr ? bindFile : "";
  package.owner = owner;
  package.programId = NewProgramId(package.key, owner, version);
  SQLHSTMT failed = nullptr;
  std::string storedOwner, storedId;
  SQLRETURN rc = FindPackageRecord(package.connection, package.key, &storedOwner, &storedId, &failed);
  // No stored package of this name is the usual case for a new module, but SQL_SUCCEEDED does not
  // accept SQL_NO_DATA.
  if (rc == SQL_NO_DATA) rc = SQL_SUCCESS;
  if (!SQL_SUCCEEDED(rc)) {
    // Comes before Close, because the diagnostics may have to be read from the connection.
    int32_t code = FailOnStatement(ca, failed, rc);
    Close();
    return code;
  }
  // A stored package without an owner may be replaced by anyone. One with an owner needs the same
  // owner option, so leaving the option out is refused too.
  if (!storedOwner.empty() && storedOwner != owner) {
    // Built before Close, which clears the key.
    std::string token = package.key.schema + "." + package.key.name + " of " + storedOwner;
    Close();
    return Fail(ca, kSqlcodePackageOwned, token);
  }
  // Copied last, so the caller's buffer stays untouched when the start fails. The 40 bytes have no
  // terminator.
  std::memcpy(programId, package.programId.data(), kSqlaProgramIdLength);
  return 0;
}

int32_t sqlaahvr(const char* name, int16_t sqlType, int32_t length, int32_t id, int16_t sqldaFlag, sqlca* ca) {
  if (ca == nullptr) return kSqlcodeHostVariableInvalid;
  SqlcaClear(ca);
  if (!package.active) return Fail(ca, kSqlcodePrecompileNotStarted, "");
  std::string variable = name != nullptr ? name : "";
  if (sqldaFlag != 0) return Fail(ca, kSqlcodeHostVariableInvalid, variable + " is an SQLDA, which only dynamic SQL takes");
  // A LOB passes here with a positive length; whether it stands in a CALL is checked in Compile,
  // when its role is known. A variable refused here is not queued.
  if (!IsHostVariableType(sqlType, length) && !(IsLobHostVariable(sqlType) && length > 0)) {
    return Fail(ca, kSqlcodeHostVariableInvalid, variable + " has SQL type " + std::to_string(sqlType));
  }
  package.pending.push_back({variable, sqlType, length, id});
  return 0;
}

int32_t sqlacmpl(const char* text, int32_t, sqla_task** tasks, int32_t* taskCount, sqlca* ca) {
  // The outputs are cleared right after this check, so the caller finds NULL and 0 on the failures
  // that follow.
  if (ca == nullptr || tasks == nullptr || taskCount == nullptr) return kSqlcodeHostVariableInvalid;
  SqlcaClear(ca);
  *tasks = nullptr;
  *taskCount = 0;
  if (!package.active) return Fail(ca, kSqlcodePrecompileNotStarted, "");
  std::vector<sqla_task> list;
  if (int32_t code = Compile(text != nullptr ? text : "", &list, ca)) return code;
  // Copied to malloc memory because the caller releases it with free(). An OPEN without variables
  // or WHENEVER labels gives three tasks: start, call and stop.
  if (!list.empty()) {
    *tasks = static_cast<sqla_task*>(std::malloc(list.size() * sizeof(sqla_task)));
    if (*tasks == nullptr) return Fail(ca, kSqlcodeResourceUnavailable, "memory");
    std::memcpy(*tasks, list.data(), list.size() * sizeof(sqla_task));
    *taskCount = static_cast<int32_t>(list.size());
  }
  return 0;
}

int32_t sqlafini(int16_t commit, sqlca* ca) {
  if (ca == nullptr) return kSqlcodeHostVariableInvalid;
  SqlcaClear(ca);
  if (!package.active) return Fail(ca, kSqlcodePrecompileNotStarted, "");
  int32_t code = 0;
  // Any value other than 1 skips the writing and goes straight to Close.
  if (commit == 1) {
    // The bind file comes first: if it cannot be written, the store is not touched.
    if (package.writeBindFile && !WriteBindFile(package.bindFile, package.key.schema, package.key.name,
                                                package.programId, package.sections)) {
      code = Fail(ca, kSqlcodeDatabaseFailure, "the bind file cannot be written: " + package.bindFile);
    } else {
      SQLHSTMT failed = nullptr;
      bool written = false;
      // Stays kNone when no staging is on, so that nothing is recorded for EndPackageStaging.
      StagedCopy staged = StagedCopy::kNone;
      SQLRETURN rc =
          staging.on ? StagePackage(package.connection, package.key, package.programId, package.bindFile,
                                    package.owner, package.sections, &staged, &failed)
                     : ReplacePackage(package.connection, package.key, package.programId, package.bindFile,
                                      package.owner, package.sections, &written, &failed);
      if (staged != StagedCopy::kNone) {
        // Copies what the later promotion or drop needs, since Close below wipes the package. The
        // kept flag marks a copy that a failed build must leave alone.
        staging.packages.push_back(
            {package.database, package.key, package.programId, staged == StagedCopy::kKept});
      }
      if (!SQL_SUCCEEDED(rc)) code = FailOnStatement(ca, failed, rc);
    }
  }
  // Runs after success and failure alike, so the next module needs a new sqlainit in either case.
  Close();
  return code;
}

std::string PrecompileDbmsName() {
  // There is no connection to ask between sqlafini and the next sqlainit.
  if (!package.active) return {};
  SQLCHAR name[129] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(package.connection, SQL_DBMS_NAME, name, sizeof name, &length))) return {};
  return reinterpret_cast<char*>(name);
}

namespace {

// Runs `work` on a connection of its own to the database ("" the default
// one): 0, or the failure's SQLCODE with the SQLCA filled.
template <typename Work>
int32_t OnOwnConnection(const std::string& database, sqlca* ca, Work work) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  if (char* failure = ConnectClientDatabase(&environment, &connection, database.empty() ? nullptr : database.c_str()))
    return Fail(ca, kSqlcodeNoConnection, failure);
  SQLHSTMT failed = nullptr;
  // The work returns its ODBC result and may leave the failed statement in `failed`; that handle
  // is then freed here, not by the work.
  SQLRETURN rc = work(connection, &failed);
  int32_t code = 0;
  if (!SQL_SUCCEEDED(rc)) {
    if (failed != nullptr) {
      SqlcaFromDiagnostics(ca, SQL_HANDLE_STMT, failed, rc);
    } else {
      SqlcaFromDiagnostics(ca, SQL_HANDLE_DBC, connection, rc);
    }
    // A failure whose diagnostics yield SQLCODE 0 still has to be told from success, so it gets
    // the general database failure.
    code = ca->sqlcode != 0 ? ca->sqlcode : kSqlcodeDatabaseFailure;
  }
  // Freed after its diagnostics were read and before the disconnect.
  if (failed != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, failed);
  SQLDisconnect(connection);
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  return code;
}

}  // namespace

void StartPackageStaging(std::function<void(const char* database)> first) {
  // Replaces the whole state, so packages listed by an earlier staging that was not ended are
  // forgotten here.
  staging = Staging{true, {}, std::move(first)};
}

int32_t EndPackageStaging(bool keep, sqlca* ca) {
  SqlcaClear(ca);
  int32_t code = 0;
  // Goes on after a failure, so one package that cannot be promoted or dropped does not hold up
  // the others. Each gets its own connection, because the databases may differ.
  for (const StagedPackage& staged : staging.packages) {
    if (!keep && staged.kept) continue;
    // A separate SQLCA keeps a later package from overwriting the first failure, which is the one
    // reported.
    sqlca own{};
    int32_t failure = OnOwnConnection(staged.database, &own, [&](SQLHDBC connection, SQLHSTMT* failed) {
      return keep ? PromotePackage(connection, staged.key, staged.programId, failed)
                  : DropStagedPackage(connection, staged.key, staged.programId, failed);
    });
    if (failure != 0 && code == 0) {
      *ca = own;
      code = failure;
    }
  }
  staging = Staging{};
  return code;
}

int32_t SettleStagedPackages(const char* database, const std::string& ownerPrefix,
                             const std::function<bool(const std::string&)>& inPlace, sqlca* ca) {
  SqlcaClear(ca);
  // One connection serves the search and the changes, as they concern a single database.
  return OnOwnConnection(database != nullptr ? database : "", ca, [&](SQLHDBC connection, SQLHSTMT* failed) {
    std::vector<StagedRecord> staged;
    SQLRETURN rc = FindStagedPackages(connection, ownerPrefix, &staged, failed);
    for (const StagedRecord& record : staged) {
      // Stops at the first failure, including one of the search itself, so that `rc` and `failed`
      // still describe it when the SQLCA is filled. Records not reached remain staged.
      if (!SQL_SUCCEEDED(rc)) break;
      rc = inPlace(record.programId) ? PromotePackage(connection, record.key, record.programId, failed)
                                     : DropStagedPackage(connection, record.key, record.programId, failed);
    }
    return rc;
  });
}
