#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adapterstate.h"
#include "adapter/bicommand.h"
#include "adapter/entrysignature.h"
#include "adapter/spsql.h"
#include "adapter/korvinel.h"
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
  return kMsgBuildRefused;
}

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
  if (entries.empty()) return SyntaxErrorFound();
  const std::vector<std::string> modules = ZuSplitNameList(arguments[kCompileList]);
  const std::string target = arguments[kTarget];
  const std::string library = arguments[kLibrary];

  SetCompileErrorFlag(0);
  ZiProgramDecl* program = FreshProgram(entries[0]);
  if (program == nullptr) {
    RVNPrintErrMsg(kMsgCannotCreateProgram, nullptr);
    return kMsgCannotCreateProgram;
  }
  std::string list;
  for (const std::string& module : modules) list += (list.empty() ? "" : "\t") + module;
  RVNPrintErrMsgSS(kMsgCompiling, nullptr, list.c_str(), "");
  SetPrecompileDatabase(arguments[kDatabase]);
  DispatchCommand(program, "Loads " + list + " ");
  if (PrecompileFailed()) {
    RVNPrintErrMsg(kMsgPrecompilerErrors, nullptr);
    return kMsgPrecompilerErrors;
  }
  if (GetCompileErrorFlag() == 1) return SyntaxErrorFound();

  std::vector<bool> found(entries.size(), false);
  bool any = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    ZiProcedureDecl* procedure = nullptr;
    if (!program->FindProcedure(ZuString(entries[i].c_str()), &procedure) || procedure == nullptr)
      continue;
    EntrySignature signature;
    if (!FillEntrySignature(procedure->Symbol(), &signature))
      return Refuse(entries[i] + " has more than 90 parameters");
    if (signatures != nullptr) signatures[i] = signature;
    any = true;
  }
  if (!any) return SyntaxErrorFound();

  const std::string objectFile = target + "/" + library + ".bof";
  int32_t result = 0;
  if (ArchiveProgramNamed(program, entries[0], objectFile) != 0) result = kMsgCannotArchive;
  // The modules bear the names of the files that Loads found for the list.
  for (const std::string& module : modules) {
    std::string file = FindSourceFile(module);
    if (UnloadModuleNamed(program, file.empty() ? module : file) != 0 && result == 0)
      result = kMsgModuleNotFound;
  }
  // A build that failed leaves no object file behind.
  if (result != 0) {
    if (result != kMsgCannotArchive) std::remove(objectFile.c_str());
    return result;
  }
  RVNPrintErrMsg(kMsgInterpreterExits, nullptr);
  return result;
}

}  // namespace

int Tavrun(char** arguments, char** entryNames, EntrySignature* signatures, int*, int*) {
  EntryLock lock;
  EndOfCallHook endOfCall;
  try {
    return Build(arguments, entryNames, signatures);
  } catch (...) {
    // A fatal or internal error ended the build.
    RVNPrintErrMsg(kMsgFatalError, nullptr);
    return kMsgFatalError;
  }
}
