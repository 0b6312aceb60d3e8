#include "buildsvc/buildservice.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/entrysignature.h"
#include "adapter/korvinel.h"
#include "adapter/spsql.h"
#include "buildsvc/buildoutput.h"
#include "buildsvc/buildreply.h"
#include "buildsvc/buildrequestcheck.h"
#include "buildsvc/remotebuild.h"
#include "buildsvc/serverlink.h"
#include "buildsvc/sourcechunks.h"
#include "dbclient/buildrequest.h"
#include "dbclient/clidiag.h"
#include "dbclient/cliconnect.h"
#include "dbclient/proccaller.h"
#include "dbclient/procconfig.h"
#include "dbclient/sqlcatext.h"
#include "dbclient/sqlda.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlprecompile.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerrlog.h"
#include "platform/file_replace.h"

namespace {

struct Outcome {
  int32_t code = 0;
  std::string message;
  bool compiled = false;  // the build entry ran: a failure is a build's
  bool inPlace = false;   // the new library and object file are in place
  bool packagesStaged = false;  // ...with their SQL packages left staged
};

Outcome Refused(const std::string& rule) {
  RVNPrintErrMsgSS(kMsgBuildRefused, nullptr, rule.c_str(), "");
  return Outcome{kMsgBuildRefused, RefusalText(rule)};
}

Outcome Failed(int32_t code) {
  RVNPrintErrMsg(code, nullptr);
  return Outcome{code, RVNVGetMsg(code, nullptr)};
}

// A target the rules refuse: the rule, then the target message.
Outcome TargetRefused(const std::string& rule) {
  RVNPrintErrMsgSS(kMsgBuildRefused, nullptr, rule.c_str(), "");
  return Outcome{kMsgTargetInvalid, rule + "\n" + RVNVGetMsg(kMsgTargetInvalid, nullptr)};
}

// An environment variable's value, NULL when unset or "NULL".
const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "NULL") != 0 && *value != '\0' ? value : nullptr;
}

