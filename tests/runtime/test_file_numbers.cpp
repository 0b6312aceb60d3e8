#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_fixture.h"
#include "tests/platform/unprivileged_child.h"
#include "interpreter/bibuiltin_items.h"
#include "values/typecodes.h"
#include "foundation/zuerror.h"
#include "runtime/bifile_write.h"
#include "symbols/builtin_slots.h"
#include "values/bistringvalue.h"

namespace {

constexpr int16_t kInput = 1, kOutput = 2, kRandom = 4, kAppend = 8, kBinary = 32;
constexpr int16_t kRead = 1, kWrite = 2, kReadWrite = 3;

class FileNumberTest : public FileTest {
protected:
  RaisedError Open(const std::string& path, int16_t mode, int16_t number, int16_t access = 0,
                   int16_t lock = 0, int16_t length = -1) {
    return RaisedWithText([&] {
      ZbiBuiltIn_Open(TemporaryStringOf(path), mode, access, lock, number, length);
    });
  }
  static RaisedError Raised(int32_t number, const std::string& text = "") {
    return RaisedError{number, text};
  }
};

// Each mode with each access: the combinations that exist open, the others
// raise 5 before anything is opened.
TEST_F(FileNumberTest, OpenTableOfModesAndAccess) {
  WriteFile("f", "data");
  struct Case {
    int16_t mode, access;
    bool opens;
  } cases[] = {
      {kInput, 0, true},        {kInput, kRead, true},       {kInput, kWrite, false},
      {kInput, kReadWrite, false}, {kOutput, 0, true},       {kOutput, kWrite, true},
      {kOutput, kRead, false},  {kOutput, kReadWrite, false}, {kRandom, 0, true},
      {kRandom, kRead, true},   {kRandom, kWrite, true},     {kRandom, kReadWrite, true},
      {kBinary, kRead, true},   {kBinary, kWrite, true},     {kAppend, 0, true},
      {kAppend, kWrite, true},  {kAppend, kReadWrite, true}, {kAppend, kRead, false},
      {16, 0, false},           {0, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(In("f"), c.mode, 1, c.access), c.opens ? Raised(0) : Raised(5))
        << c.mode << "/" << c.access;
    if (c.opens) {
      // Every descriptor is close-on-exec.
      const int descriptor = ZbiBuiltIn_FileAttr(1, 2);
      EXPECT_TRUE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC);
      EXPECT_EQ(ZbiBuiltIn_FileAttr(1, 1), c.mode == 0 ? kRandom : c.mode);
    }
    ZbiBuiltIn_Close(0, nullptr);
  }
  EXPECT_EQ(ReadFile("f"), "");  // the Output opens truncated it
}

TEST_F(FileNumberTest, OpenRefusals) {
  WriteFile("f", "x");
  const std::string longName(261, 'a');
  EXPECT_EQ(Open(In("f"), kInput, 1, 0, 5), Raised(5));
  EXPECT_EQ(Open(In("f"), kRandom, 1, 0, 0, 0), Raised(5));
  EXPECT_EQ(Open(In("f"), kInput, 0), Raised(52, "0"));
  EXPECT_EQ(Open(In("f"), kInput, 256), Raised(52, "256"));
  EXPECT_EQ(Open("", kInput, 1), Raised(52));
  EXPECT_EQ(Open(longName, kInput, 1), Raised(64, longName));
  EXPECT_EQ(Open(std::string("a\0b", 3), kInput, 1).number, 64);
  EXPECT_EQ(Open("D:/f", kInput, 1), Raised(68, "D:/f"));
  // A missing directory is 76 in every mode, a missing file 53.
  for (int16_t mode : {kInput, kOutput, kRandom, kAppend, kBinary})
    EXPECT_EQ(Open(In("none/f"), mode, 1), Raised(76, In("none/f"))) << mode;
  EXPECT_EQ(Open(In("missing"), kInput, 1), Raised(53, In("missing")));
  EXPECT_EQ(Open(In("f"), kOutput, 1, 0, 0, 0), Raised(5));

  // Two numbers may read one file; writing it beside a reader is refused.
  EXPECT_EQ(Open(In("f"), kInput, 1), Raised(0));
  EXPECT_EQ(Open(In("f"), kInput, 2), Raised(0));
  EXPECT_EQ(Open(In("f"), kInput, 2), Raised(55, In("f")));
  EXPECT_EQ(Open(In("./f"), kOutput, 3), Raised(55, In("f")));  // the same path normalised
  std::filesystem::create_symlink(In("f"), In("link"));
  EXPECT_EQ(Open(In("link"), kAppend, 3), Raised(55, In("link")));  // the same file
  ZbiBuiltIn_Close(0, nullptr);

  // Random and Binary share a file, unless a Lock clause denies it.
  EXPECT_EQ(Open(In("f"), kRandom, 1), Raised(0));
  EXPECT_EQ(Open(In("f"), kBinary, 2, kRead), Raised(0));
  EXPECT_EQ(Open(In("f"), kBinary, 3, 0, 4), Raised(70, In("f")));
  ZbiBuiltIn_Close(0, nullptr);
  EXPECT_EQ(Open(In("f"), kBinary, 1, 0, 3), Raised(0));  // Lock Write
  EXPECT_EQ(Open(In("f"), kBinary, 2, kRead), Raised(0));
  EXPECT_EQ(Open(In("f"), kBinary, 3, kWrite), Raised(70, In("f")));
}

