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
struct ServerConfig {
  std::vector<std::string> users;
  std::vector<std::string> procedureDirs;  // resolved (realpath)
  std::vector<std::string> builders;
  std::vector<std::string> buildRoots;  // resolved (realpath)
  std::vector<std::string> environment;
  uint32_t requestLimit;
  int16_t hold = 0;
  int workers = 8;
};

// Reads the file; false with the reason (file and line) on any fault.
bool ReadServerConfig(const std::string& path, ServerConfig* config, std::string* error);

// Whether the resolved path lies inside one of the resolved directories.
bool PathInside(const std::string& path, const std::vector<std::string>& directories);
