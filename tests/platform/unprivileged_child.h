#pragma once
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// What a test that needs the file permissions to count gets back from
// RunUnprivileged: the child's exit status, or one of these.
inline constexpr int kNoUnprivilegedUser = -2;  // root, and no user nobody to become
inline constexpr int kChildFailed = -1;         // killed, or no exit status

// Runs the work in a child process whose file permissions count: as the
// user nobody when the tests run as root (who may write a read-only file),
// else as the user running them. The work's result is the child's exit
// status (0 to 255); anything the child changes in memory is lost.
inline int RunUnprivileged(const std::function<int()>& work) {
  struct passwd* nobody = nullptr;
  if (geteuid() == 0) {
    nobody = getpwnam("nobody");
    if (nobody == nullptr) return kNoUnprivilegedUser;
  }
  pid_t child = fork();
  if (child < 0) return kChildFailed;
  if (child == 0) {
    if (nobody != nullptr &&
        (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
      _exit(255);
    _exit(work());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return kChildFailed;
  return WEXITSTATUS(status);
}