TEST_F(FileNumberTest, FreeFileFindsTheGapsAndCloseIgnoresNumbersNotOpen) {
  for (int16_t number : {1, 2, 4})
    ASSERT_EQ(Open(In("f" + std::to_string(number)), kOutput, number), Raised(0));
  EXPECT_EQ(ZbiBuiltIn_FreeFile(), 3);
  int16_t numbers[] = {2, 9, 300, -1};
  ZbiBuiltIn_Close(4, numbers);
  EXPECT_EQ(ZbiBuiltIn_FreeFile(), 2);
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Loc(2); }), Raised(52, "2"));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_FileAttr(1, 3); }), Raised(5));
  for (int16_t number = 1; number <= 255; ++number)
    if (!FindFileEntry(number)) {
      ASSERT_EQ(Open(In("g"), kRandom, number), Raised(0));
    }
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_FreeFile(); }), Raised(67));
  ZbiBuiltIn_Reset();
  EXPECT_EQ(ZbiBuiltIn_FreeFile(), 1);
  EXPECT_TRUE(TakeFileResetFlag());
}

TEST_F(FileNumberTest, LocLofAndSeekFigures) {
  ASSERT_EQ(Open(In("out"), kOutput, 1), Raised(0));
  WriteFileBytes(*FindFileEntry(1), std::string(300, 'x'));
  EXPECT_EQ(ZbiBuiltIn_Loc(1), 2);
  EXPECT_EQ(ZbiBuiltIn_Lof(1), 300);
  EXPECT_EQ(ZbiBuiltIn_Seek(1, 0), 301);
  ZbiBuiltIn_Close(0, nullptr);

  ASSERT_EQ(Open(In("out"), kInput, 1), Raised(0));
  EXPECT_EQ(ZbiBuiltIn_Loc(1), 1);
  ZbiBuiltIn_SeekStmt(1, 201);
  EXPECT_EQ(ZbiBuiltIn_Loc(1), 2);  // (200 - 1) div 128 + 1
  EXPECT_EQ(ZbiBuiltIn_Eof(1), 0);
  ZbiBuiltIn_SeekStmt(1, 301);
  EXPECT_EQ(ZbiBuiltIn_Eof(1), -1);
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_SeekStmt(1, 0); }), Raised(63));
  ZbiBuiltIn_Close(0, nullptr);

  ASSERT_EQ(Open(In("out"), kRandom, 1, 0, 0, 100), Raised(0));
  EXPECT_EQ(ZbiBuiltIn_Loc(1), 0);
  EXPECT_EQ(ZbiBuiltIn_Seek(1, 0), 1);
  ZbiBuiltIn_SeekStmt(1, 3);
  EXPECT_EQ(ZbiBuiltIn_Loc(1), 2);  // the last whole record before position 200
  EXPECT_EQ(ZbiBuiltIn_Seek(1, 0), 3);
  ZbiBuiltIn_Close(0, nullptr);

  ASSERT_EQ(Open(In("out"), kBinary, 1), Raised(0));
  ZbiBuiltIn_SeekStmt(1, 11);
  EXPECT_EQ(ZbiBuiltIn_Loc(1), 10);
  EXPECT_EQ(ZbiBuiltIn_Seek(1, 0), 11);
  EXPECT_EQ(ZbiBuiltIn_Eof(1), 0);
  // A position beyond a Long is refused rather than cut.
  ZbiBuiltIn_SeekStmt(1, 1);
  ASSERT_EQ(fseeko(FindFileEntry(1)->stream, off_t{1} << 32, SEEK_SET), 0);
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Loc(1); }), Raised(6));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Width(1, 256); }), Raised(5));
}

