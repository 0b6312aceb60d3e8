#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbclient/procconfig.h"
#include "dbclient/proccaller.h"
#include "dbclient/procsocket.h"
#include "dbclient/proclibraries.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"
#include "dbclient/sqlprecompile.h"
#include "tests/dbclient/processwatch.h"
#include "tests/dbclient/procserver_fixture.h"
#include "tests/dbclient/sqlservices_scenario.h"

namespace {

namespace fs = std::filesystem;

TEST_F(ProcedureServerTest, ACallRunsInAWorkerAndReturnsItsOutputSqlda) {
  StartServer();
  Answer answer = Call(probe_, "echo:hello");
  ASSERT_EQ(answer.code, 0) << answer.ca.sqlerrmc;
  EXPECT_EQ(answer.text, "HELLO");
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(answer.indicator, 0);
  EXPECT_NE(Call(probe_, "pid").text, std::to_string(getpid()));
  // The data argument arrives as a length and its bytes.
  alignas(sqlchar) char dataBytes[8] = {};
  sqlchar* data = reinterpret_cast<sqlchar*>(dataBytes);
  data->length = 4;
  std::memcpy(data->data, "UDF", 4);
  EXPECT_EQ(Call(probe_, "data", 200, data).text, "UDF");
  EXPECT_EQ(Call(probe_, "data").text, "<none>");
}

TEST_F(ProcedureServerTest, AnyoneMayConnectToTheSocketAndTheServersUserOwnsItsDirectory) {
  StartServer();
  struct stat status;
  ASSERT_EQ(stat((directory_ + "/run").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  EXPECT_EQ(status.st_uid, geteuid());
  ASSERT_EQ(stat(ProcedureServerSocketPath().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0666u);
}

TEST_F(ProcedureServerTest, AWorkerSeesTheVerifiedCallerOnlyConfiguredVariablesAndNoInput) {
  StartServer("hold = 1\n");
  SetProcedureCallDatabase("sample");
  EXPECT_EQ(Call(probe_, "caller").text, UserName(geteuid()));
  EXPECT_EQ(Call(probe_, "database").text, "sample");
  EXPECT_EQ(Call(probe_, "env:SECRET_TOKEN").text, "<unset>");
  EXPECT_EQ(Call(probe_, "env:KEEP_ME").text, "kept");
  EXPECT_EQ(Call(probe_, "env:TQ5DBDIR").text, directory_);
  EXPECT_EQ(Call(probe_, "stdin").text, "null");
  EXPECT_EQ(Call(probe_, "hold").text, "1");
  // Outside a worker there is no caller.
  EXPECT_EQ(ProcedureCaller(), nullptr);
}

TEST_F(ProcedureServerTest, ACrashEndsTheWorkerTheCallerGetsAnErrorAndTheNextCallWorks) {
  StartServer();
  std::string before = Call(probe_, "pid").text;
  Answer crashed = Call(probe_, "crash");
  EXPECT_EQ(crashed.code, kSqlcodeProcedureAbended);
  EXPECT_EQ(crashed.ca.sqlcode, kSqlcodeProcedureAbended);
  Answer next = Call(probe_, "pid");
  ASSERT_EQ(next.code, 0);
  EXPECT_NE(next.text, before);
  EXPECT_EQ(Call(probe_, "echo:again").text, "AGAIN");
}

// A procedure's own answer of -1131 (or, from an older one, +1131) is an
// ordinary failed call: its worker serves on.
TEST_F(ProcedureServerTest, AProceduresOwnAbendAnswerKeepsItsWorker) {
  StartServer();
  for (auto [command, code] : {std::pair{"abend", kSqlcodeProcedureAbended},
                               std::pair{"abend-warning", kSqlcodeRunAbended}}) {
    SCOPED_TRACE(command);
    std::string before = Call(probe_, "pid").text;
    EXPECT_EQ(Call(probe_, "pid").text, before);  // an idle worker is reused
    Answer abended = Call(probe_, command);
    EXPECT_EQ(abended.code, code);
    EXPECT_EQ(abended.text, "abended");
    EXPECT_EQ(Call(probe_, "pid").text, before);
  }
}

TEST_F(ProcedureServerTest, AProceduresEmbeddedSqlRunsInTheWorkersRunOfTheCall) {
  CreateItemsTable("embedded");
  // A package of two INSERTs, precompiled here.
  sqlca ca{};
  char programId[kSqlaProgramIdLength + 1] = {};
  ASSERT_EQ(sqlainit("WORKRUN", "embedded", nullptr, 0, "", nullptr, 0, programId, &ca), 0)
      << ca.sqlerrmc;
  for (const char* insert : {"INSERT INTO items (id) VALUES (1)", "INSERT INTO items (id) VALUES (2)"}) {
    sqla_task* tasks = nullptr;
    int32_t count = 0;
    ASSERT_EQ(sqlacmpl(insert, 1, &tasks, &count, &ca), 0) << ca.sqlerrmc;
    std::free(tasks);
  }
  ASSERT_EQ(sqlafini(1, &ca), 0) << ca.sqlerrmc;
  StartServer();
  SetProcedureCallDatabase("embedded");
  // A procedure that succeeds keeps its work; one that fails leaves none.
  Answer kept = Call(probe_, "embedded:" + std::string(programId) + ":1");
  ASSERT_EQ(kept.code, 0) << kept.ca.sqlerrmc;
  EXPECT_EQ(kept.text, "0");
  Answer dropped = Call(probe_, "embedded-fail:" + std::string(programId) + ":2");
  EXPECT_EQ(dropped.text, "0");
  EXPECT_EQ(dropped.ca.sqlcode, kSqlcodeDatabaseFailure);
  EXPECT_EQ(CommittedItems("embedded"), "1");
}

TEST_F(ProcedureServerTest, ANestedCallRunsInAnotherWorker) {
  StartServer();
  Answer answer = Call(probe_, "nested:" + probe_);
  ASSERT_EQ(answer.code, 0);
  size_t slash = answer.text.find('/');
  ASSERT_NE(slash, std::string::npos) << answer.text;
  EXPECT_NE(answer.text.substr(0, slash), answer.text.substr(slash + 1));
}

TEST_F(ProcedureServerTest, ACallerTheServerDoesNotAcceptIsRefused) {
  StartServer("user = nobody\n");
  Answer answer = Call(probe_, "echo:x");
  EXPECT_EQ(answer.code, kSqlcodeCallerRefused);
  EXPECT_EQ(std::string(answer.ca.sqlerrmc), UserName(geteuid()));
  EXPECT_EQ(answer.text, "");
  char text[512];
  ASSERT_GT(sqlaintp_api(text, sizeof text, 0, "tq5sql.mo", &answer.ca), 0);
  EXPECT_EQ(std::string(text), "SQL1060N  The procedure server does not accept the user " +
                                   UserName(geteuid()) + "  SQLSTATE=42501");
}

TEST_F(ProcedureServerTest, ALibraryOutsideTheProcedureDirectoriesIsRefused) {
  fs::create_directory(directory_ + "/elsewhere");
  fs::copy_file(TESTPROCS_V1, directory_ + "/elsewhere/libtq5testprocs.so");
  fs::create_symlink(directory_ + "/elsewhere/libtq5testprocs.so", procs_ + "/liblinked.so");
  StartServer();
  for (const std::string& procedure :
       {directory_ + "/elsewhere/tq5testprocs!probe", procs_ + "/../elsewhere/tq5testprocs!probe",
        procs_ + "/linked!probe"}) {
    Answer answer = Call(procedure, "echo:x");
    EXPECT_EQ(answer.code, kSqlcodeProcedurePathRefused) << procedure;
    EXPECT_EQ(answer.text, "") << procedure;
  }
  // What is not there is named: the entry, or the library's file (the
  // SQLCA keeps what of the text fits).
  for (auto [procedure, told] : {std::pair{procs_ + "/tq5testprocs!no_such_entry", "no such entry "},
                                 std::pair{procs_ + "/tq5testprocs!bad-name", "no such entry "},
                                 std::pair{procs_ + "/no_such_library!probe", "no such library "}}) {
    Answer answer = Call(procedure, "echo:x");
    EXPECT_EQ(answer.code, kSqlcodeProcedureNotFound) << procedure;
    const std::string token(answer.ca.sqlerrmc, strnlen(answer.ca.sqlerrmc, sizeof answer.ca.sqlerrmc));
    EXPECT_EQ(token.rfind(told, 0), 0u) << procedure << ": " << token;
  }
  const std::string log = ServerLog();
  for (const char* entry : {"no_such_entry", "bad-name"})
    EXPECT_NE(log.find("SQLCODE " + std::to_string(kSqlcodeProcedureNotFound) + ", no such entry " + procs_ + "/tq5testprocs!" + entry), std::string::npos)
        << entry << "\n" << log;
}

// A library whose file is replaced is loaded again; the same worker
// answers both calls.
TEST_F(ProcedureServerTest, AReplacedLibraryIsLoadedAgain) {
  StartServer();
  Answer first = Call(probe_, "version");
  ASSERT_EQ(first.text, "1");
  std::string worker = Call(probe_, "pid").text;
  fs::copy_file(TESTPROCS_V2, procs_ + "/new.so");
  fs::rename(procs_ + "/new.so", procs_ + "/libtq5testprocs.so");
  EXPECT_EQ(Call(probe_, "version").text, "2");
  EXPECT_EQ(Call(probe_, "pid").text, worker);
}

// A library stays loaded after a call whatever its entry answers (a
// procedure's stub answers that it may be unloaded).
TEST_F(ProcedureServerTest, ALibraryStaysLoadedWhateverItsEntryAnswers) {
  BuildBasicProcedure(kUpperCase);
  StartServer(kBasicEnvironment);
  std::string worker = Call(probe_, "pid").text;
  EXPECT_EQ(CallStretch("aBc"), "ABC");
  ASSERT_EQ(Call(probe_, "pid").text, worker);
  std::ifstream file("/proc/" + worker + "/maps");
  std::string maps((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(maps.find(fs::canonical(procs_).string() + "/libsqlcall.so"), std::string::npos) << maps;
}

// A procedure rebuilt between two calls runs as rebuilt at the next one,
// in the same worker.
TEST_F(ProcedureServerTest, ARebuiltProcedureRunsAtOnce) {
  BuildBasicProcedure(kUpperCase);
  StartServer(kBasicEnvironment);
  std::string worker = Call(probe_, "pid").text;
  EXPECT_EQ(CallStretch("aBc"), "ABC");
  EXPECT_EQ(CallStretch("dEf"), "DEF");
  std::string lower = kUpperCase;
  lower.replace(lower.find("UCase$"), 6, "LCase$");
  BuildBasicProcedure(lower);
  EXPECT_EQ(CallStretch("aBc"), "abc");
  BuildBasicProcedure(kUpperCase);
  EXPECT_EQ(CallStretch("aBc"), "ABC");
  EXPECT_EQ(Call(probe_, "pid").text, worker);
}

// A worker resolves a library's path again whenever the file the path
// names is not the one loaded for it: a link swapped between calls to a
// library outside the procedure directories is refused, one swapped to
// another library inside is loaded.
TEST_F(ProcedureServerTest, ALinkSwappedBetweenCallsIsResolvedAgain) {
  fs::create_directory(directory_ + "/elsewhere");
  fs::copy_file(TESTPROCS_V2, directory_ + "/elsewhere/libtq5testprocs.so");
  fs::copy_file(TESTPROCS_V2, procs_ + "/libversion2.so");
  const std::string link = procs_ + "/liblinked.so";
  fs::create_symlink(procs_ + "/libtq5testprocs.so", link);
  auto swap = [&link](const std::string& target) {
    fs::create_symlink(target, link + ".new");
    fs::rename(link + ".new", link);
  };
  StartServer();
  const std::string linked = procs_ + "/linked!probe";
  EXPECT_EQ(Call(linked, "version").text, "1");
  std::string worker = Call(linked, "pid").text;
  swap(directory_ + "/elsewhere/libtq5testprocs.so");
  Answer outside = Call(linked, "version");
  EXPECT_EQ(outside.code, kSqlcodeProcedurePathRefused);
  EXPECT_EQ(outside.text, "");
  swap(procs_ + "/libversion2.so");
  EXPECT_EQ(Call(linked, "version").text, "2");
  EXPECT_EQ(Call(linked, "pid").text, worker);
}

// A library reached through a link to its directory (a release switched
// by swapping the link) is the new release's after the swap, in the same
// worker.
TEST_F(ProcedureServerTest, ALinkToTheLibrarysDirectorySwappedBetweenCallsIsFollowed) {
  for (const char* release : {"r1", "r2"}) fs::create_directory(procs_ + "/" + release);
  fs::copy_file(TESTPROCS_V1, procs_ + "/r1/libtq5testprocs.so");
  fs::copy_file(TESTPROCS_V2, procs_ + "/r2/libtq5testprocs.so");
  const std::string current = procs_ + "/current";
  fs::create_directory_symlink("r1", current);
  StartServer();
  const std::string probe = current + "/tq5testprocs!probe";
  EXPECT_EQ(Call(probe, "version").text, "1");
  std::string worker = Call(probe, "pid").text;
  EXPECT_EQ(Call(probe, "version").text, "1");
  fs::create_directory_symlink("r2", current + ".new");
  fs::rename(current + ".new", current);
  EXPECT_EQ(Call(probe, "version").text, "2");
  EXPECT_EQ(Call(probe, "pid").text, worker);
}

// A BASIC procedure that raises the signal its text numbers, else
// upper-cases the text.
constexpr char kSignallingStretch[] = R"(Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Declare Function SendSignal Lib "libc.so.6" Alias "raise" (ByVal number As Long) As Long

Sub Stretch(s As String, ind() As Integer, ca As Ca)
  If Val(s) > 0 Then ca.code = SendSignal(Val(s))
  s = UCase$(s)
End Sub
)";

// In a worker every run stays guarded against signals, the later ones as
// the first: the run ends, the adapter answers, and the worker ends. A
// signal between runs is the worker's own: it ends the worker unanswered.
TEST_F(ProcedureServerTest, AWorkersRunsStayGuardedAndASignalBetweenRunsEndsTheWorker) {
  BuildBasicProcedure(kSignallingStretch);
  StartServer(kBasicEnvironment);
  std::string worker = Call(probe_, "pid").text;
  EXPECT_EQ(CallStretch("abc"), "ABC");
  EXPECT_EQ(CallStretch("def"), "DEF");
  // The caller learns the signal and where it struck; the log has it too,
  // once the server saw the worker end.
  const std::string struck = "1561 signal SIGFPE in Stretch (Floating point exception)";
  EXPECT_EQ(CallStretch("8"), "error -1131 " + struck);
  EXPECT_TRUE(Eventually([&] { return ServerLog().find("failed: " + struck) != std::string::npos; })) << ServerLog();
  EXPECT_NE(Call(probe_, "pid").text, worker);

  worker = Call(probe_, "pid").text;
  EXPECT_EQ(CallStretch("abc"), "ABC");
  Answer crashed = Call(probe_, "crash");
  EXPECT_EQ(crashed.code, kSqlcodeProcedureAbended);
  EXPECT_EQ(std::string(crashed.ca.sqlerrmc), std::string("the worker that ran the call ") + kCrashEnd);
  EXPECT_NE(Call(probe_, "pid").text, worker);
}

// A configuration that is a directory is refused: it would read as an
// empty file, and the server would start with the default settings.
TEST_F(ProcedureServerTest, AConfigurationThatIsADirectoryIsRefused) {
  const std::string log = directory_ + "/refused.log";
  const std::string command =
      std::string("timeout 60 ") + TQ5SRV_PROGRAM + " " + procs_ + " >/dev/null 2>" + log;
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  std::ifstream file(log);
  std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(said, "tq5srv: " + procs_ + " is a directory, not a configuration file\n");
  EXPECT_FALSE(std::filesystem::exists(ProcedureServerSocketPath()));
}

// A worker keeps the program it ran while the object file is unchanged
// (device, inode, size, modification time to the nanosecond), and reads it
// afresh once any of these changed.
TEST_F(ProcedureServerTest, AWorkerKeepsTheProgramWhileItsObjectFileIsUnchanged) {
  std::string lower = kUpperCase;
  lower.replace(lower.find("UCase$"), 6, "LCase$");
  BuildBasicProcedure(lower);
  std::string object = procs_ + "/sqlcall.bof";
  std::ifstream read(object, std::ios::binary);
  std::string lowerBytes((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
  BuildBasicProcedure(kUpperCase);
  StartServer(kBasicEnvironment);
  EXPECT_EQ(CallStretch("aBc"), "ABC");
  // Other code under the same key: the kept program runs.
  struct stat before;
  ASSERT_EQ(stat(object.c_str(), &before), 0);
  ASSERT_EQ(static_cast<off_t>(lowerBytes.size()), before.st_size);
  std::ofstream(object, std::ios::binary | std::ios::in | std::ios::out) << lowerBytes;
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, object.c_str(), times, 0), 0);
  EXPECT_EQ(CallStretch("aBc"), "ABC");
  // A modification time a nanosecond apart is a changed file.
  const struct timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec, before.st_mtim.tv_nsec ^ 1}};
  ASSERT_EQ(utimensat(AT_FDCWD, object.c_str(), later, 0), 0);
  EXPECT_EQ(CallStretch("aBc"), "abc");
}

// A caller keeps its connection to the server from call to call: once it
// has one, the socket's file is no longer needed. A forked child connects
// for itself, as the server must see its credentials.
TEST_F(ProcedureServerTest, ACallerKeepsItsConnectionAndAChildMakesItsOwn) {
  StartServer();
  std::string worker = Call(probe_, "pid").text;
  ASSERT_EQ(unlink(ProcedureServerSocketPath().c_str()), 0);
  EXPECT_EQ(Call(probe_, "echo:kept").text, "KEPT");
  EXPECT_EQ(Call(probe_, "pid").text, worker);
  pid_t child = fork();
  if (child == 0) _exit(Call(probe_, "echo:child").code == kSqlcodeServerNotStarted ? 0 : 1);
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Call(probe_, "echo:still").text, "STILL");
}

// A connection that the server ended between two calls took no request:
// the next call goes through on a new one, sent once.
TEST_F(ProcedureServerTest, ACallAfterTheServerEndedTheKeptConnectionGoesOnANewOne) {
  StartServer();
  pid_t worker = std::stoi(Call(probe_, "pid").text);
  StopLaunchedProcess(server_);
  ASSERT_TRUE(Eventually([worker] { return ProcessEnded(worker); }));
  StartServer();
  Answer answer = Call(probe_, "echo:again");
  EXPECT_EQ(answer.code, 0);
  EXPECT_EQ(answer.text, "AGAIN");
  EXPECT_NE(Call(probe_, "pid").text, std::to_string(worker));
}

// How often the process went to sleep and was woken.
long VoluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

// Once a worker has a caller, it takes the caller's next calls itself:
// the server sleeps through them.
TEST_F(ProcedureServerTest, AWorkerServesItsCallersNextCallsWithoutWakingTheServer) {
  StartServer();
  std::string worker = Call(probe_, "pid").text;
  long before = VoluntarySwitches(server_);
  ASSERT_GE(before, 0);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Call(probe_, "echo:x").text, "X");
  EXPECT_EQ(Call(probe_, "pid").text, worker);
  EXPECT_LT(VoluntarySwitches(server_) - before, 10);
}

TEST_F(ProcedureServerTest, AnEmbeddedCallRunsTheProcedureWithItsArgumentsBothWays) {
  RunEmbeddedCallScenario("embedded");
}

TEST_F(ProcedureServerTest, ARequestOverTheLimitIsRefusedAndTheServerGoesOn) {
  StartServer("request_limit = 4096\n");
  Answer large = Call(probe_, "echo:x", 8000);
  EXPECT_EQ(large.code, kSqlcodeRequestRefused);
  EXPECT_EQ(Call(probe_, "echo:small").text, "SMALL");
}

TEST(ProcedureLibraryPathTest, PathsFollowTheLibraryNameRule) {
  char pattern[] = "/tmp/tq5libXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string root = pattern;
  fs::create_directories(root + "/server/function");
  for (const char* file : {"/server/function/libferrox.so", "/server/libmylib.so", "/server/libMY.so"}) {
    std::ofstream(root + file) << "x";
  }
  setenv("SPSERVER", (root + "/server").c_str(), 1);
  std::vector<std::string> directories = {root + "/server"};
  struct Case {
    std::string path;
    std::string file;  // empty: refused
  };
  const Case cases[] = {
      {"ferrox", root + "/server/function/libferrox.so"},
      {root + "/server/mylib", root + "/server/libmylib.so"},
      {root + "\\server\\MY.DLL", root + "/server/libMY.so"},
      {root + "/server/function/../mylib", root + "/server/libmylib.so"},
      {root + "/server/missing", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string resolved, reason;
    int32_t code = 0;
    bool found = ResolveProcedureLibrary(c.path, directories, &resolved, &code, &reason);
    EXPECT_EQ(found, !c.file.empty()) << c.path << ": " << reason;
    if (found) {
      EXPECT_EQ(resolved, c.file) << c.path;
    }
  }
  unsetenv("SPSERVER");
  std::string resolved, reason;
  int32_t code = 0;
  EXPECT_FALSE(ResolveProcedureLibrary("ferrox", directories, &resolved, &code, &reason));
  fs::remove_all(root);
}

}  // namespace

namespace {

using ServerConfigTest = DatabaseDirectoryTest;

TEST_F(ServerConfigTest, BuildRootsMustLieAmongTheProcedureDirectories) {
  namespace fs = std::filesystem;
  fs::create_directories(directory_ + "/procs/builds");
  fs::create_directories(directory_ + "/other");
  struct Case {
    std::string text;
    std::string error;  // a part of the reason; empty: taken
  };
  std::string procs = "procedure_dir = " + directory_ + "/procs\n";
  const Case cases[] = {
      {procs + "builder = alice\nbuild_root = " + directory_ + "/procs/builds\n", ""},
      {procs + "build_root = " + directory_ + "/procs\n", ""},
      {procs + "build_root = " + directory_ + "/other\n", "lies in no procedure directory"},
      {procs + "build_root = " + directory_ + "/procs/../other\n", "lies in no procedure directory"},
      {procs + "procedure_dir = " + directory_ + "/missing\n", "does not exist"},
      {procs + "request_limit = 10\n", "request_limit"},
      {procs + "colour = blue\n", "unknown key"},
      {procs + "stop_grace = soon\n", "stop_grace"},
  };
  for (const Case& c : cases) {
    std::ofstream(directory_ + "/srv.conf") << c.text;
    ServerConfig config;
    std::string error;
    bool taken = ReadServerConfig(directory_ + "/srv.conf", &config, &error);
    EXPECT_EQ(taken, c.error.empty()) << c.text << error;
    if (!taken) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    } else {
      // Without a user line, only the server's own user is taken.
      EXPECT_EQ(config.users, std::vector<std::string>{UserName(geteuid())});
    }
  }
}

}  // namespace

namespace {

// The program's own help: how it is started and where its keys are told.
TEST(ProcedureServerProgramTest, HelpPrintsTheUsageAndSucceeds) {
  FILE* help = popen((std::string(TQ5SRV_PROGRAM) + " --help 2>&1").c_str(), "r");
  ASSERT_NE(help, nullptr);
  std::string printed;
  char chunk[512];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, help)) > 0;) printed.append(chunk, got);
  int status = pclose(help);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << printed;
  EXPECT_EQ(printed.rfind("usage: tq5srv CONFIG\n", 0), 0u) << printed;
  EXPECT_NE(printed.find("docs/user-guide.md"), std::string::npos) << printed;
}

}  // namespace
