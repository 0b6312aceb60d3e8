#include <gtest/gtest.h>
#include <pwd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dbclient/procsocket.h"
#include "dbclient/tq5sqleproc.h"
#include "stubs/stubslots.h"
#include "tests/buildsvc/buildservice_fixture.h"
#include "tests/buildsvc/stub_fixture.h"
#include "tests/dbclient/serverlaunch.h"
#include "tests/dbclient/textcall.h"

namespace {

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
                          << "\nenv = SPSERVER\nenv = TMP\nenv = USELINKER\nenv = PATH\n";
    server_ = LaunchProcedureServer(TQ5SRV_PROGRAM, config, directory_ + "/tq5srv.log");
    ASSERT_GT(server_, 0);
    ASSERT_TRUE(std::filesystem::exists(ProcedureServerSocketPath()));
  }

  void StopServer() {
    if (server_ <= 0) return;
    StopLaunchedProcess(server_);
    server_ = -1;
    std::filesystem::remove(ProcedureServerSocketPath());
  }

  // Sends the request to "ferrox!vrmintp" as the builder does.
  BuildAnswer CallThroughServer() {
    ReplyArea reply;
    sqlca ca;
    int result = sqleproc_api(kBuildServiceProcedure, nullptr, request_.Area(), reply.Area(), &ca);
    EXPECT_EQ(result, 0) << ca.sqlcode << " " << ca.sqlerrmc;
    return reply.Answer();
  }

  pid_t server_ = -1;
};

TEST_F(BuildServerTest, BuildsOnlyForACallerOnTheBuildersList) {
  struct passwd* self = getpwuid(geteuid());
  ASSERT_NE(self, nullptr);
  request_.Set(kRequestEntries, "Stretch");
  request_.AddFile(kUpperCaseStretch);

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
  EXPECT_EQ(CallTextProcedure(target_ + "/mylib!Stretch", "abc"), "ABC");
}

// The linker path in the server's worker: the linked library loads there
// and its entry runs, as the patched one does.
TEST_F(BuildServerTest, TheLinkedLibraryLoadsAndRunsThroughTheServer) {
  if (!DefaultLinkerRuns()) GTEST_SKIP() << kNoLinkerNote;
  struct passwd* self = getpwuid(geteuid());
  ASSERT_NE(self, nullptr);
  request_.Set(kRequestEntries, "Stretch");
  request_.AddFile(kUpperCaseStretch);
  setenv("USELINKER", "cc", 1);
  StartServer(self->pw_name);
  unsetenv("USELINKER");
  BuildAnswer answer = CallThroughServer();
  ASSERT_EQ(answer.code, 0) << answer.message << "\n" << ReadFile(directory_ + "/tq5srv.log");
  EXPECT_EQ(CallTextProcedure(target_ + "/mylib!Stretch", "abc"), "ABC");
  // Linked, not patched: no slot of the template is in it.
  EXPECT_EQ(ReadFile(target_ + "/libmylib.so").find(STUB_BLOCK_PLACEHOLDER_PREFIX), std::string::npos);
}

}  // namespace
