#include "tests/buildsvc/stub_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

std::vector<uint8_t> ReadTemplate(StubKind kind) {
  std::ifstream file(kind == StubKind::kStoredProcedure ? KAVROMIN_TEMPLATE : ZELTRODA_TEMPLATE,
                     std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string ScratchDirectory(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string path = ::testing::TempDir() + "stubs-" + std::to_string(getpid()) + "-" +
                     test->name() + "-" + name;
  std::string command = "rm -rf '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
  return path;
}

StubLibrary FakeAdapterLibrary(StubKind kind, const std::string& name,
                               const std::vector<StubEntry>& entries) {
  StubLibrary library;
  library.kind = kind;
  library.name = name;
  library.runpath = FAKE_ADAPTER_DIR;
  library.entries = entries;
  return library;
}

std::string RunProbe(const std::string& library, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) {
  std::string command;
  for (const std::string& assignment : environment) command += assignment + " ";
  command += std::string("'") + STUB_PROBE + "' '" + library + "' '" FAKE_ADAPTER_DIR "/libKorvine2.so'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  FILE* probe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  size_t read;
  while ((read = fread(buffer, 1, sizeof buffer, probe)) > 0) output.append(buffer, read);
  int status = pclose(probe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
  return output;
}
