// The path watch of a procedure worker: after a look at a path, the path
// is known unchanged until something that could make it name another file
// or change the file happens, and only then.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "dbclient/pathwatch.h"

namespace {

namespace fs = std::filesystem;

// A tree of the test's own: real/lib/libx.so, reached as link/lib/libx.so
// through the link "link" to "real", with a hard link of the library in
// "other".
class PathWatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tq5watchXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ + "/real/lib");
    fs::create_directories(root_ + "/other");
    fs::create_directories(root_ + "/elsewhere/lib");
    Write(root_ + "/real/lib/libx.so", "first");
    Write(root_ + "/elsewhere/lib/libx.so", "second");
    fs::create_hard_link(root_ + "/real/lib/libx.so", root_ + "/other/libx.so");
    fs::create_directory_symlink("real", root_ + "/link");
    path_ = root_ + "/link/lib/libx.so";
    ASSERT_TRUE(StartPathWatch());
  }
  void TearDown() override {
    TakeInPathChanges();
    fs::remove_all(root_);
  }

  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  // Looks at the path, makes the change, takes the changes in: whether the
  // path is still known unchanged.
  bool UnchangedAfter(const std::function<void()>& change) {
    TakeInPathChanges();
    WatchPath(path_);
    TakeInPathChanges();
    EXPECT_TRUE(PathUnchanged(path_));
    change();
    // The descriptor tells that a change waits, as the worker's wait sees it.
    struct pollfd watched = {PathWatchDescriptor(), POLLIN, 0};
    const bool waiting = poll(&watched, 1, 0) == 1;
    TakeInPathChanges();
    const bool unchanged = PathUnchanged(path_);
    EXPECT_TRUE(waiting || unchanged);
    return unchanged;
  }

  std::string root_;
  std::string path_;
};

TEST_F(PathWatchTest, AChangeAlongThePathOrToTheFileIsNoticed) {
  struct Change {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Change changes[] = {
      {"a new file renamed over it",
       [](const std::string& root) {
         Write(root + "/real/lib/.new", "new");
         fs::rename(root + "/real/lib/.new", root + "/real/lib/libx.so");
       }},
      {"written in place", [](const std::string& root) { std::ofstream(root + "/real/lib/libx.so", std::ios::app) << "!"; }},
      {"written through a link in another directory",
       [](const std::string& root) { std::ofstream(root + "/other/libx.so", std::ios::app) << "!"; }},
      {"its time set", [](const std::string& root) { utimes((root + "/real/lib/libx.so").c_str(), nullptr); }},
      {"removed", [](const std::string& root) { fs::remove(root + "/real/lib/libx.so"); }},
      {"its directory renamed",
       [](const std::string& root) {
         fs::rename(root + "/real/lib", root + "/real/old");
         fs::create_directory(root + "/real/lib");
       }},
      {"its directory's rights changed", [](const std::string& root) { chmod((root + "/real/lib").c_str(), 0700); }},
      {"the link on its path pointed elsewhere",
       [](const std::string& root) {
         fs::create_directory_symlink("elsewhere", root + "/.link");
         fs::rename(root + "/.link", root + "/link");
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    TearDown();
    SetUp();
    EXPECT_FALSE(UnchangedAfter([&] { change.make(root_); }));
  }
}

// Entries beside the path's come and go (a build's sources and temporary
// files): the path stays known unchanged.
TEST_F(PathWatchTest, OtherEntriesOfTheSameDirectoriesDoNotCount) {
  EXPECT_TRUE(UnchangedAfter([this] {
    Write(root_ + "/real/lib/.libx.so.tmp", "building");
    fs::remove(root_ + "/real/lib/.libx.so.tmp");
    Write(root_ + "/real/lib/x.bas", "source");
    Write(root_ + "/real/notes", "beside");
    fs::create_directory(root_ + "/linked");
  }));
}

// Writes to another file of a directory on the path (a log beside the
// libraries) do not even wake the watch.
TEST_F(PathWatchTest, WritesToAnotherFileBesideItDoNotWakeTheWatch) {
  Write(root_ + "/real/lib/server.log", "started\n");
  TakeInPathChanges();
  WatchPath(path_);
  std::ofstream(root_ + "/real/lib/server.log", std::ios::app) << "a call\n";
  struct pollfd watched = {PathWatchDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&watched, 1, 0), 0);
  EXPECT_TRUE(PathUnchanged(path_));
}

// A path the watch cannot follow (a relative one) is never known
// unchanged: the file is looked at every time.
TEST_F(PathWatchTest, ARelativePathIsNeverKnownUnchanged) {
  WatchPath("lib/libx.so");
  TakeInPathChanges();
  EXPECT_FALSE(PathUnchanged("lib/libx.so"));
  EXPECT_FALSE(PathUnchanged(root_ + "/real/lib/never-looked-at.so"));
}

}  // namespace
