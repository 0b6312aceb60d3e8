// The adapter and the helper library in one process share one client
// library: its mapping and its user-id cache. Both libraries are loaded
// only by the probe, a process of its own.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dbclient/dbfixture.h"

extern char** environ;

namespace {

// The probe's exit status (see client_probe.cpp), or -1.
int RunProbe(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {CLIENT_PROBE, KORVINEL_FILE, TQ5RVN_FILE});
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, CLIENT_PROBE, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ClientLibrary, TheAdapterAndTheHelperLibraryMapItOnce) { EXPECT_EQ(RunProbe({}), 0); }

// The cluster of the PostgreSQL fixture (TQ5_PG_DIR), whose user alice
// logs in only with her password.
class ClientLibraryPostgres : public ::testing::Test {
protected:
  void SetUp() override {
    std::string port;
    const std::string cluster = PostgresClusterDirectory(&port);
    if (cluster.empty()) GTEST_SKIP() << "no PostgreSQL server: this test runs under the ctest fixture";
    char pattern[] = "/tmp/tq5cliXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::ofstream(directory_ + "/odbc.ini") << "[tq5pgalice]\n" << PostgresDataSource(cluster, port);
    setenv("TQ5DBDIR", directory_.c_str(), 1);
    setenv("ODBCINI", (directory_ + "/odbc.ini").c_str(), 1);
  }
  void TearDown() override {
    if (!directory_.empty()) std::system(("rm -rf '" + directory_ + "'").c_str());
  }

  std::string directory_;
};

// The record that the adapter's VerifyUID keeps gives the helper's opendb,
// called without a user id, the credentials that the server asks for.
TEST_F(ClientLibraryPostgres, ARecordStoredThroughTheAdapterLogsTheHelperIn) {
  EXPECT_EQ(RunProbe({"tq5pgalice", "alice", "alicepw"}), 0);
}

}  // namespace