// Lock # holds one range per file number; a range another open file
// holds is refused even after a third descriptor of the file is closed.
TEST_F(FileNumberTest, LockSequenceGives70) {
  WriteFile("f", std::string(100, 'x'));
  ASSERT_EQ(Open(In("f"), kBinary, 1), Raised(0));
  ASSERT_EQ(Open(In("f"), kBinary, 2), Raised(0));
  ASSERT_EQ(Open(In("f"), kRandom, 3), Raised(0));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(1, 3, 3, 1); }), Raised(0));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(1, 4, 4, 1); }), Raised(70, In("f")));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Unlock(1, 4, 4, 1); }), Raised(70, In("f")));
  int16_t third = 3;
  ZbiBuiltIn_Close(1, &third);
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(2, 3, 3, 1); }), Raised(70, In("f")));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(2, 4, 4, 1); }), Raised(0));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Unlock(1, 3, 3, 1); }), Raised(0));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Unlock(2, 4, 4, 1); }), Raised(0));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(2, 0, 0, 0); }), Raised(0));  // whole file
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(1, 50, 60, 2); }), Raised(70, In("f")));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(1, 0, 1, 1); }), Raised(63));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(1, 5, 4, 2); }), Raised(63));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(1, 1, 1, 3); }), Raised(63));
}

// The whole file is locked to its end, however far beyond 2 GB that is.
TEST_F(FileNumberTest, AWholeFileLockReachesPast2GB) {
  WriteFile("f", "x");
  ASSERT_EQ(Open(In("f"), kBinary, 1), Raised(0));
  ASSERT_EQ(Open(In("f"), kRandom, 2), Raised(0));
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(1, 0, 0, 0); }), Raised(0));
  // Record 20,000,000 of 128 bytes starts at byte 2,559,999,872.
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Lock(2, 20000000, 20000000, 1); }), Raised(70, In("f")));
}

// A directory opens in no mode (75); a Random or Binary file that opens
// read-only keeps Read access, so Put # raises 75. The read-only file is
// opened in a child process whose permissions count (as nobody under
// root), which reports the first step that went wrong.
TEST_F(FileNumberTest, DirectoriesAndReadOnlyFallback) {
  std::filesystem::create_directory(In("d"));
  for (int16_t mode : {kInput, kOutput, kRandom, kAppend, kBinary})
    EXPECT_EQ(Open(In("d"), mode, 1), Raised(75, In("d"))) << mode;
  WriteFile("ro", "data");
  namespace fs = std::filesystem;
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(In("ro"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  enum Step { kFine, kStillWritable, kNotOpened, kNotBinary, kPutNotRefused };
  const int step = RunUnprivileged([&] {
    if (::access(In("ro").c_str(), W_OK) == 0) return kStillWritable;
    if (Open(In("ro"), kBinary, 1) != Raised(0)) return kNotOpened;
    if (ZbiBuiltIn_FileAttr(1, 1) != kBinary) return kNotBinary;
    int16_t value = 1;
    struct {
      RecordItemList header{1, 1};
      RecordItem item;
    } list{{1, 1}, {kTypeInteger, &value, 2}};
    if (RaisedWithText([&] { ZbiBuiltIn_Put(1, 1, 1, &list.header); }) != Raised(75))
      return kPutNotRefused;
    return kFine;
  });
  if (step == kNoUnprivilegedUser) GTEST_SKIP() << "run as root, and there is no user nobody";
  if (step == kStillWritable) GTEST_SKIP() << "the file stays writable";
  EXPECT_EQ(step, kFine) << "2 not opened, 3 not Binary, 4 Put # not refused";
}

}  // namespace
