#include "host/tavrun.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/bicommand.h"
#include "broker/zynadapter.h"
#include "broker/zynbroker.h"
#include "broker/zynview.h"
#include "calls/zbiconsoleprint.h"
#include "calls/zbiregistry.h"
#include "dbclient/cliconnect.h"
#include "dbclient/sqlrun.h"
#include "engine/ziinterp.h"
#include "engine/zimodule.h"
#include "engine/ziprogram.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuatom.h"
#include "foundation/zuexitstatus.h"
#include "host/hostbuiltins.h"
#include "host/tavrunfiles.h"
#include "host/tavrunsignals.h"

namespace {

constexpr int kUsageStatus = 1;
constexpr int kSignalStatus = 1;
constexpr int kEntryNotFoundStatus = 3;
constexpr int kRunFailedStatus = 4;
// Modules made from source files.
constexpr int32_t kSourceModuleAttributes = 3;
constexpr const char* kProgramName = "TQ5RVNTavrun";

void PrintUsage() {
  std::printf("Tavrun  \"file1|file2\"  ProcName DBName \n");
  std::printf("examples:   Tavrun  x.bas main sample\n");
  std::printf("            Tavrun  \"x.bas|y.bas\"  main sample\n");
}

void PrintMessage(int32_t number) { std::printf("%s\n", RVNVGetMsg(number, nullptr)); }

// The host's own reference to one of its broker objects, dropped when the
// process exits (the object lives on while the broker still lists it).
template <class Object>
class ExitHolder {
public:
  ~ExitHolder() { ZynRelease(object_); }
  // Holds the object; one held before is released.
  Object* Hold(Object* object) {
    object->AddRef();
    ZynRelease(object_);
    object_ = object;
    return object;
  }
  Object* Get() const { return object_; }

private:
  Object* object_ = nullptr;
};

ExitHolder<ZynSimpleView> g_viewHolder;
ExitHolder<ZynCodeAdapter> g_codeAdapterHolder;

// Acquires the broker and registers the host's view "TQ5RVNInterp" and
// code adapter "BasicInterpreter" with it, each kept in its holder; the
// code adapter serves the console "Print" and stands on the interpreter's
// search list.
void RegisterBrokerObjects(ZiInterp& interp) {
  ZynBroker* broker = ZynBroker::Acquire();
  broker->MixinContext();
  broker->AddView(
      g_viewHolder.Hold(new ZynSimpleView(broker, nullptr, ZuIntern("TQ5RVNInterp"), 0, 0)));
  ZynCodeAdapter* codeAdapter = g_codeAdapterHolder.Hold(
      new ZynCodeAdapter(broker, ZuIntern("BasicInterpreter"), 0, 0));
  broker->AddAdapter(codeAdapter);
  RegisterConsolePrint(codeAdapter);
  ZbiSearchHostServices(interp.SearchList(), codeAdapter, broker);
}

// Preloads every file (an unreadable one as an empty text), then loads
// each; the compile errors of each step are printed and the run goes on.
void CompileSources(ZiProgramDecl* program, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    ZuString name(file.c_str());
    ZiModuleDecl* module = program->Module(name, true, kSourceModuleAttributes, 0);
    std::string text;
    ReadTextFile(file, &text);
    ZuPtrArray declared;
    if (module != nullptr) module->Preload(declared, ZuString(text.c_str()));
    PrintCompileErrors(program);
  }
  for (const std::string& file : files) {
    ZuString name(file.c_str());
    ZiModuleDecl* module = program->Module(name, false, 0, 0);
    if (module != nullptr) module->Load(name, nullptr, false);
    PrintCompileErrors(program);
  }
}

// Steps after the signal guard stands: the broker objects, the program,
// the compile and the run.
int CompileAndRun(ZiInterp& interp, char** argv) {
  RegisterBrokerObjects(interp);
  ZiProgramDecl* program =
      interp.FindProgram(ZuString(kProgramName), g_viewHolder.Get(), true);
  if (program == nullptr) {
    PrintMessage(kMsgCannotCreateHostProgram);
    return ZuExitStatus(kMsgHostProgramNotCreated);
  }
  SourceFileList files = SplitSourceFileList(argv[1]);
  if (files.dropped > 0)
    std::fprintf(stderr, "Tavrun: only the first %zu source files are compiled, %zu left out\n",
                 kMaxSourceFiles, files.dropped);
  CompileSources(program, files.names);

  ZiDecl* entry = program->FindEntry(ZuString(argv[2]));
  if (entry == nullptr) {
    PrintMessage(kMsgHostEntryNotFound);
    return kEntryNotFoundStatus;
  }
  SqlRunBegin(argv[3]);
  bool ran = program->RunEntry(entry, true) == 0;
  bool committed = SqlRunEnd(ran, nullptr) == 0;
  if (!ran || !committed) {
    PrintMessage(kMsgErrorInEvaluate);
    return kRunFailedStatus;
  }
  PrintMessage(kMsgInterpreterExits);
  return 0;
}

}  // namespace

int RunTavrun(int argc, char** argv) {
  // Output goes out line by line, so that a signal finds no more than a
  // partial line pending: the stream is not flushed after a signal, since
  // the signal may have come in the middle of a write.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ZiInterp interp;
  RegisterTavrunBuiltIns();
  SetDatabasePrompting(false);
  if (argc < 4 || std::strcmp(argv[1], "-run") == 0) {
    PrintUsage();
    return kUsageStatus;
  }
  // The context is saved before the handlers go in, so that no signal can
  // jump to an empty buffer.
  if (sigsetjmp(TavrunJumpBuffer(), 1) != 0) {
    RestoreTavrunSignals();
    _exit(kSignalStatus);
  }
  InstallTavrunSignals();
  int status = CompileAndRun(interp, argv);
  RestoreTavrunSignals();
  std::fflush(stdout);
  return status;
}
