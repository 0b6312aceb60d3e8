// tq5srv: the procedure server. "tq5srv CONFIG" serves calls until it is
// stopped; "tq5srv --worker" is one of its workers (started by the server,
// its control channel on descriptor 3, its activity record on 4, the
// server's configuration on 5 and the program it started from on 6).
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbclient/procconfig.h"
#include "dbclient/procserver.h"
#include "dbclient/procworker.h"
#include "foundation/zuexport.h"

namespace {

// The configuration's builders and build roots as NULL-terminated lists,
// for the build service in a worker.
std::vector<const char*> builders;
std::vector<const char*> buildRoots;

std::vector<const char*> NullTerminated(const std::vector<std::string>& texts) {
  std::vector<const char*> list;
  for (const std::string& text : texts) list.push_back(text.c_str());
  list.push_back(nullptr);
  return list;
}

// What "tq5srv --help" prints.
constexpr char kUsage[] =
    "usage: tq5srv CONFIG\n"
    "Serves stored procedure calls on $TQ5DBDIR/run/tq5srv.sock until SIGTERM,\n"
    "SIGINT or SIGHUP, as the configuration file CONFIG sets it up: \"key = value\"\n"
    "lines (user, builder, procedure_dir, build_root, env, request_limit, hold,\n"
    "workers, queue, request_timeout, call_timeout, stop_grace, worker_memory,\n"
    "worker_cpu, connection_idle), each described with its rule in the user's\n"
    "guide, docs/user-guide.md, under \"Starting the procedure server\". One\n"
    "server serves a database directory. What goes wrong is written on standard\n"
    "error.\n";

}  // namespace

// What procedure libraries read about the current call (proccaller.h).
extern "C" {
ZU_EXPORT const char* tq5srv_verified_caller() { return WorkerCaller(); }
ZU_EXPORT const char* tq5srv_call_database() { return WorkerCallDatabase(); }
ZU_EXPORT int16_t tq5srv_hold_flag() { return WorkerHoldFlag(); }
ZU_EXPORT void tq5srv_report_failure(const char* text) { WorkerReportFailure(text); }
ZU_EXPORT void tq5srv_stop_after_call(int signal) { WorkerStopAfterCall(signal); }
ZU_EXPORT void tq5srv_answer_fault(const char* text) { WorkerAnswerFault(text); }
ZU_EXPORT const char* const* tq5srv_builders() { return builders.data(); }
ZU_EXPORT const char* const* tq5srv_build_roots() { return buildRoots.data(); }
}

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: tq5srv CONFIG\n");
    return 2;
  }
  ServerConfig config;
  if (std::strcmp(argv[1], "--worker") == 0) {
    bool taken = TakeHandedServerConfig(kWorkerConfigDescriptor, &config);
    close(kWorkerConfigDescriptor);
    close(kWorkerProgramDescriptor);
    if (!taken) {
      std::fprintf(stderr, "tq5srv: a worker is started by the server only\n");
      return 2;
    }
    builders = NullTerminated(config.builders);
    buildRoots = NullTerminated(config.buildRoots);
    return RunWorker(kWorkerControlDescriptor, config);
  }
  // A directory reads as an empty file: the server would start with the
  // default settings without a word.
  struct stat status;
  if (stat(argv[1], &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fprintf(stderr, "tq5srv: %s is a directory, not a configuration file\n", argv[1]);
    return 2;
  }
  std::string error;
  if (!ReadServerConfig(argv[1], &config, &error)) {
    std::fprintf(stderr, "tq5srv: %s\n", error.c_str());
    return 2;
  }
  char program[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  // The program the workers start from, open while the server runs.
  int programFd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (length <= 0 || programFd < 0) {
    std::fprintf(stderr, "tq5srv: cannot find its own program\n");
    return 1;
  }
  program[length] = '\0';
  return RunProcedureServer(config, program, programFd);
}
