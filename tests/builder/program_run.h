#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// A program run to its end: its standard output and error, and its exit
// status (-1 when it did not exit).
struct ProgramOutcome {
  std::string output;
  int status = -1;
};

// Runs the program under the name in the directory with the arguments,
// the environment variables set besides the caller's, standard input read
// from inputFile and the output kept in outputFile.
inline ProgramOutcome RunProgramIn(const std::string& directory, const char* program, const char* name,
                                   const std::vector<std::string>& arguments,
                                   const std::vector<std::pair<std::string, std::string>>& environment,
                                   const std::string& inputFile, const std::string& outputFile) {
  pid_t child = fork();
  if (child == 0) {
    int in = open(inputFile.c_str(), O_RDONLY);
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    for (const auto& [variable, value] : environment) setenv(variable.c_str(), value.c_str(), 1);
    std::vector<char*> argv = {const_cast<char*>(name)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  ProgramOutcome outcome;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  std::ifstream file(outputFile, std::ios::binary);
  outcome.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return outcome;
}
