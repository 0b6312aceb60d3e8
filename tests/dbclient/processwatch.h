#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Watching processes that a test did not start (a server's workers, what
// their procedures started) through /proc.

// A process's state and parent, from its stat line; false when it is gone.
inline bool ProcessStat(pid_t pid, char* state, pid_t* parent) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t paren = line.rfind(')');
  if (paren == std::string::npos || paren + 4 >= line.size()) return false;
  *state = line[paren + 2];
  *parent = static_cast<pid_t>(std::atoi(line.c_str() + paren + 4));
  return true;
}

// Whether the process is gone or a zombie (a process that the test did
// not start is reaped by another).
inline bool ProcessEnded(pid_t pid) {
  char state = 0;
  pid_t parent = 0;
  return !ProcessStat(pid, &state, &parent) || state == 'Z';
}

// The running children of the process.
inline std::vector<pid_t> ProcessChildren(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    pid_t child = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    char state = 0;
    pid_t parent = 0;
    if (child > 0 && ProcessStat(child, &state, &parent) && parent == pid && state != 'Z')
      children.push_back(child);
  }
  return children;
}

// Waits (bounded) until the condition holds; whether it did.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::seconds bound = std::chrono::seconds(10)) {
  auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    usleep(10 * 1000);
  }
  return true;
}
