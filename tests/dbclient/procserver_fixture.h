#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbclient/proccaller.h"
#include "dbclient/procsocket.h"
#include "dbclient/sqleproc.h"
#include "tests/dbclient/dbfixture.h"

// A procedure server of the test's own, serving the test library from a
// procedure directory in the test's database directory.
class ProcedureServerTest : public DatabaseDirectoryTest {
protected:
  void SetUp() override {
    DatabaseDirectoryTest::SetUp();
    procs_ = directory_ + "/procs";
    std::filesystem::create_directory(procs_);
    std::filesystem::copy_file(TESTPROCS_V1, procs_ + "/libtq5testprocs.so");
    probe_ = procs_ + "/tq5testprocs!probe";
    SetProcedureCallDatabase(nullptr);
  }
  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    DatabaseDirectoryTest::TearDown();
  }

  // Starts the server with the configuration's extra lines; the test's own
  // environment variables reach it, KEEP_ME and SECRET_TOKEN set.
  void StartServer(const std::string& extra = "") {
    std::string config = directory_ + "/tq5srv.conf";
    std::ofstream(config) << "procedure_dir = " << procs_ << "\nenv = KEEP_ME\nenv = ODBCINI\n" << extra;
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      setenv("SECRET_TOKEN", "hidden", 1);
      setenv("KEEP_ME", "kept", 1);
      execl(TQ5SRV_PROGRAM, "tq5srv", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The server is ready once its socket exists (a bounded wait).
    for (int i = 0; i < 2000 && !std::filesystem::exists(ProcedureServerSocketPath()); ++i) usleep(5000);
    ASSERT_TRUE(std::filesystem::exists(ProcedureServerSocketPath()));
  }

  struct Answer {
    int code;
    std::string text;
    int32_t count;
    int16_t indicator;
    sqlca ca;
  };

  // Calls the procedure with the command in a CHAR input variable of the
  // given length.
  Answer Call(const std::string& procedure, const std::string& command, int16_t inputLength = 200,
              sqlchar* data = nullptr) {
    std::vector<char> commandBuffer(static_cast<size_t>(inputLength), '\0');
    std::memcpy(commandBuffer.data(), command.data(), std::min(command.size(), commandBuffer.size()));
    char answer[200] = {};
    Answer result{};
    result.count = -99;
    result.indicator = -1;
    alignas(sqlda) char inBytes[SqldaSize(1)] = {};
    alignas(sqlda) char outBytes[SqldaSize(2)] = {};
    sqlda* in = reinterpret_cast<sqlda*>(inBytes);
    sqlda* out = reinterpret_cast<sqlda*>(outBytes);
    std::memcpy(in->sqldaid, "SQLDA   ", 8);
    in->sqln = in->sqld = 1;
    in->sqlvar[0] = sqlvar{kSqlTypeChar, inputLength, commandBuffer.data(), nullptr, {}};
    std::memcpy(out->sqldaid, "SQLDA   ", 8);
    out->sqln = out->sqld = 2;
    out->sqlvar[0] = sqlvar{kSqlTypeChar + 1, 200, answer, &result.indicator, {}};
    out->sqlvar[1] = sqlvar{kSqlTypeInteger, 4, reinterpret_cast<char*>(&result.count), nullptr, {}};
    result.code = sqleproc_api(procedure.c_str(), data, in, out, &result.ca);
    result.text = std::string(answer, strnlen(answer, sizeof answer));
    return result;
  }

  std::string procs_;
  std::string probe_;
  pid_t server_ = -1;
};

