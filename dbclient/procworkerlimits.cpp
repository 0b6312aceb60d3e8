#include "dbclient/procworkerlimits.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dbclient/proclog.h"
#include "dbclient/procworker.h"
#include "platform/address_sanitizer.h"

namespace {

// The hard processor-time limit the worker started with: the soft one is
// raised before each call, never beyond it.
rlim_t processorHardLimit = RLIM_INFINITY;
// The descriptor limit, and the descriptor number from which the worker
// counts as near it.
rlim_t descriptorLimit = RLIM_INFINITY;
rlim_t descriptorMargin = RLIM_INFINITY;
void (*noteOutOfProcessorTime)() = nullptr;

void OnProcessorTimeUsedUp(int signal) {
  if (noteOutOfProcessorTime != nullptr) noteOutOfProcessorTime();
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

// The address space the worker uses, in bytes (0 when it cannot be read).
// Read after every call: the file stays open, and each read makes it anew.
uint64_t AddressSpaceUsed() {
  static int statm = -1;
  static const uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  char text[128];
  ssize_t got = statm >= 0 ? pread(statm, text, sizeof text - 1, 0) : -1;
  if (got <= 0) {
    // Not open yet, or closed by a procedure.
    if (statm >= 0) close(statm);
    statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    got = statm >= 0 ? pread(statm, text, sizeof text - 1, 0) : -1;
  }
  if (got <= 0) return 0;
  text[got] = '\0';
  return std::strtoull(text, nullptr, 10) * pageSize;
}

bool NearMemoryLimit(const ServerConfig& config) {
  if (config.workerMemory == 0 || kAddressSanitized) return false;
  uint64_t used = AddressSpaceUsed();
  if (used <= config.workerMemory - config.workerMemory / 8) return false;
  LogServerEvent("the worker ends: it uses " + std::to_string(used >> 20) + " MiB of its worker_memory of " +
                 std::to_string(config.workerMemory >> 20) + " MiB");
  return true;
}

// Descriptors are taken lowest first: a procedure that left the one at
// the margin open used nearly all those below it. One look at that one
// descriptor, rather than finding the lowest free one (two system calls
// on every call).
bool NearDescriptorLimit() {
  if (descriptorMargin > static_cast<rlim_t>(INT32_MAX)) return false;
  if (fcntl(static_cast<int>(descriptorMargin), F_GETFD) < 0) return false;
  LogServerEvent("the worker ends: its calls left open descriptors up to number " + std::to_string(descriptorMargin) +
                 " of its limit of " + std::to_string(descriptorLimit));
  return true;
}

}  // namespace

void LimitWorkerResources(const ServerConfig& config, void (*outOfProcessorTime)()) {
  // A sanitized build reserves far more address space than it uses.
  if (config.workerMemory != 0 && !kAddressSanitized) {
    struct rlimit memory = {config.workerMemory, config.workerMemory};
    setrlimit(RLIMIT_AS, &memory);
  }
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    descriptorLimit = limit.rlim_cur;
    descriptorMargin = limit.rlim_cur - limit.rlim_cur / 8;
  }
  if (config.workerCpu != 0 && getrlimit(RLIMIT_CPU, &limit) == 0) {
    processorHardLimit = limit.rlim_max;
    noteOutOfProcessorTime = outOfProcessorTime;
    struct sigaction action = {};
    action.sa_handler = OnProcessorTimeUsedUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, nullptr);
  }
}

void GrantCallProcessorTime(const ServerConfig& config) {
  if (config.workerCpu == 0) return;
  struct timespec used = {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  // The limit counts whole seconds: the call gets at least worker_cpu.
  rlim_t soft = static_cast<rlim_t>(used.tv_sec) + 1 + static_cast<rlim_t>(config.workerCpu);
  struct rlimit cpu = {std::min(soft, processorHardLimit), processorHardLimit};
  setrlimit(RLIMIT_CPU, &cpu);
}

bool NearWorkerLimits(const ServerConfig& config) { return NearMemoryLimit(config) || NearDescriptorLimit(); }

bool LoaderRanShort(const std::string& reason) {
  // The text of EMFILE (the worker's descriptors) begins that of ENFILE
  // (the system's).
  return reason.find("failed to map segment") != std::string::npos ||
         reason.find(std::strerror(ENOMEM)) != std::string::npos ||
         reason.find(std::strerror(EMFILE)) != std::string::npos;
}