std::string ServerUser() {
  struct passwd entry, *found = nullptr;
  char buffer[1024];
  if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return {};
  return found->pw_name;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// RVNTARGETPATH and the error log's name as they stood before the call are
// back when it returns.
class CallSettings {
public:
  CallSettings() : logName_(ErrorLogFileName()) {
    const char* target = std::getenv("RVNTARGETPATH");
    hadTarget_ = target != nullptr;
    if (hadTarget_) target_ = target;
  }
  ~CallSettings() {
    if (hadTarget_)
      setenv("RVNTARGETPATH", target_.c_str(), 1);
    else
      unsetenv("RVNTARGETPATH");
    record_filename(logName_.c_str());
  }
  // The build log the call started ("" when none).
  std::string BuildLog() const {
    const std::string name = ErrorLogFileName();
    return name != logName_ ? name : std::string();
  }
  CallSettings(const CallSettings&) = delete;
  CallSettings& operator=(const CallSettings&) = delete;

private:
  std::string logName_;
  std::string target_;
  bool hadTarget_ = false;
};

// The service's own connection for the catalog, closed when the call ends.
struct CatalogConnection {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ~CatalogConnection() {
    if (connection != nullptr) DisconnectDatabase(environment, connection);
  }
};

// What a checked request builds.
struct BuildPlan {
  BuildRequestFields fields;
  std::string serverDirectory;
  std::string target;  // resolved
  std::vector<std::string> modules;
  std::vector<std::string> entries;
  std::vector<std::string> texts;  // per module; empty for an include
  int directory = -1;  // the target's descriptor
  ~BuildPlan() {
    if (directory >= 0) close(directory);
  }
};

// The reason of a build whose packages were not put in place once its
// files were.
constexpr char kPackagesStaged[] = "The new library runs; build it again to put its SQL packages in place: ";

// A line for the server's log (the worker's standard output) and the build
// log when there is one.
void LogLine(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  Record_LogMsg(text.c_str());
}

// The packages the build's precompile stores are staged beside those of
// the running library, which keeps its SQL until the new object file is in
// place: then they take the earlier packages' place; a build that fails
// drops them. The package of a program id that the object file in place
// runs is live, whatever its row's name: one that a build cut short left
// staged is put in place before the build's first package, the others go.
class StagedPackages {
public:
  StagedPackages(const BuildPlan& plan, const BuildOutput& output) {
    // Before the build's first package, in that package's database (a
    // library without SQL connects to none).
    StartPackageStaging([&plan, &output](const char* database) {
      std::string object;
      if (!output.ReadObjectFileInPlace(&object)) return;
      const auto runs = [&object](const std::string& programId) {
        return object.find(programId) != std::string::npos;
      };
      sqlca ca{};
      const int32_t code =
          SettleStagedPackages(database, plan.fields.library + "/" + plan.target + "/", runs, &ca);
      // A database that cannot be reached says so at the precompile.
      if (code != 0 && code != kSqlcodeNoConnection)
        LogLine("The packages that an earlier build of " + plan.fields.library + " left staged stay so: " +
                SqlcaMessageText(ca));
    });
  }
  ~StagedPackages() {
    if (!ended_) End(false);
  }
  StagedPackages(const StagedPackages&) = delete;
  StagedPackages& operator=(const StagedPackages&) = delete;

  // Ends the staging: true once the new object file is in place. Answers
  // why the packages were not put in place ("" when they were, or when
  // the build failed: its staged packages that stay harm nobody, and the
  // next build drops them).
  std::string End(bool inPlace) {
    ended_ = true;
    sqlca ca{};
    if (EndPackageStaging(inPlace, &ca) == 0) return {};
    const std::string text = SqlcaMessageText(ca);
    LogLine((inPlace ? "The SQL packages of the new library were not put in place: "
                     : "The packages of the failed build were not removed: ") +
            text);
    return inPlace ? text : std::string();
  }

private:
  bool ended_ = false;
};

// Resolves the target inside a build root: false with the outcome.
bool ResolveTarget(BuildPlan* plan, Outcome* outcome) {
  std::string target = plan->fields.target;
  if (target == kDefaultPathTarget) {
    const char* home = Setting("TQ5PATH");
    if (home == nullptr) {
      *outcome = Failed(kMsgServerNotSet);
      return false;
    }
    target = std::string(home) + "/function";
  }
  char resolved[PATH_MAX];
  if (target.empty() || target[0] != '/' || realpath(target.c_str(), resolved) == nullptr) {
    *outcome = TargetRefused("the target " + target + " is not an existing absolute path");
    return false;
  }
  plan->target = resolved;
  const std::vector<std::string> roots = ProcedureBuildRoots();
  if (std::find(roots.begin(), roots.end(), plan->target) != roots.end()) {
    *outcome = TargetRefused("the target " + plan->target + " is a build root: a library goes into a directory inside one");
    return false;
  }
  if (!PathInside(plan->target, roots)) {
    *outcome = TargetRefused("the target " + plan->target + " lies outside the build roots");
    return false;
  }
  if (!IsTargetPathText(plan->target)) {
    *outcome = TargetRefused("the target " + plan->target +
                             " is longer than 127 bytes or holds \"#\", \"|\", a blank or a control character");
    return false;
  }
  std::string why;
  plan->directory = OpenTargetDirectory(plan->target, &why);
  if (plan->directory < 0) {
    *outcome = TargetRefused(why);
    return false;
  }
  return true;
}

// Whether a link stands in the target under a name the build writes; the
// bind files' names come from the precompiler, so any ".bnd" link counts.
bool LinkPlanted(const BuildPlan& plan, std::string* name) {
  std::vector<std::string> names = {"lib" + plan.fields.library + ".so", plan.fields.library + ".bof"};
  for (const std::string& module : plan.modules) {
    if (!IsLibraryInclude(module)) names.push_back(module);
  }
  struct stat status;
  for (const std::string& candidate : names) {
    if (fstatat(plan.directory, candidate.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode)) {
      *name = candidate;
      return true;
    }
  }
  int listing = dup(plan.directory);
  DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    if (listing >= 0) close(listing);
    return false;
  }
  rewinddir(entries);
  bool planted = false;
  while (struct dirent* entry = readdir(entries)) {
    std::string candidate = entry->d_name;
    if (candidate.ends_with(".bnd") &&
        fstatat(plan.directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode)) {
      *name = candidate;
      planted = true;
      break;
    }
  }
  closedir(entries);
  return planted;
}

