#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dbclient/buildrequest.h"
#include "dbclient/procsocket.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/dbclient/serverlaunch.h"

// The program Dorvik run as a process, in a database directory of the
// test's own; a procedure server may be started whose build service is the
// stand-in library, which records what it received.
class DorvikTest : public DatabaseDirectoryTest {
protected:
  struct Outcome {
    std::string output;  // standard output and error
    int status = -1;     // the exit status; -1 when it did not exit
  };
  // One build variable as the stand-in received it.
  struct Variable {
    int type = 0;
    int length = 0;       // the SQLVAR's length
    std::string bytes;    // its buffer: the 16-bit length and the data
    int DataLength() const { return static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8; }
  };
  struct Received {
    bool hasData = false;
    std::string data;
    std::vector<Variable> variables;
    // The text of a field of the request block, up to its NUL.
    std::string Field(BuildRequestField field) const {
      std::string text = variables.at(0).bytes.substr(2 + field.offset, field.width);
      return text.substr(0, text.find('\0'));
    }
  };

  void SetUp() override {
    DatabaseDirectoryTest::SetUp();
    work_ = directory_ + "/work";
    std::filesystem::create_directory(work_);
  }
  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    DatabaseDirectoryTest::TearDown();
  }

  // Starts a procedure server whose procedure directory $SPSERVER/function
  // holds the stand-in build service.
  void StartServer() {
    std::string function = directory_ + "/function";
    std::filesystem::create_directory(function);
    std::filesystem::copy_file(FERROX_STANDIN, function + "/libferrox.so");
    std::string config = directory_ + "/tq5srv.conf";
    std::ofstream(config) << "procedure_dir = " << function << "\nenv = SPSERVER\nenv = ODBCINI\n";
    server_ = LaunchProcedureServer(TQ5SRV_PROGRAM, config, directory_ + "/tq5srv.log",
                                    {{"SPSERVER", directory_.c_str()}});
    ASSERT_GT(server_, 0);
    ASSERT_TRUE(std::filesystem::exists(ProcedureServerSocketPath()));
  }

  // Writes a file into the working directory.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(work_ + "/" + name, std::ios::binary) << bytes;
  }

  // Runs Dorvik in the working directory with the arguments, the
  // environment variables set besides the test's, and the input on its
  // standard input.
  Outcome Run(const std::vector<std::string>& arguments,
              const std::vector<std::pair<std::string, std::string>>& environment = {},
              const std::string& input = "") {
    std::string inputFile = directory_ + "/dorvik.in", outputFile = directory_ + "/dorvik.out";
    std::ofstream(inputFile) << input;
    pid_t child = fork();
    if (child == 0) {
      int in = open(inputFile.c_str(), O_RDONLY);
      int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || chdir(work_.c_str()) != 0) _exit(126);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv = {const_cast<char*>("Dorvik")};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(DORVIK_PROGRAM, argv.data());
      _exit(127);
    }
    Outcome outcome;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    std::ifstream file(outputFile, std::ios::binary);
    outcome.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return outcome;
  }

  // What the stand-in recorded of the last call (no variables when it
  // recorded nothing).
  Received LastReceived() {
    Received received;
    std::ifstream file(directory_ + "/ferrox.received", std::ios::binary);
    std::string word;
    int count = 0;
    if (!(file >> word >> count) || word != "data") return received;
    file.get();
    received.hasData = count >= 0;
    if (count > 0) received.data = Bytes(file, static_cast<size_t>(count));
    file.get();
    file >> word >> count;
    for (int i = 0; i < count; ++i) {
      Variable variable;
      file >> variable.type >> variable.length;
      file.get();
      variable.bytes = Bytes(file, 2 + static_cast<size_t>(static_cast<uint16_t>(variable.length)));
      file.get();
      received.variables.push_back(variable);
    }
    return received;
  }

  std::string work_;
  pid_t server_ = -1;

private:
  static std::string Bytes(std::ifstream& file, size_t count) {
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes;
  }
};
