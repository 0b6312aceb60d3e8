/*
 * Starts programs with posix_spawnp and remembers their process ids until they are waited for or
 * reaped. Waiting goes by the ids in that list, never by "any child", so children started
 * elsewhere keep their exit status. Each new start first sweeps out the programs that have ended.
 */
#include "platform/process_spawn.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

extern char** environ;

namespace {

constexpr int kFirstPrivateDescriptor = 3;

std::vector<pid_t>& StartedPrograms() {
  static std::vector<pid_t> started;
  return started;
}

// Spawn settings: signals at their defaults and unblocked in the child,
// whatever the caller has installed or blocked.
class SpawnSettings {
public:
  SpawnSettings() {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Closes descriptor 3 and everything above it in the child, leaving standard input, output and
    // error.
    posix_spawn_file_actions_addclosefrom_np(&actions_, kFirstPrivateDescriptor);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

int PlatformSpawnProgram(const std::vector<std::string>& arguments, pid_t* pid) {
  if (arguments.empty() || arguments[0].empty()) return ENOENT;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow the caller's strings, which must live until the spawn returns; the
  // const_cast only satisfies the argv type.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // This also collects ended programs nobody has waited for yet; a later PlatformWaitProgram for
  // one of them gives ECHILD.
  PlatformReapEndedPrograms();
  // Room is made beforehand so that push_back cannot throw after the child is running, which would
  // leave it unrecorded.
  StartedPrograms().reserve(StartedPrograms().size() + 1);
  SpawnSettings settings;
  const int error =
      posix_spawnp(pid, argv[0], settings.Actions(), settings.Attributes(), argv.data(), environ);
  if (error == 0) StartedPrograms().push_back(*pid);
  return error;
}

int PlatformWaitProgram(pid_t pid, int* status) {
  std::vector<pid_t>& started = StartedPrograms();
  auto found = std::find(started.begin(), started.end(), pid);
  if (found == started.end()) return ECHILD;
  // Forgotten before the wait, so the id is gone from the list even when waitpid fails.
  started.erase(found);
  pid_t reaped;
  do {
    reaped = waitpid(pid, status, 0);
  } while (reaped < 0 && errno == EINTR);
  return reaped == pid ? 0 : errno;
}

void PlatformReapEndedPrograms() {
  std::vector<pid_t>& started = StartedPrograms();
  std::erase_if(started, [](pid_t pid) {
    int status;
    // With WNOHANG a program still running gives 0, which keeps it in the list.
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    // Ended and reaped, or no longer a child of ours to wait for.
    return reaped == pid || (reaped < 0 && errno == ECHILD);
  });
}