// The request check: who, where and which names. Nothing is written.
bool CheckRequest(sqlda* input, BuildPlan* plan, Outcome* outcome) {
  std::string why;
  if (!CallerMayBuild(ProcedureCaller(), ProcedureBuilders(), ServerUser(), &why)) {
    *outcome = Refused(why);
    return false;
  }
  if (input == nullptr || input->sqld < 1 || input->sqld > input->sqln) {
    *outcome = Refused("the request holds no request block");
    return false;
  }
  // The block travels as a long character value (the builder's form: its
  // length counts the text only) or as plain characters whose length
  // counts the 2 bytes of the block's own length too.
  const sqlvar& head = input->sqlvar[0];
  const int carried = (head.sqltype | 1) == (kSqlTypeLongVarchar | 1) ? 2 + head.sqllen : head.sqllen;
  int16_t length = 0;
  if (head.sqldata != nullptr && carried >= 2) std::memcpy(&length, head.sqldata, sizeof length);
  if (head.sqldata == nullptr || carried != 2 + static_cast<int>(kBuildRequestSize) ||
      length != static_cast<int16_t>(kBuildRequestSize)) {
    *outcome = Refused("the request block is not " + std::to_string(kBuildRequestSize) + " bytes");
    return false;
  }
  if (!ReadBuildRequestFields(head.sqldata + 2, &plan->fields, &why)) {
    *outcome = Refused(why);
    return false;
  }
  const char* server = Setting("SPSERVER");
  if (server == nullptr) server = Setting("ZWDIR");
  if (server == nullptr) {
    *outcome = Failed(kMsgServerNotSet);
    return false;
  }
  plan->serverDirectory = server;
  if (!IsLibraryName(plan->fields.library)) {
    *outcome = Failed(kMsgLibraryNameInvalid);
    return false;
  }
  if (!ResolveTarget(plan, outcome)) return false;
  if (!SplitModules(plan->fields.modules, &plan->modules, &why) ||
      !SplitEntries(plan->fields.entries, &plan->entries, &why)) {
    *outcome = Refused(why);
    return false;
  }
  if (!IsDisplayText(plan->fields.display)) {
    *outcome = Refused("the display text is longer than 78 characters or holds \"#\" or a control character");
    return false;
  }
  if (!IsPlainDatabaseName(plan->fields.database)) {
    *outcome = Refused("the database name is not a plain name");
    return false;
  }
  std::string planted;
  if (LinkPlanted(*plan, &planted)) {
    *outcome = Refused("a link stands in the target under the name " + planted);
    return false;
  }
  if (!ReadSourceChunks(input, plan->modules, &plan->texts, &why)) {
    *outcome = Refused(why);
    return false;
  }
  return true;
}

std::string IncludePath(const BuildPlan& plan, const std::string& module) {
  return plan.serverDirectory + "/INCLUDE/" + Upper(module);
}

