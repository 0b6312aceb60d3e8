/*
 * Checks that paths become absolute, that locks on byte ranges exclude other descriptors of the
 * same file, and that directories are listed, using a temporary directory for the file work.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace {

TEST(FileSystemLayer, AbsolutePathsResolveDotsByText) {
  std::string current;
  ASSERT_EQ(CurrentDirectory(&current), 0);
  struct Case {
    std::string path, absolute;
  } cases[] = {
      {"/a/./b//c/", "/a/b/c"}, {"/a/b/../c", "/a/c"}, {"/..", "/"},
      {"/", "/"},               {"x", current + "/x"}, {"./x/..", current},
  };
  for (const Case& c : cases) {
    std::string absolute;
    ASSERT_EQ(AbsolutePath(c.path, &absolute), 0);
    EXPECT_EQ(absolute, c.absolute) << c.path;
  }
}

// Two descriptors of one file in one process: the second cannot lock what
// the first holds, and closing a third descriptor releases nothing.
TEST(FileSystemLayer, OpenFileDescriptionLocks) {
  char pattern[] = "/tmp/tq5-layer-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string file = std::string(pattern) + "/f";
  int a = -1, b = -1, c = -1;
  FileOpenFlags flags{.read = true, .write = true, .create = true};
  ASSERT_EQ(FileOpen(file, flags, &a), 0);
  ASSERT_EQ(FileOpen(file, flags, &b), 0);
  ASSERT_EQ(FileOpen(file, {.read = true}, &c), 0);
  EXPECT_TRUE(fcntl(a, F_GETFD) & FD_CLOEXEC);
  EXPECT_EQ(FileLockRange(a, 0, 10, true), 0);
  // Classic POSIX record locks would all be dropped here, as closing any descriptor of the file
  // releases the process's locks.
  close(c);
  // Bytes 5 to 14 overlap the held 0 to 9; systems may report the conflict with either error.
  const int refused = FileLockRange(b, 5, 10, true);
  EXPECT_TRUE(refused == EAGAIN || refused == EACCES) << refused;
  EXPECT_EQ(FileLockRange(b, 10, 10, true), 0);
  EXPECT_EQ(FileLockRange(a, 0, 10, false), 0);
  // Free once the first descriptor has unlocked; bytes 5 to 9 end just before the second's own
  // lock.
  EXPECT_EQ(FileLockRange(b, 5, 5, true), 0);
  close(a);
  close(b);

  std::vector<std::string> names;
  ASSERT_EQ(ListDirectory(pattern, &names), 0);
  // Vector equality also checks the order of the names.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "f"}));
  EXPECT_EQ(ListDirectory(file, &names), ENOTDIR);
  std::filesystem::remove_all(pattern);
}

}  // namespace
