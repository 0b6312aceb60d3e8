#include "host/tavrun.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/biobjectfile.h"
#include "adapter/spsql.h"
#include "broker/zynadapter.h"
#include "broker/zynbroker.h"
#include "broker/zynview.h"
#include "calls/zbiconsoleprint.h"
#include "calls/zbiregistry.h"
#include "dbclient/cliconnect.h"
#include "engine/ziinterp.h"
#include "engine/ziprogram.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuatom.h"
#include "foundation/zuexitstatus.h"
#include "host/hostbuiltins.h"
#include "host/hostrun.h"
#include "host/tavrunfiles.h"
#include "host/tavrunsignals.h"

namespace {

constexpr int kUsageStatus = 1;
constexpr int kSignalStatus = 1;
constexpr const char* kProgramName = "TQ5RVNTavrun";

void PrintUsage() {
  std::printf("Tavrun  \"file1|file2\"  ProcName DBName \n");
  std::printf("examples:   Tavrun  x.bas main sample\n");
  std::printf("            Tavrun  \"x.bas|y.bas\"  main sample\n");
}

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

// Steps after the signal guard stands: the broker objects, the program,
// the compile and the run.
int CompileAndRun(ZiInterp& interp, char** argv) {
  RegisterBrokerObjects(interp);
  ZiProgramDecl* program =
      interp.FindProgram(ZuString(kProgramName), g_viewHolder.Get(), true);
  if (program == nullptr) {
    PrintHostMessage(kMsgCannotCreateHostProgram);
    return ZuExitStatus(kMsgHostProgramNotCreated);
  }
  // Embedded SQL is precompiled against the command line's database, over
  // a connection with the user's own credentials, as the run uses it.
  SetPrecompileDatabase(argv[3]);
  SourceFileList files = SplitSourceFileList(argv[1]);
  if (files.dropped > 0)
    std::fprintf(stderr, "Tavrun: only the first %zu source files are compiled, %zu left out\n",
                 kMaxSourceFiles, files.dropped);
  // An object file named as a source is not compiled as one.
  std::vector<std::string> sources;
  for (const std::string& name : files.names) {
    if (IsObjectFile(name.c_str()))
      std::printf("Tavrun: %s is an object file, not a source file: not compiled\n", name.c_str());
    else
      sources.push_back(name);
  }
  if (!CompileHostSources(program, sources)) {
    // A refused connection or a busy database is the whole story: it was
    // printed as it happened, and no missing entry follows from it.
    if (PrecompileStopsTheRun()) return kHostFatalStatus;
    PrintHostMessage(kMsgHostEntryNotFound);
    return kHostEntryNotFoundStatus;
  }
  return RunHostEntry(program, argv[2], argv[3]);
}

}  // namespace

int RunTavrun(int argc, char** argv) {
  // Output goes out line by line, so that a signal finds no more than a
  // partial line pending: the stream is not flushed after a signal, since
  // the signal may have come in the middle of a write.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ZiInterp interp;
  RegisterTavrunBuiltIns();
  InstallEmbeddedSqlServices();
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
