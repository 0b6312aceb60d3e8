#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adapterstate.h"
#include "adapter/spsql.h"
#include "adapter/spsql_emit.h"
#include "adapter/spsql_internal.h"
#include "compiler/bierrpos.h"
#include "compiler/bitoken.h"
#include "dbclient/sqlcatext.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlprecompile.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"

// The precompile driver: one package per compiled module, opened at the
// module's first EXEC SQL statement and ended with its compile; each
// statement's host variables are registered, the statement precompiled and
// its task list turned into statements of the procedure.

namespace spsql_internal {

namespace {

std::string MessageWith(int32_t number, const char* detail) {
  const char* format = MessageText(number);
  if (!format) return {};
  std::string text = format;
  const size_t place = text.find("%s");
  if (place != std::string::npos) text.replace(place, 2, detail);
  return text;
}

// The precompiler's id of a host variable: line x 1000 + column of its
// name, or the running count when it has no position.
int32_t HostVariableId(const CapturedHostVariable& variable, int32_t counter) {
  if (variable.position.line == 0) return counter;
  return variable.position.line * 1000 + variable.position.column;
}

const char* EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Ends the module's compile after a failure that was printed already and
// that no program can run past: the program is not run.
[[noreturn]] void StopTheRun() {
  Driver().failed = true;
  Driver().stopsTheRun = true;
  SetCompileErrorFlag(1);
  throw ZuCompileAbandon{1};
}

void OpenPackage(TokenRecord* statement) {
  DriverState& driver = Driver();
  sqlca ca{};
  sqleisig_api(&ca);
  std::vector<sqla_option> options = {{1, 0, nullptr}, {2, 1, nullptr}};
  const char* bindFile = EnvironmentText("BINDFILE");
  const bool writeBindFile =
      bindFile && (std::strcmp(bindFile, "ON") == 0 || std::strcmp(bindFile, "on") == 0);
  options.push_back({kSqlaOptionBindFile, writeBindFile ? 1 : 0, nullptr});
  if (const char* collection = EnvironmentText("COLLID"))
    options.push_back({kSqlaOptionCollection, static_cast<int32_t>(std::strlen(collection)), collection});
  const BiSymbol* module = CurrentModule();
  const bool server = Adapter().insideServer;
  char programId[kSqlaProgramIdLength + 1] = {};
  const char* database = driver.database.empty() ? nullptr : driver.database.c_str();
  const size_t common = options.size();
  int32_t code = 0;
  // A name that a package of another owner holds: the next one of its form.
  for (int salt = 0; salt < kPackageNameTries; ++salt) {
    const PackageName package =
        BuildPackageName(module && module->name ? module->name : "", server ? driver.library : "", salt);
    options.resize(common);
    options.push_back({kSqlaOptionOwner, static_cast<int32_t>(package.owner.size()), package.owner.c_str()});
    if (!package.version.empty())
      options.push_back({kSqlaOptionVersion, static_cast<int32_t>(package.version.size()), package.version.c_str()});
    // No credential goes with the call: the precompiler connects as every
    // client connection does.
    code = sqlainit(package.name.c_str(), database, nullptr, 0, package.bindFile.c_str(), options.data(),
                    static_cast<int32_t>(options.size()), programId, &ca);
    if (code != kSqlcodePackageOwned) break;
  }
  if (code == kSqlcodeNoConnection) {
    // The client layer has printed the connection's failure, with the
    // database it was for; the compile ends without a message of its own,
    // since no statement of the module is at fault. A build's reply says it.
    driver.connectFailure = SqlcaMessageText(ca);
    StopTheRun();
  }
  if (code != 0) {
    const std::string text = PrintSqlMessages(&ca);
    // A database that stayed busy is a failure of the package, not of the
    // statement's syntax, and no statement would find its package.
    if (code == kSqlcodeDatabaseBusy) {
      std::printf("ERROR(%d):   %s\n", kSqlPackageError, MessageWith(kSqlPackageError, "").c_str());
      StopTheRun();
    }
    PrintSqlError(kEmbeddedSqlError, statement, text.c_str());
  }
  driver.packageOpen = true;
  driver.statementCompiled = false;
  driver.programId.assign(programId, kSqlaProgramIdLength);
  driver.moduleHostVariables.clear();
  for (std::string& label : driver.wheneverLabels) label.clear();
}

void RegisterHostVariables(TokenRecord* statement) {
  DriverState& driver = Driver();
  driver.hostVariableIds.clear();
  if (driver.hostVariables.size() > kMaxHostVariables) {
    PrintSqlErrorAt(kEmbeddedSqlError, driver.hostVariables[kMaxHostVariables].position,
                    "more than 250 host variables in one statement");
  }
  int32_t counter = 0;
  for (const CapturedHostVariable& variable : driver.hostVariables) {
    const HostVariableType type = HostVariableSqlType(variable);
    const int32_t id = HostVariableId(variable, ++counter);
    driver.hostVariableIds.push_back(id);
    driver.moduleHostVariables[id] = variable;
    sqlca ca{};
    if (sqlaahvr(variable.variable->name, type.sqlType, type.length, id, type.isSqlda ? 1 : 0, &ca) != 0) {
      const std::string text = PrintSqlMessages(&ca);
      PrintSqlError(kEmbeddedSqlError, statement, text.c_str());
    }
  }
}

}  // namespace

DriverState& Driver() {
  static DriverState* state = new DriverState;
  return *state;
}

void PrintSqlErrorAt(int32_t number, const BiSourcePosition& at, const char* detail) {
  TokenRecord token{};
  token.position = at;
  PrintSqlError(number, &token, detail);
}

void PrintSqlError(int32_t number, const TokenRecord* at, const char* detail) {
  std::printf("ERROR(%d):   %s\n", number, MessageWith(number, detail).c_str());
  std::fflush(stdout);
  Driver().failed = true;
  ErrorAtToken(const_cast<TokenRecord*>(at), number, detail);
}

void PrintSqlWarning(int32_t number) {
  std::printf("Warning(%d):   %s\n", number, MessageWith(number, "").c_str());
  std::fflush(stdout);
  CompileWarning(number);
}

std::string PrintSqlMessages(const void* area) {
  const std::string text = SqlcaMessageText(*static_cast<const sqlca*>(area));
  std::printf("SQL Messages: %s \n", text.c_str());
  std::fflush(stdout);
  Driver().failed = true;
  return text;
}

void CompileExecSql(TokenRecord* statement, const BiSourcePosition* position) {
  DriverState& driver = Driver();
  std::string text = statement->payload.cString ? statement->payload.cString : "";
  if (!driver.packageOpen) OpenPackage(statement);
  driver.callStatement = IsCallStatement(text.c_str());
  RewriteSqlCall(&text, statement);
  PairArrayArguments(statement->position);
  RegisterHostVariables(statement);
  if (!driver.arrayArguments.empty()) {
    FindSqlca(statement);
    EmitArrayPacks(ArrayPackMode::kPack, statement->position);
  }
  sqlca ca{};
  sqla_task* tasks = nullptr;
  int32_t taskCount = 0;
  if (sqlacmpl(text.c_str(), statement->position.line, &tasks, &taskCount, &ca) != 0) {
    const std::string message = PrintSqlMessages(&ca);
    if (ca.sqlwarn[0] != 'W') PrintSqlError(kEmbeddedSqlError, statement, message.c_str());
  }
  std::vector<sqla_task> list(tasks, tasks + taskCount);
  std::free(tasks);
  driver.statementCompiled = true;
  EmitStatementTasks(list, statement, text.c_str(), *position);
  EmitArrayPacks(ArrayPackMode::kUnpack, statement->position);
  driver.hostVariables.clear();
  driver.arrayArguments.clear();
}

void FinishPrecompile(bool keep) {
  DriverState& driver = Driver();
  if (!driver.packageOpen) return;
  driver.packageOpen = false;
  sqlca ca{};
  if (sqlafini(keep ? 1 : 0, &ca) != 0 && keep && driver.statementCompiled) {
    std::printf("ERROR(%d):   %s\n", kSqlPackageError, MessageWith(kSqlPackageError, "").c_str());
    PrintSqlMessages(&ca);
    // Without its package no statement of the module could run: the error
    // is a compile error, and the program is not run.
    driver.stopsTheRun = true;
    SetCompileErrorFlag(1);
  }
  driver.hostVariables.clear();
  driver.moduleHostVariables.clear();
}

}  // namespace spsql_internal

using namespace spsql_internal;

void SetPrecompileDatabase(const char* database) { Driver().database = database ? database : ""; }

bool PrecompileFailed() { return Driver().failed; }

bool PrecompileStopsTheRun() { return Driver().stopsTheRun; }

const std::string& PrecompileConnectFailure() { return Driver().connectFailure; }

void ClearPrecompileFailed() {
  Driver().failed = false;
  Driver().stopsTheRun = false;
  Driver().connectFailure.clear();
}

void initDLL(const char* library) { Driver().library = library ? library : ""; }
