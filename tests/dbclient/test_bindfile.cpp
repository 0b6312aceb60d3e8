#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dbclient/bindfile.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Links planted under the bind file's name and under the name a writer of
// this process would once have used for its temporary file are replaced or
// left alone, never written through.
TEST(BindFile, IsWrittenWithoutFollowingAPlantedLink) {
  char pattern[] = "/tmp/tq5bindXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  const std::string victim = directory + "/victim";
  const std::string path = directory + "/P12345.bnd";
  std::ofstream(victim) << "kept";
  ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), (path + ".tmp" + std::to_string(getpid())).c_str()), 0);

  ASSERT_TRUE(WriteBindFile(path, "S", "N", "PROG", {{1, "SELECT 1", ""}, {2, "a\nb", "496"}}));
  EXPECT_EQ(ReadText(victim), "kept");
  struct stat status;
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(ReadText(path),
            "TQ5BIND 1\npackage S N\nprogram PROG\nsection 1 -\nsql SELECT 1\nsection 2 496\nsql a\\nb\n");
  std::filesystem::remove_all(directory);
}

}  // namespace
