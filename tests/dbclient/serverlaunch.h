#pragma once
#include <fcntl.h>
#include <unistd.h>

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
