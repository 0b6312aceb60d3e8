/*
 * Starts the console host by fork and exec, gathers what it writes through two pipes until both
 * reach their end, then reaps it and sorts its end into an exit status or a signal. The directory
 * made by the constructor is the child's working directory, so files a test writes there can be
 * named without a path, and the destructor removes it with its contents.
 */
#include "tests/host/tavrun_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Reads what is there on the descriptor into text; false at its end.
bool ReadSome(int fd, std::string* text) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  text->append(buffer, static_cast<size_t>(n));
  return true;
}

}  // namespace

TavrunProcess::TavrunProcess() {
  // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
  std::string pattern = ::testing::TempDir() + "tavrunXXXXXX";
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  directory_ = pattern;
}

TavrunProcess::~TavrunProcess() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void TavrunProcess::WriteFile(const std::string& name, const std::string& text) const {
  std::ofstream(directory_ + "/" + name, std::ios::binary) << text;
}

TavrunOutcome TavrunProcess::Run(const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment) const {
  // Signal 0 stands for none: the marker is then not looked for and nothing is sent.
  return RunAndSignal(arguments, "", 0, nullptr, environment);
}

TavrunOutcome TavrunProcess::RunAndSignal(const std::vector<std::string>& arguments,
                                          const std::string& marker, int signal,
                                          void (*then)(const TavrunProcess&),
                                          const std::vector<std::string>& environment) const {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  pid_t child = fork();
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    // _exit ends the forked copy without running the test program's exit handlers or flushing its
    // copied buffers; 126 or 127 then shows up as the status.
    if (chdir(directory_.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TAVRUN_PATH));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (environment.empty()) execv(TAVRUN_PATH, argv.data());
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    execve(TAVRUN_PATH, argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held a write end, that pipe would never report its end and the loop would not
  // finish.
  close(out[1]);
  close(err[1]);
  TavrunOutcome outcome;
  bool outOpen = true, errOpen = true, signalled = signal == 0;
  while (outOpen || errOpen) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) break;
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP)) != 0)
      outOpen = ReadSome(out[0], &outcome.output);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0)
      errOpen = ReadSome(err[0], &outcome.errors);
    // The whole output so far is searched, so a marker split across two reads is still found.
    if (!signalled && outcome.output.find(marker) != std::string::npos) {
      kill(child, signal);
      signalled = true;
      if (then != nullptr) then(*this);
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}
