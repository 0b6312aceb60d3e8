#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dbclient/procsocket.h"

// Starts the procedure server program with the configuration file, its
// standard error appended to the log, its standard output (where a server
// prints nothing) to the log's name with ".stdout" added, and the environment assignments made
// in the server's process, and waits (bounded) until its socket exists
// (the one of this process's database directory unless named). The
// server's process id, or -1 when it could not start.
inline pid_t LaunchProcedureServer(const char* program, const std::string& config, const std::string& log,
                                   const std::vector<std::pair<const char*, const char*>>& environment = {},
                                   const std::string& socket = ProcedureServerSocketPath()) {
  pid_t server = fork();
  if (server == 0) {
    int logged = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (logged >= 0) dup2(logged, STDERR_FILENO);
    int printed = open((log + ".stdout").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (printed >= 0) dup2(printed, STDOUT_FILENO);
    for (const auto& [name, value] : environment) setenv(name, value, 1);
    execl(program, "tq5srv", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; server > 0 && i < 2000 && !std::filesystem::exists(socket); ++i)
    usleep(5000);
  return server;
}

// How long a launched process may take to end after SIGTERM before it is
// killed: enough for a sanitized server's checks at exit on a busy
// machine, and a bound on a process that hangs there.
inline constexpr std::chrono::seconds kStopGrace{10};

// Ends a process this one started, whatever it does at exit: SIGTERM,
// then SIGKILL once the grace has passed, and reaps it. Its status, as
// waitpid gives it (0 when it was no child of this process).
inline int StopLaunchedProcess(pid_t pid, std::chrono::seconds grace = kStopGrace) {
  kill(pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + grace;
  int status = 0;
  pid_t reaped;
  while ((reaped = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    usleep(10 * 1000);
  if (reaped == 0) {
    std::fprintf(stderr, "process %d did not end within %lld s of SIGTERM: killed\n", static_cast<int>(pid),
                 static_cast<long long>(grace.count()));
    kill(pid, SIGKILL);
    reaped = waitpid(pid, &status, 0);
  }
  return reaped == pid ? status : 0;
}
