#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adapterstate.h"
#include "adapter/bicommand.h"
#include "adapter/entryarguments.h"
#include "adapter/entrysignature.h"
#include "adapter/spsql.h"
#include "adapter/korvinel.h"
#include "dbclient/bindfile.h"
#include "engine/zidecl.h"
#include "engine/ziinterp.h"
#include "engine/ziprogram.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "foundation/zunamelist.h"

namespace {

// The entry names the build looks at, at most.
constexpr size_t kMaxEntryNames = 10;

enum TavrunArgument { kOption = 1, kCompileList = 2, kDatabase = 3, kTarget = 4, kLibrary = 5 };

// Why the last build failed, in its own words ("" when it did not).
std::string failureReason;

int32_t SyntaxErrorFound() {
  RVNPrintErrMsg(kMsgEntryOrSyntaxError, nullptr);
  std::printf("%s", RVNVGetMsg(kMsgSyntaxErrorFound, nullptr));
  std::printf("\n");
  std::printf("%s", RVNVGetMsg(kMsgLineNumberNote, nullptr));
  std::printf("%s", RVNVGetMsg(kMsgLineNumberNoteEnd, nullptr));
  std::printf("\n");
  return kMsgEntryOrSyntaxError;
}

int32_t Refuse(const std::string& reason) {
  RVNPrintErrMsgSS(kMsgBuildRefused, nullptr, reason.c_str(), "");
  char text[512];
  std::snprintf(text, sizeof text, RVNVGetMsg(kMsgBuildRefused, nullptr), reason.c_str());
  failureReason = text;
  return kMsgBuildRefused;
}

// A failure the build names: its message, logged, and the reason.
int32_t Failed(int32_t code, const std::string& reason) {
  RVNPrintErrMsg(code, nullptr);
  failureReason = reason;
  return code;
}

// Where the next build writes (see SetBuildOutput).
struct BuildOutputSetting {
  int directory = -1;
  std::string objectName;
  bool procedures = false;  // see SetBuildOfProcedures
};
BuildOutputSetting output;

// The bind files of the build go through the output's descriptor while the
// build runs.
class BindFileTarget {
public:
  explicit BindFileTarget(const std::string& target) {
    if (output.directory >= 0) SetBindFileTarget(output.directory, target);
  }
  ~BindFileTarget() { SetBindFileTarget(-1, ""); }
  BindFileTarget(const BindFileTarget&) = delete;
  BindFileTarget& operator=(const BindFileTarget&) = delete;
};

// The modules that Loads reads for the compile list, unloaded on every way
// out of the build, a failed one too: nothing of a failed compile stays in
// the process for the next build or call to meet.
class LoadedModules {
public:
  LoadedModules(ZiProgramDecl* program, const std::vector<std::string>& modules) : program_(program) {
    // The modules bear the names of the files that Loads found for the list.
    for (const std::string& module : modules) {
      std::string file = FindSourceFile(module);
      names_.push_back(file.empty() ? module : file);
    }
  }
  ~LoadedModules() {
    for (const std::string& name : names_) {
      if (program_->Module(ZuString(name.c_str()), false, 0, 0) != nullptr) UnloadModuleNamed(program_, name);
    }
  }
  // Unloads every module of the list: false when one was not loaded.
  bool Unload() {
    bool all = true;
    for (const std::string& name : names_) all = UnloadModuleNamed(program_, name) == 0 && all;
    names_.clear();
    return all;
  }
  LoadedModules(const LoadedModules&) = delete;
  LoadedModules& operator=(const LoadedModules&) = delete;

private:
  ZiProgramDecl* program_;
  std::vector<std::string> names_;
};

// A fresh program of the name: whatever an earlier build or run left under
// it goes first, and the run path forgets a program it had loaded so.
ZiProgramDecl* FreshProgram(const std::string& name) {
  AdapterState& state = Adapter();
  ZuString programName(name.c_str());
  if (ZiProgramDecl* old = state.interp->FindProgram(programName, nullptr, false)) {
    if (old == state.currentProgram)
      DropCurrentProgram();
    else
      state.interp->RemoveProgram(old);
  }
  return state.interp->FindProgram(programName, nullptr, true);
}

int32_t Build(char** arguments, char** entryNames, EntrySignature* signatures) {
  AdapterState& state = Adapter();
  SetInternalErrorMode(-1);
  ClearPrecompileFailed();
  ClearFirstCompileError();
  failureReason.clear();
  state.insideServer = true;
  EnsureInterpreterObjects();
  if (arguments == nullptr || arguments[kOption] == nullptr ||
      std::strcmp(arguments[kOption], "-build") != 0) {
    RVNPrintErrMsg(kMsgUnknownOptions, nullptr);
    return kMsgUnknownOptionsCode;
  }
  for (int index : {kCompileList, kDatabase, kTarget, kLibrary}) {
    if (arguments[index] == nullptr) return Refuse("an argument is missing");
  }
  std::vector<std::string> entries;
  for (size_t i = 0; entryNames != nullptr && entryNames[i] != nullptr && i < kMaxEntryNames; ++i)
    entries.emplace_back(entryNames[i]);
  if (entries.empty()) return Refuse("the request names no entry");
  const std::vector<std::string> modules = ZuSplitNameList(arguments[kCompileList]);
  const std::string target = arguments[kTarget];
  const std::string library = arguments[kLibrary];

  SetCompileErrorFlag(0);
  ZiProgramDecl* program = FreshProgram(entries[0]);
  if (program == nullptr) return Failed(kMsgCannotCreateProgram, RVNVGetMsg(kMsgCannotCreateProgram, nullptr));
  std::string list;
  for (const std::string& module : modules) list += (list.empty() ? "" : "\t") + module;
  RVNPrintErrMsgSS(kMsgCompiling, nullptr, list.c_str(), "");
  SetPrecompileDatabase(arguments[kDatabase]);
  LoadedModules loaded(program, modules);
  {
    BindFileTarget bindFiles(target);
    DispatchCommand(program, "Loads " + list + " ");
  }
  if (PrecompileFailed()) {
    // A database that refused the connect stopped the compile with no
    // error of a statement.
    if (FirstCompileError().empty()) failureReason = PrecompileConnectFailure();
    RVNPrintErrMsg(kMsgPrecompilerErrors, nullptr);
    return kMsgPrecompilerErrors;
  }
  if (GetCompileErrorFlag() == 1) return SyntaxErrorFound();

  bool any = false;
  std::string missing;
  for (size_t i = 0; i < entries.size(); ++i) {
    ZiProcedureDecl* procedure = nullptr;
    if (!program->FindProcedure(ZuString(entries[i].c_str()), &procedure) || procedure == nullptr) {
      missing += " " + entries[i];
      continue;
    }
    EntrySignature signature;
    if (!FillEntrySignature(procedure->Symbol(), &signature))
      return Refuse(entries[i] + " has more than 90 parameters");
    std::string misfit;
    if (output.procedures && !CheckProcedureTail(procedure->Symbol(), &misfit)) return Refuse(misfit);
    if (signatures != nullptr) signatures[i] = signature;
    any = true;
  }
  if (!any) {
    failureReason = "No entry of the request is defined in its modules:" + missing;
    RVNPrintErrMsg(kMsgEntryOrSyntaxError, nullptr);
    return kMsgEntryOrSyntaxError;
  }

  // Into the output's new file when one is set, else by the path.
  const bool intoOutput = output.directory >= 0;
  const std::string objectFile = intoOutput ? output.objectName : target + "/" + library + ".bof";
  int32_t result = 0;
  errno = 0;
  if (ArchiveProgramNamed(program, entries[0], objectFile, output.directory) != 0) {
    char text[512];
    std::snprintf(text, sizeof text, RVNVGetMsg(kMsgCannotArchive, nullptr), entries[0].c_str());
    failureReason = std::string(text) + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
    result = kMsgCannotArchive;
  }
  if (!loaded.Unload() && result == 0) result = Failed(kMsgModuleNotFound, "a module of the build could not be unloaded");
  // A build that failed leaves no object file behind.
  if (result != 0) {
    if (result == kMsgCannotArchive) return result;
    if (intoOutput)
      unlinkat(output.directory, objectFile.c_str(), 0);
    else
      std::remove(objectFile.c_str());
    return result;
  }
  RVNPrintErrMsg(kMsgInterpreterExits, nullptr);
  return result;
}

}  // namespace

const char* TavrunFirstError() {
  EntryLock lock;
  return failureReason.empty() ? FirstCompileError().c_str() : failureReason.c_str();
}

void SetBuildOutput(int directory, const char* objectName) {
  EntryLock lock;
  output.directory = objectName != nullptr ? directory : -1;
  output.objectName = output.directory >= 0 ? objectName : "";
}

void SetBuildOfProcedures(int procedures) {
  EntryLock lock;
  output.procedures = procedures != 0;
}

int Tavrun(char** arguments, char** entryNames, EntrySignature* signatures, int*, int*) {
  EntryLock lock;
  EndOfCallHook endOfCall;
  try {
    return Build(arguments, entryNames, signatures);
  } catch (...) {
    // A fatal or internal error ended the build.
    return Failed(kMsgFatalError, RVNVGetMsg(kMsgFatalError, nullptr));
  }
}
