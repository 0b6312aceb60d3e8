#pragma once
#include <csignal>
#include <string>
#include <vector>

// Runs the built console host in a child process, in a directory of its
// own, with standard input on /dev/null and standard output captured.
struct TavrunOutcome {
  std::string output;  // standard output
  std::string errors;  // standard error
  bool exited = false;
  int status = -1;     // the exit status when exited
  int signal = 0;      // the signal that ended it otherwise
};

class TavrunProcess {
public:
  // A fresh working directory under the test's temporary directory.
  TavrunProcess();
  ~TavrunProcess();

  const std::string& Directory() const { return directory_; }
  // Writes a file into the working directory.
  void WriteFile(const std::string& name, const std::string& text) const;

  // Runs Tavrun with the arguments to its end, in the test's environment or,
  // when one is given, in that one alone.
  TavrunOutcome Run(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}) const;
  // Runs Tavrun; once its output holds the marker, sends it the signal, then
  // calls then (when given) and waits for the end.
  TavrunOutcome RunAndSignal(const std::vector<std::string>& arguments, const std::string& marker,
                             int signal, void (*then)(const TavrunProcess&) = nullptr,
                             const std::vector<std::string>& environment = {}) const;

private:
  std::string directory_;
};
