#pragma once
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbclient/procactivity.h"
#include "dbclient/proccaller.h"
#include "dbclient/procsocket.h"
#include "dbclient/procworker.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"
#include "dbclient/sqlrun.h"
#include "platform/address_sanitizer.h"
#include "tests/builder/dorvik_build.h"
#include "tests/builder/program_run.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/dbclient/serverlaunch.h"
#include "tests/dbclient/sqlservices_scenario.h"
#include "tests/dbclient/textcall.h"

// The record of what the worker does, as the server reads it (through the
// worker's own descriptor of it); NULL when it cannot be opened.
inline WorkerActivity* WorkerActivityOf(pid_t worker) {
  const std::string path = "/proc/" + std::to_string(worker) + "/fd/" + std::to_string(kWorkerActivityDescriptor);
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  WorkerActivity* activity = MapWorkerActivity(fd);
  close(fd);
  return activity;
}

// Whether the worker's record reads that it has no call: its last reply is
// sent, and it waits for a request.
inline bool WorkerWaits(pid_t worker) {
  WorkerActivity* activity = WorkerActivityOf(worker);
  if (activity == nullptr) return false;
  const bool waits = activity->Phase() == WorkerPhase::kWaiting;
  UnmapWorkerActivity(activity);
  return waits;
}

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
    if (server_ > 0) StopLaunchedProcess(server_);
    DatabaseDirectoryTest::TearDown();
  }

  // Starts the server with the configuration's extra lines; the test's own
  // environment variables reach it, KEEP_ME and SECRET_TOKEN set. What the
  // server logs goes to ServerLog(). The server's program is the one built
  // unless named.
  void StartServer(const std::string& extra = "", const std::string& program = TQ5SRV_PROGRAM) {
    std::string config = directory_ + "/tq5srv.conf";
    std::ofstream(config) << "procedure_dir = " << procs_ << "\nenv = KEEP_ME\nenv = ODBCINI\n" << extra;
    server_ = LaunchProcedureServer(program.c_str(), config, directory_ + "/tq5srv.log",
                                    {{"SECRET_TOKEN", "hidden"}, {"KEEP_ME", "kept"}});
    ASSERT_GT(server_, 0);
    ASSERT_TRUE(std::filesystem::exists(ProcedureServerSocketPath()));
  }

  // Builds the BASIC source, the module LIBRARY.bas, into the procedure
  // library LIBRARY (sqlcall unless named) of the procedure directory,
  // whose entry (Stretch unless named) runs the procedure of that name.
  void BuildBasicProcedure(const std::string& source, const std::string& library = "sqlcall",
                           const std::string& entry = "Stretch") {
    std::ofstream(procs_ + "/" + library + ".bas") << source;
    std::string output;
    ASSERT_TRUE(BuildWithDorvik(procs_, library, entry, library + ".bas", &output)) << output;
    setenv("SPSERVER", directory_.c_str(), 1);
  }
  std::string stretch() const { return procs_ + "/sqlcall!Stretch"; }

  // Starts the server as a builder's (this user, the procedure directory
  // its build root), with the configuration's extra lines; the calls run on
  // the database.
  void StartBuildingServer(const char* database, const std::string& extra = "") {
    setenv("SPSERVER", SERVER_DIRECTORY, 1);
    StartServer(std::string("builder = ") + getpwuid(geteuid())->pw_name + "\nbuild_root = " + procs_ +
                "\nprocedure_dir = " SERVER_DIRECTORY "/function\n" + kBasicEnvironment + extra);
    SetProcedureCallDatabase(database);
  }

  // Builds the source as the library LIBRARY in the folder of that name of
  // the procedure directory, after INCLUDE's SQLCA.BAS (as sqlca.bas),
  // through the server StartBuildingServer started, its SQL precompiled in
  // the database.
  void BuildThroughServer(const std::string& library, const std::string& entry, const std::string& source,
                          const char* database) {
    const std::string target = procs_ + "/" + library;
    std::filesystem::create_directories(target);
    std::filesystem::copy_file(SERVER_DIRECTORY "/INCLUDE/SQLCA.BAS", target + "/sqlca.bas",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(target + "/" + library + ".bas") << source;
    std::ofstream(directory_ + "/dorvik.in");
    ProgramOutcome built =
        RunProgramIn(target, DORVIK_PROGRAM, "Dorvik",
                     {library, entry, target, database, "sqlca.bas|" + library + ".bas", "0", "0", "0"}, {},
                     directory_ + "/dorvik.in", directory_ + "/dorvik.out");
    ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  }
  // The configuration lines a server running BASIC procedures needs: the
  // server directory, and the locale the procedures were built in.
  static constexpr const char* kBasicEnvironment =
      "env = SPSERVER\nenv = LANG\nenv = LC_ALL\nenv = LC_CTYPE\n";

  // Calls the procedure (Stretch of sqlcall unless named) with the text in
  // a CHAR variable: the text it gives back, or the error.
  std::string CallStretch(const char* text, const std::string& procedure = "sqlcall!Stretch") {
    return CallTextProcedure(procs_ + "/" + procedure, text);
  }

  std::string ServerLog() {
    std::ifstream file(directory_ + "/tq5srv.log");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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

  // EXEC SQL CALL as compiled code runs it: the procedure's path in the
  // first host variable or its name in the statement, each argument sent
  // and its changed value back in the same variable. A BLOB longer than an
  // SQLVAR's 16-bit length travels whole.
  void RunEmbeddedCallScenario(const char* database) {
    EmbeddedModule m;
    char path[250];
    ItemsProgram::Fixed(path, sizeof path, procs_ + "/tq5testprocs!transform");
    int32_t n = 21, missing = 0;
    int16_t missingInd = -1;
    char note[8];
    ItemsProgram::Fixed(note, sizeof note, "abc");
    constexpr uint32_t kBlobBytes = 40000;
    std::vector<char> blob(4 + kBlobBytes), reversed(4 + kBlobBytes);
    std::memcpy(blob.data(), &kBlobBytes, 4);
    std::memcpy(reversed.data(), &kBlobBytes, 4);
    for (uint32_t k = 0; k < kBlobBytes; ++k)
      blob[4 + k] = reversed[4 + kBlobBytes - 1 - k] = static_cast<char>(k % 251);
    m.Declare("path", kSqlTypeChar, sizeof path, path);
    m.Declare("n", kSqlTypeInteger, 4, &n);
    m.Declare("missing", kSqlTypeInteger, 4, &missing);
    m.Declare("missingInd", kSqlTypeSmallint, 2, &missingInd);
    m.Declare("note", kSqlTypeChar, sizeof note, note);
    m.Declare("blob", kSqlTypeBlob, kBlobBytes, blob.data());
    ASSERT_EQ(m.Begin("CALLS", database), 0) << m.ca.sqlerrmc;
    EmbeddedModule::Statement byPath = m.Compile("CALL :path(:n, :missing :missingInd, :note, :blob)");
    ASSERT_EQ(byPath.sqlcode, 0) << m.ca.sqlerrmc;
    EmbeddedModule::Statement byName = m.Compile("CALL " + procs_ + "/tq5testprocs!transform(:n)");
    ASSERT_EQ(byName.sqlcode, 0) << m.ca.sqlerrmc;
    EmbeddedModule::Statement nowhere = m.Compile("CALL " + procs_ + "/tq5testprocs!nosuch(:n)");
    ASSERT_EQ(m.End(true), 0) << m.ca.sqlerrmc;

    StartServer();
    SetProcedureCallDatabase(database);
    SqlRunBegin(database);
    EXPECT_EQ(m.Run(byPath), "");
    EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
    EXPECT_EQ(n, 42);
    EXPECT_EQ(missing, 7);
    EXPECT_EQ(missingInd, 0);
    EXPECT_EQ(std::string(note, sizeof note), "ABC     ");
    EXPECT_TRUE(blob == reversed);
    EXPECT_EQ(m.Run(byName), "");
    EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
    EXPECT_EQ(n, 84);
    EXPECT_EQ(m.Run(nowhere), "");
    EXPECT_LT(m.ca.sqlcode, 0);
    EXPECT_EQ(n, 84);
    EXPECT_EQ(SqlRunEnd(true, nullptr), 0);
  }

  // A procedure of the sqlcall library that upper-cases its text.
  static constexpr const char* kUpperCase = kUpperCaseStretch;

  // How a worker whose procedure crashed (the probe's "crash") ended: by
  // the signal, or in a sanitized build by the sanitizer's report and exit.
#ifdef TQ5_ADDRESS_SANITIZED
  static constexpr const char* kCrashEnd = "exited with status 1";
#else
  static constexpr const char* kCrashEnd = "ended by signal SIGSEGV";
#endif

  std::string procs_;
  std::string probe_;
  pid_t server_ = -1;
};

