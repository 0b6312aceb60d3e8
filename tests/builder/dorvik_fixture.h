#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dbclient/buildrequest.h"
#include "dbclient/procsocket.h"
#include "tests/builder/program_run.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/dbclient/serverlaunch.h"

// The program Dorvik run as a process, in a database directory of the
// test's own; a procedure server may be started whose build service is the
// stand-in library, which records what it received.
class DorvikTest : public DatabaseDirectoryTest {
protected:
  using Outcome = ProgramOutcome;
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
    if (server_ > 0) StopLaunchedProcess(server_);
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
    return RunProgram(DORVIK_PROGRAM, "Dorvik", arguments, environment, input);
  }

  // Runs the program under the name as Run runs Dorvik.
  Outcome RunProgram(const char* program, const char* name, const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& environment = {},
                     const std::string& input = "") {
    std::string inputFile = directory_ + "/dorvik.in";
    std::ofstream(inputFile) << input;
    return RunProgramIn(work_, program, name, arguments, environment, inputFile, directory_ + "/dorvik.out");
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
