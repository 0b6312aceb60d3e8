/*
 * Writes messages through the log into a file in a fresh temporary directory and reads that file
 * back to see what arrived. A message needs both a level mask that admits it and an open file, so
 * tests set the two before they log. Mask and file outlast a single test, which is why the
 * fixture's destructor resets both.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/zulog.h"

namespace fs = std::filesystem;

namespace {

class LogTest : public testing::Test {
protected:
  LogTest() {
    // mkdtemp writes the chosen name over the X characters, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "zulog-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = (dir_ / "trace.log").string();
  }
  ~LogTest() override {
    // The file is closed before its directory is removed, and the mask goes back to 0, which the
    // first test expects to find.
    ZuLogCloseFile();
    ZuLogSetLevelMask(0);
    fs::remove_all(dir_);
  }

  std::string Logged() const {
    std::ifstream in(path_);
    std::stringstream text;
    // A missing or empty file gives an empty text, so both count as nothing logged.
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(LogTest, MaskIsZeroUntilSetAndThenNothingIsFormatted) {
  EXPECT_EQ(ZuLogLevelMask(), 0u);
  ASSERT_EQ(ZuLogSetFile(path_.c_str(), 0, 0), 1);
  // A format that would read arguments that are not there: never looked at.
  // (One is passed, so that the format checker takes it as a run-time text.)
  const char* unreadable = "%s %s %s";
  for (uint32_t level : {1u, 2u, 4u, 256u, 512u, 1024u, 2048u}) ZuLog(level, unreadable, "one");
  EXPECT_EQ(Logged(), "");
}

struct LevelCase {
  uint32_t mask;
  // Compared with the mask bit by bit: mask 6 is 4 + 2, so it lets level 4 through and drops level
  // 1. Levels 8 and 3 are written without a prefix.
  uint32_t level;
  const char* line;  // NULL when the message is dropped
};

class LogLevelTest : public LogTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevelTest, WritesOnlyLevelsInTheMaskWithTheirPrefix) {
  const LevelCase& c = GetParam();
  ZuLogSetLevelMask(c.mask);
  ASSERT_EQ(ZuLogSetFile(path_.c_str(), 0, 0), 1);
  ZuLog(c.level, "message %d", 1);
  ZuLogCloseFile();  // lines of ENTER and LEAVE wait in the buffer until then
  EXPECT_EQ(Logged(), c.line ? std::string(c.line) + "message 1\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LogLevelTest,
    testing::Values(LevelCase{0xFFFF, 1, "ERROR: "}, LevelCase{0xFFFF, 2, "WARNING: "},
                    LevelCase{0xFFFF, 4, "INFO: "}, LevelCase{0xFFFF, 256, "DEBUG: "},
                    LevelCase{0xFFFF, 512, "TRACE: "}, LevelCase{0xFFFF, 1024, "ENTER: "},
                    LevelCase{0xFFFF, 2048, "LEAVE: "}, LevelCase{6, 1, nullptr},
                    LevelCase{6, 4, "INFO: "}, LevelCase{8, 8, ""}, LevelCase{0xFFFF, 3, ""}));

TEST_F(LogTest, AppendKeepsWhatWasThereAndReopeningWritesEachLine) {
  ZuLogSetLevelMask(0xFFFF);
  { std::ofstream(path_) << "old\n"; }
  // The second argument appends, and the third closes the file after each line.
  ASSERT_EQ(ZuLogSetFile(path_.c_str(), 1, 1), 1);
  ZuLog(1, "first");
  EXPECT_EQ(Logged(), "old\nERROR: first\n");  // already on disk: the file was closed
  // Without appending, the earlier lines are cut away.
  ASSERT_EQ(ZuLogSetFile(path_.c_str(), 0, 0), 1);
  ZuLog(2, "second");
  EXPECT_EQ(Logged(), "WARNING: second\n");
  ZuLogCloseFile();
  ZuLog(2, "dropped");
  EXPECT_EQ(Logged(), "WARNING: second\n");
}

TEST_F(LogTest, FileIsPrivateAndNeverReachedThroughALink) {
  ZuLogSetLevelMask(0xFFFF);
  ASSERT_EQ(ZuLogSetFile(path_.c_str(), 0, 0), 1);
  struct stat status;
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  // The mask removes the file type bits and leaves the permissions: read and write for the owner
  // alone.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  std::string link = (dir_ / "link.log").string();
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  // The link is refused both with the file kept open and with reopening for each line.
  EXPECT_EQ(ZuLogSetFile(link.c_str(), 1, 0), 0);
  EXPECT_EQ(ZuLogSetFile(link.c_str(), 1, 1), 0);
  ZuLog(1, "nowhere");  // no file after a failed set
  EXPECT_EQ(Logged(), "");
}

TEST_F(LogTest, LongMessageIsCutToTheBuffer) {
  ZuLogSetLevelMask(1);
  ASSERT_EQ(ZuLogSetFile(path_.c_str(), 0, 0), 1);
  std::string text(2000, 'y');
  ZuLog(1, "%s", text.c_str());
  // The size includes the NUL, so one character less survives; prefix and newline are not counted
  // in it.
  EXPECT_EQ(Logged(), "ERROR: " + std::string(ZuLogMessageSize - 1, 'y') + "\n");
}

}  // namespace
