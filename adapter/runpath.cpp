#include "adapter/runpath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <vector>

#include "adapter/adapterstate.h"
#include "dbclient/pathwatch.h"
#include "engine/ziinterp.h"
#include "engine/ziprogram.h"
#include "engine/zithread.h"
#include "engine/zwbi_run.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "platform/oleauto.h"
#include "values/bistringvalue.h"
#include "values/bivaluecell.h"
#include "values/typecodes.h"

namespace {

// The server directory that the run path needs set (as in a server).
bool ServerDirectorySet() {
  const char* directory = std::getenv("SPSERVER");
  if (directory == nullptr) directory = std::getenv("ZWDIR");
  return directory != nullptr && std::strcmp(directory, "NULL") != 0;
}

// Keeps the library that holds this code loaded for the life of the
// process, whoever loaded it: a stub library's unload must not take the
// interpreter's state with it.
void KeepAdapterLoaded() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&KeepAdapterLoaded), &info) != 0 &&
      info.dli_fname != nullptr)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

int32_t Fail(int32_t code) {
  if (code == kMsgArgumentsRefused)
    RVNPrintErrMsgSS(code, nullptr, Adapter().argumentRefusal.c_str(), "");
  else
    RVNPrintErrMsg(code, nullptr);
  ResetCurrentProgram();
  return code;
}

// The words of the argument vector from word 2 up to its 0 word.
int32_t CountArguments(void** arguments) {
  int32_t count = 0;
  while (arguments[2 + count] != nullptr) ++count;
  return count;
}

// Makes the library's program current: the loaded one when its object
// file is the one on disk, else a fresh read. False when it cannot be read.
bool LoadProgram(const StubBlock& block) {
  AdapterState& state = Adapter();
  std::string programPath = block.targetDirectory + "/" + block.libraryName;
  std::string objectPath = programPath + ".bof";
  // Where the path watch knows that nothing changed since the file was
  // last looked at, it need not be looked at.
  const bool unchanged = PathUnchanged(objectPath);
  if (!unchanged) WatchPath(objectPath);
  ObjectFileKey onDisk;
  if (state.currentProgram != nullptr && state.cachedPath == programPath &&
      (unchanged || (ObjectFileKeyOf(objectPath.c_str(), &onDisk) && onDisk == state.cachedKey)))
    return true;
  DropCurrentProgram();
  // A program of the entry's name left by a build gives way to the file's.
  ZuString name(block.entryName.c_str());
  if (ZiProgramDecl* stale = state.interp->FindProgram(name, nullptr, false))
    state.interp->RemoveProgram(stale);
  ObjectFileKey key;
  ZiProgramDecl* program =
      ReadObjectFile(state.interp, objectPath.c_str(), block.entryName.c_str(), &key);
  if (program == nullptr) return false;
  state.currentProgram = program;
  state.cachedPath = programPath;
  state.cachedKey = key;
  return true;
}

// Runs the procedure on the arguments to its end: 0, 1541, 1542, or 1567
// when the stored-procedure entry's arguments do not fit its parameters.
int32_t RunEntry(ZiProcedureDecl* procedure, void** arguments, std::vector<ValueCell>& result) {
  AdapterState& adapter = Adapter();
  ZiProgramDecl* program = adapter.currentProgram;
  if (adapter.entryArguments != nullptr &&
      !CheckEntryArguments(procedure->Symbol(), *adapter.entryArguments, &adapter.argumentRefusal))
    return kMsgArgumentsRefused;
  int32_t parameters = 0, resultType = 0, resultSize = 0;
  int32_t* types = nullptr;
  GetEntrySignature(procedure->Symbol(), &parameters, &types, &resultType, &resultSize);
  ZuFree(types);
  // A procedure that wants more arguments than the vector holds would read
  // past its end.
  if (parameters > CountArguments(arguments)) return kMsgRunFailed;
  // Room for the procedure's result, whatever its size.
  result.assign((static_cast<size_t>(std::max(resultSize, 0)) + sizeof(ValueCell) - 1) /
                    sizeof(ValueCell) + 1,
                ValueCell{});
  ZiThread* thread = program->NewThread();
  int32_t state = thread->Start(procedure, arguments + 2, result.data(), false, nullptr);
  if (state == kThreadStopped) RunTimeErrorAt(thread->Error().Code(), -1, nullptr);
  while (state == kThreadReady || state == kThreadStepping) state = thread->Continue(kActionRun);
  if (state != kThreadFinished) {
    program->DeleteThread(thread);
    return kMsgRunFailed;
  }
  if (program->DeleteThread(thread) != 0) return kMsgDestroyThreadFailed;
  // Nobody takes the result: what it owns is given back.
  if (resultType == kTypeString) FreeString(result[0].string.text, result[0].string.length);
  if (resultType == kTypeVariant) VariantClear(&result[0].variant);
  return 0;
}

}  // namespace

int32_t RunProcedureFromBlock(void** arguments, void** programWord, RunScratch& scratch) {
  AdapterState& state = Adapter();
  SetInternalErrorMode(-1);
  state.serverRun = true;
  StubBlock& block = scratch.block;
  if (!ParseStubBlock(static_cast<const char*>(arguments[1]), &block))
    return Fail(kMsgIncorrectTarget);
  // A debug block runs as any other: there is no debugger front end.
  state.userDebug = block.debugMode == '2' || block.debugMode == '3' ? 1 : 0;
  if (state.userDebug != 0) state.insideServer = true;
  bool sameBlock = block.targetPart == state.savedBlock;
  state.savedBlock = block.targetPart;

  EnsureInterpreterObjects();
  if (!state.keptLoaded) {
    if (!ServerDirectorySet()) {
      std::printf("SPSERVER not set\n");
      return kMsgServerNotSet;
    }
    KeepAdapterLoaded();
    state.keptLoaded = true;
  }
  // A UDF called again with the same block keeps its program and its
  // module state.
  bool udfAgain = state.callCount > 1 && sameBlock && state.currentProgram != nullptr;
  if (!udfAgain && !LoadProgram(block)) return Fail(kMsgRunFailed);
  *programWord = state.currentProgram;
  if (arguments[2] == nullptr) RVNPrintErrMsg(kMsgFatalError, nullptr);

  ZiProcedureDecl* procedure = nullptr;
  if (!state.currentProgram->FindProcedure(ZuString(block.entryName.c_str()), &procedure) ||
      procedure == nullptr)
    return Fail(kMsgEntryNotFound);
  int32_t result = RunEntry(procedure, arguments, scratch.result);
  if (result != 0) return Fail(result);
  if (state.callCount < 1) state.currentProgram->ResetModules();
  return 0;
}
