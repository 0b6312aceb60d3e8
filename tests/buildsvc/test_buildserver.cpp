#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "dbclient/procsocket.h"
#include "dbclient/sqleproc.h"
#include "tests/buildsvc/buildservice_fixture.h"

namespace {

// A stored procedure that upper-cases its text.
constexpr char kUpperSource[] = R"(Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Sub main(s As String, ind() As Integer, ca As Ca)
  s = UCase$(s)
End Sub
)";

// The build service in a procedure server of the test's own, which loads
// it from the build tree's function directory.
class BuildServerTest : public BuildServiceTest {
protected:
  void TearDown() override {
    StopServer();
    BuildServiceTest::TearDown();
  }

  void StartServer(const std::string& builder) {
    StopServer();
    std::string config = directory_ + "/tq5srv.conf";
    std::ofstream(config) << "procedure_dir = " SERVER_DIRECTORY "/function\nprocedure_dir = " << root_
                          << "\nbuild_root = " << root_ << "\nbuilder = " << builder
                          << "\nenv = SPSERVER\nenv = TMP\n";
    std::string log = directory_ + "/tq5srv.log";
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      int logged = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (logged >= 0) dup2(logged, STDERR_FILENO);
      execl(TQ5SRV_PROGRAM, "tq5srv", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 2000 && !std::filesystem::exists(ProcedureServerSocketPath()); ++i) usleep(5000);
    ASSERT_TRUE(std::filesystem::exists(ProcedureServerSocketPath()));
  }

  void StopServer() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
    std::filesystem::remove(ProcedureServerSocketPath());
  }

  // Sends the request to "ferrox!vrmintp" as the builder does.
  BuildAnswer CallThroughServer() {
    char message[kBuildReplyMessageBytes] = {};
    char unused[4] = {};
    int32_t code = kBuildReplyNoCode;
    alignas(sqlda) char replyBytes[SqldaSize(kBuildReplyVariables)] = {};
    sqlda* reply = reinterpret_cast<sqlda*>(replyBytes);
    std::memcpy(reply->sqldaid, "SQLDA   ", 8);
    reply->sqln = reply->sqld = kBuildReplyVariables;
    reply->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof message, message, nullptr, {}};
    reply->sqlvar[1] = sqlvar{kSqlTypeChar, sizeof unused, unused, nullptr, {}};
    reply->sqlvar[2] = sqlvar{kSqlTypeInteger, sizeof code, reinterpret_cast<char*>(&code), nullptr, {}};
    sqlca ca;
    int result = sqleproc_api(kBuildServiceProcedure, nullptr, request_.Area(), reply, &ca);
    EXPECT_EQ(result, 0) << ca.sqlcode << " " << ca.sqlerrmc;
    return BuildAnswer{code, std::string(message, strnlen(message, sizeof message))};
  }

  // Calls the built entry with the text: the text it gives back.
  std::string CallBuilt(const char* text) {
    char value[10] = {}, answer[10] = {};
    std::strncpy(value, text, sizeof value - 1);
    alignas(sqlda) char inBytes[SqldaSize(1)] = {};
    alignas(sqlda) char outBytes[SqldaSize(1)] = {};
    sqlda* in = reinterpret_cast<sqlda*>(inBytes);
    sqlda* out = reinterpret_cast<sqlda*>(outBytes);
    for (sqlda* area : {in, out}) {
      std::memcpy(area->sqldaid, "SQLDA   ", 8);
      area->sqln = area->sqld = 1;
    }
    in->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof value, value, nullptr, {}};
    out->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof answer, answer, nullptr, {}};
    sqlca ca;
    if (sqleproc_api((target_ + "/mylib!main").c_str(), nullptr, in, out, &ca) != 0)
      return "error " + std::to_string(ca.sqlcode) + " " + ca.sqlerrmc;
    return std::string(answer, strnlen(answer, sizeof answer));
  }

  pid_t server_ = -1;
};

TEST_F(BuildServerTest, BuildsOnlyForACallerOnTheBuildersList) {
  struct passwd* self = getpwuid(geteuid());
  ASSERT_NE(self, nullptr);
  request_.AddFile(kUpperSource);

  // The test calls as the server's own user, as a nested call would.
  StartServer("nobody");
  BuildAnswer answer = CallThroughServer();
  EXPECT_EQ(answer.code, 1563);
  EXPECT_NE(answer.message.find(std::string("the caller ") + self->pw_name + " is not on the builders list"),
            std::string::npos)
      << answer.message;
  EXPECT_NE(answer.message.find("a nested call runs as the server's user"), std::string::npos);
  EXPECT_TRUE(Listing(target_).empty());

  StartServer(self->pw_name);
  answer = CallThroughServer();
  ASSERT_EQ(answer.code, 0) << answer.message << "\n" << ReadFile(directory_ + "/tq5srv.log");
  EXPECT_EQ(CallBuilt("abc"), "ABC");
}

}  // namespace
