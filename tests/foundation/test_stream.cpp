/*
 * Runs the file stream against real files to check seeking, whole-count transfers, results on a
 * closed stream and ownership of wrapped files. Each test gets its own temporary directory and a
 * path inside it that does not exist until the stream creates it. CreateDigits writes ten bytes in
 * which each digit equals its offset, so reading one byte reveals the position.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/zustream.h"

namespace fs = std::filesystem;

namespace {

class FileStreamTest : public testing::Test {
protected:
  FileStreamTest() {
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
    std::string pattern = (fs::temp_directory_path() / "zustream-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = (dir_ / "data.bin").string();
  }
  // Runs after the streams local to the test body are destroyed, so their files are closed before
  // the directory goes.
  ~FileStreamTest() override { fs::remove_all(dir_); }

  // A stream over a new file holding "0123456789".
  void CreateDigits(ZuFileStream& stream) {
    // A failed ASSERT here returns from this helper only; the calling test carries on.
    ASSERT_EQ(stream.Create(), 0);
    ASSERT_EQ(stream.Write("0123456789", 10), 0);
  }

  fs::path dir_;
  std::string path_;
};

struct SeekCase {
  int32_t start;   // position before the seek
  int32_t offset;
  int32_t origin;
  int32_t expected;
};

class StreamSeekTest : public FileStreamTest, public testing::WithParamInterface<SeekCase> {};

// Origin 0 counts from the start, 1 from the end, anything else from here.
TEST_P(StreamSeekTest, OriginsCountFromStartEndOrHere) {
  const SeekCase& c = GetParam();
  ZuFileStream stream{ZuPathName(path_.c_str())};
  CreateDigits(stream);
  ASSERT_EQ(stream.Seek(c.start, 0), 0);
  ASSERT_EQ(stream.Seek(c.offset, c.origin), 0);
  EXPECT_EQ(stream.Tell(), c.expected);
  char digit = 0;
  // Position 10 is the end of the file, a valid target with no digit to read.
  if (c.expected < 10) {
    ASSERT_EQ(stream.Read(&digit, 1), 0);
    EXPECT_EQ(digit, '0' + c.expected);
  }
}

// From the end, -4 gives 10 - 4 = 6; from here, 2 + 3 = 5. Origin -7 shows that an unlisted value
// also counts from here: 4 + 1 = 5.
INSTANTIATE_TEST_SUITE_P(Origins, StreamSeekTest,
                         testing::Values(SeekCase{7, 3, 0, 3}, SeekCase{2, -4, 1, 6},
                                         SeekCase{2, 0, 1, 10}, SeekCase{2, 3, 2, 5},
                                         SeekCase{6, -1, 2, 5}, SeekCase{4, 1, -7, 5}));

TEST_F(FileStreamTest, ReadAndWriteSucceedOnlyForTheWholeCount) {
  ZuFileStream stream{ZuPathName(path_.c_str())};
  CreateDigits(stream);
  EXPECT_EQ(stream.Size(), 10);
  EXPECT_EQ(stream.Seek(8, 0), 0);
  char buffer[4] = {};
  EXPECT_EQ(stream.Read(buffer, 4), -1);  // only two were left
  // The seek is needed because the failed read may have moved the position.
  EXPECT_EQ(stream.Seek(0, 0), 0);
  EXPECT_EQ(stream.Read(buffer, 4), 0);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(stream.Size(), 10);
  EXPECT_EQ(stream.Tell(), 4);  // Size puts the position back
  EXPECT_EQ(stream.Read(buffer, -1), -1);
}

TEST_F(FileStreamTest, ClosedStreamFailsAllButTheHarmlessOperations) {
  ZuFileStream stream{ZuPathName(path_.c_str())};
  char byte = 0;
  EXPECT_TRUE(stream.IsClosed());
  EXPECT_EQ(stream.Read(&byte, 1), -1);
  EXPECT_EQ(stream.Write(&byte, 1), -1);
  // A count of zero succeeds without an open file, whereas a count of one fails.
  EXPECT_EQ(stream.Read(&byte, 0), 0);
  EXPECT_EQ(stream.Write(&byte, 0), 0);
  EXPECT_EQ(stream.Seek(0, 0), -1);
  EXPECT_EQ(stream.Tell(), 0);
  EXPECT_EQ(stream.Size(), -1);
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_EQ(ZuStreamClose(&stream), 0);
  EXPECT_STREQ(stream.Path(), path_.c_str());
  EXPECT_EQ(stream.OpenRead(), -1);  // no file yet
}

TEST_F(FileStreamTest, CreateOpenReadAndRemove) {
  ZuFileStream stream{ZuPathName(path_.c_str())};
  CreateDigits(stream);
  ASSERT_EQ(stream.OpenRead(), 0);  // reopens, flushing what was written
  char buffer[10];
  // All ten digits come back, so reopening also starts again at offset 0.
  EXPECT_EQ(stream.Read(buffer, 10), 0);
  EXPECT_EQ(stream.Write("x", 1), -1);  // opened for reading only
  EXPECT_EQ(stream.Remove(), 0);
  EXPECT_TRUE(stream.IsClosed());
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(FileStreamTest, WrapsAnOpenFileWithoutAPath) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  // The stream comes from the heap and takes over the file, so deleting it at the end closes both.
  ZuFileStream* stream = ZuFileStream::FromFile(file);
  EXPECT_STREQ(stream->Path(), "");
  EXPECT_EQ(stream->Write("abc", 3), 0);
  EXPECT_EQ(stream->Size(), 3);

  ZuFileStream named{ZuPathName(path_.c_str())};
  CreateDigits(named);
  named.Attach(tmpfile());  // the created file is closed and forgotten
  EXPECT_STREQ(named.Path(), "");
  // Size 0 comes from the new empty file; the earlier one held ten bytes.
  EXPECT_EQ(named.Size(), 0);
  delete stream;  // closes the file
}

}  // namespace