// Whether the file of the directory holds exactly the text.
bool FileHolds(int directory, const std::string& name, const std::string& text) {
  const int file = openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return false;
  std::string bytes;
  char buffer[8192];
  ssize_t got;
  while (bytes.size() <= text.size() && (got = read(file, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(file);
  return bytes == text;
}

// Writes the modules into the target (an include must exist in the include
// directory) and makes the compile list: false with the outcome.
bool WriteSources(const BuildPlan& plan, std::vector<std::string>* compileList, Outcome* outcome) {
  for (size_t i = 0; i < plan.modules.size(); ++i) {
    const std::string& module = plan.modules[i];
    const char* where = i == 0 ? "(ferrox18)" : "(ferrox20)";
    if (IsLibraryInclude(module)) {
      std::string path = IncludePath(plan, module);
      if (access(path.c_str(), R_OK) != 0) {
        RVNPrintErrMsgSS(kMsgRequiredFileMissing, nullptr, where, path.c_str());
        char text[512];
        std::snprintf(text, sizeof text, RVNVGetMsg(kMsgRequiredFileMissing, nullptr), where, path.c_str());
        *outcome = Outcome{kMsgRequiredFileMissing, text};
        return false;
      }
      compileList->push_back(path);
      continue;
    }
    std::string path = plan.target + "/" + module;
    compileList->push_back(path);
    std::string why;
    if (ReplaceFileIn(plan.directory, module, plan.texts[i].data(), plan.texts[i].size(), 0644, &why))
      continue;
    // An SQLCA module that a user keeps write-protected is compiled as it
    // stands when it holds the text sent: another is not compiled from its
    // old text.
    if ((path.find("sqlca.bas") != std::string::npos || path.find("SQLCA.BAS") != std::string::npos) &&
        FileHolds(plan.directory, module, plan.texts[i]))
      continue;
    if (i == 0) {
      RVNPrintErrMsgSS(kMsgTargetWriteProtected, nullptr, "(ferrox05)", path.c_str());
    } else {
      RVNPrintErrMsgSS(kMsgCannotOpenModule, nullptr, "(ferrox19)", path.c_str());
      RVNPrintErrMsg(kMsgTargetWriteProtected, nullptr);
    }
    // Why the file could not be written (a full disk) comes first.
    *outcome = Failed(kMsgTargetInvalid);
    outcome->message = module + ": " + why + "\n" + outcome->message;
    LogLine(outcome->message);
    return false;
  }
  return true;
}

// Starts the build log when the log option asks for it: false with the
// outcome when it cannot.
bool StartBuildLog(const std::string& option, bool* runLog, Outcome* outcome) {
  *runLog = false;
  if (!option.starts_with("ON")) return true;
  *runLog = option == "ON2" || option == "ON3";
  if (option != "ON1" && option != "ON3") return true;
  std::fflush(stdout);
  char* name = GetTempFile("RVNB");
  if (name == nullptr) {
    *outcome = Failed(kMsgNoTemporaryFile);
    return false;
  }
  bool redirected = record_filename(name) == 0;
  ZuFree(name);
  if (!redirected) *outcome = Failed(kMsgCannotRedirect);
  return redirected;
}

Outcome Build(bool userFunction, sqlda* input) {
  BuildPlan plan;
  Outcome outcome;
  if (!CheckRequest(input, &plan, &outcome)) return outcome;
  // Builds into one target run one after the other, each from writing its
  // sources to putting its files in place: a module of the same name in two
  // libraries of the target, or two builds of one library, would otherwise
  // compile each other's text. The lock goes with the target's descriptor.
  if (flock(plan.directory, LOCK_EX) != 0) {
    outcome = TargetRefused(std::string("the target cannot be locked: ") + std::strerror(errno));
    return outcome;
  }
  setenv("RVNTARGETPATH", plan.target.c_str(), 1);
  RemoteBuildJob job;
  if (!StartBuildLog(plan.fields.log, &job.runLog, &outcome)) return outcome;
  if (!WriteSources(plan, &job.compileList, &outcome)) return outcome;

  CatalogConnection catalog;
  job.catalog = plan.fields.catalog == "ON";
  std::string unconnected;
  if (job.catalog) {
    if (const char* failure =
            ConnectClientDatabase(&catalog.environment, &catalog.connection, plan.fields.database.c_str()))
      unconnected = failure;
  }

  std::string compileList;
  for (const std::string& path : job.compileList) compileList += (compileList.empty() ? "" : "|") + path;
  std::vector<std::string> texts = {"Tavrun", "-build", compileList, plan.fields.database, plan.target,
                                    plan.fields.library};
  std::vector<char*> arguments;
  for (std::string& text : texts) arguments.push_back(text.data());
  arguments.push_back(nullptr);
  std::vector<char*> entryTable;
  for (std::string& entry : plan.entries) entryTable.push_back(entry.data());
  entryTable.push_back(nullptr);
  EntrySignature notFound{};
  notFound.parameterCount = kEntryNotFound;
  job.signatures.assign(entryTable.size(), notFound);

  initDLL(plan.fields.library.c_str());
  outcome.compiled = true;
  BuildOutput output(plan.directory, plan.fields.library);
  StagedPackages packages(plan, output);
  SetBuildOutput(output.Directory(), output.ObjectTemporary().c_str());
  SetBuildOfProcedures(userFunction ? 0 : 1);
  int32_t built = Tavrun(arguments.data(), entryTable.data(), job.signatures.data(), nullptr, nullptr);
  SetBuildOfProcedures(0);
  SetBuildOutput(-1, nullptr);
  if (built != 0) {
    // The build entry's own reason comes first, so that a cut reply keeps
    // it: a cut shortens the fixed text after it.
    // A refusal's text holds its reason.
    const std::string reason = TavrunFirstError();
    const std::string fixed = built == kMsgBuildRefused ? "" : RVNVGetMsg(built, nullptr);
    outcome = Outcome{built, reason.empty() ? fixed : fixed.empty() ? reason : reason + "\n" + fixed, true};
    LogLine(outcome.message);
  } else {
    job.templatePath = plan.serverDirectory + (userFunction ? "/bin/libzeltroda.so" : "/bin/libkavromin.so");
    if (const char* linker = Setting("USELINKER")) {
      job.linker = LinkerProgram(linker);
      job.objectTemplate = plan.serverDirectory + (userFunction ? "/bin/zeltroda.o" : "/bin/sptarget.o");
    }
    job.output = &output;
    job.adapterDirectory = plan.serverDirectory + "/dll";
    job.target = plan.target;
    job.library = plan.fields.library;
    job.entries = plan.entries;
    job.signatures.pop_back();
    job.userFunction = userFunction;
    job.runtimeDebug = plan.fields.runtimeDebug;
    job.userDebug = plan.fields.userDebug;
    job.display = plan.fields.display;
    job.schema = Upper(ProcedureCaller());
    job.environment = catalog.environment;
    job.connection = catalog.connection;
    job.unconnected = unconnected;
    outcome.code = RemoteBuild(job, &outcome.message, &outcome.inPlace);
    const std::string unplaced = packages.End(outcome.inPlace);
    if (!unplaced.empty()) {
      // The new program finds its staged packages all the same; the next
      // build puts them in place.
      const std::string reason = std::string(kPackagesStaged) + unplaced;
      if (outcome.code == 0) {
        outcome.code = kMsgPrecompilerErrors;
        outcome.message = reason + "\n" + RVNVGetMsg(kMsgPrecompilerErrors, nullptr);
      } else {
        outcome.message = reason + "\n" + outcome.message;
      }
      outcome.packagesStaged = true;
    }
    RVNPrintErrMsgSI(kMsgRemoteBuildResult, nullptr, "(ferrox09)", outcome.code);
  }
  if (outcome.code == 0) {
    RVNPrintErrMsg(kMsgBuildSuccessful, nullptr);
    // A line on the entries left out, when there were some, comes first.
    outcome.message = (outcome.message.empty() ? "" : outcome.message + "\n") +
                      RVNVGetMsg(kMsgBuildSuccessful, nullptr);
  }
  return outcome;
}

}  // namespace

int vrmintp(void* data, sqlda* input, sqlda* output, sqlca* ca) {
  if (IsReplyArea(output)) SetBuildReply(output, 0, "");
  Outcome outcome;
  {
    CallSettings settings;
    outcome = Build(data != nullptr, input);
    if (outcome.code != 0 && outcome.inPlace && !outcome.packagesStaged) {
      // Only the promote of the packages, whose reason says so, and the
      // catalog's commit come after the files.
      const char* what = "The new library and object file are in place and run; the catalog keeps its earlier rows.";
      Record_LogMsg(what);
      outcome.message += std::string("\n") + what;
    } else if (outcome.code != 0 && outcome.compiled) {
      RVNPrintErrMsg(kMsgBuildNotCompleted, nullptr);
      outcome.message += std::string("\n") + RVNVGetMsg(kMsgBuildNotCompleted, nullptr);
    }
    // The build log's path ends the reply.
    const std::string log = settings.BuildLog();
    if (!log.empty()) outcome.message += "\nBuild log: " + log;
  }
  std::fflush(stdout);
  if (IsReplyArea(output)) SetBuildReply(output, outcome.code, outcome.message);
  if (ca != nullptr) std::memset(ca, 0, sizeof *ca);
  return 1;
}
