#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The procedure server's configuration: a file of "key = value" lines
// ('#' starts a comment); keys that may repeat add to a list.
//   user = NAME            a user whose calls are taken (default: the
//                          server's own user only)
//   procedure_dir = DIR    a directory that procedure libraries may be
//                          loaded from
//   builder = NAME         a user who may build procedures
//   build_root = DIR       a directory builds may write into; it must lie
//                          inside a procedure directory
//   env = NAME             an environment variable that workers get
//   request_limit = BYTES  the largest request taken
//   hold = 0|1             the hold flag that procedures read
//   workers = N            the most workers at a time
//   queue = N              the most callers that wait for a worker
//   request_timeout = S    seconds a request has to arrive whole, a queued
//                          caller to get a worker, and a reply to make
//                          progress
//   call_timeout = S       seconds a call may run (0: no limit)
//   stop_grace = S         seconds the workers of a stopping server have to
//                          end on SIGTERM before they are killed
//   worker_memory = BYTES  a worker's address space (RLIMIT_AS; a number
//                          with K, M or G; 0: no limit)
//   worker_cpu = S         a worker's processor seconds (RLIMIT_CPU; 0: no
//                          limit)
//   connection_idle = S    seconds a worker keeps a database connection
//                          that no call used (0: a call's connection is
//                          closed at its end)
struct ServerConfig {
  std::vector<std::string> users;
  std::vector<std::string> procedureDirs;  // resolved (realpath)
  std::vector<std::string> builders;
  std::vector<std::string> buildRoots;  // resolved (realpath)
  std::vector<std::string> environment;
  uint32_t requestLimit;
  int16_t hold = 0;
  int workers = 8;
  int queue = 64;
  int requestTimeout = 10;
  int callTimeout = 60;
  int stopGrace = 3;
  uint64_t workerMemory = uint64_t{1} << 30;
  int workerCpu = 0;
  int connectionIdle = 60;
};

// Reads the file; false with the reason (file and line) on any fault.
bool ReadServerConfig(const std::string& path, ServerConfig* config, std::string* error);

// The configuration as the server hands it to each worker it starts: what
// it read at its start, the directories as they were resolved then,
// whatever became of the file since. A sealed in-memory file (close on
// exec), or -1 with errno.
int HandedServerConfig(const ServerConfig& config);
// The worker's side: the configuration in the descriptor; false when it
// holds none whole.
bool TakeHandedServerConfig(int fd, ServerConfig* config);

// Whether the resolved path lies inside one of the resolved directories.
bool PathInside(const std::string& path, const std::vector<std::string>& directories);
