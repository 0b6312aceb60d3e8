/*
 * Checks how paths are taken apart, looked up and reported. SlashPath, WithoutDrive and
 * DirectoryPart work on the text alone; CheckPathExists goes to the disk, and its expected errors
 * show the same slash and drive rules at work. The last test covers the step from a system errno
 * to a runtime error number. In the tables an empty RaisedError means that nothing was raised.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "file_fixture.h"
#include "runtime/bifileerror.h"
#include "runtime/bifilepath.h"

namespace {

using FilePathTest = FileTest;

TEST_F(FilePathTest, SlashesDrivesAndDirectoryParts) {
  EXPECT_EQ(SlashPath("a\\b/c\\"), "a/b/c/");
  // The string_view carries its length, so the NUL reaches SlashPath, which refuses it.
  EXPECT_EQ(RaisedWithText([] { SlashPath(std::string_view("a\0b", 3)); }).number, 64);
  EXPECT_EQ(WithoutDrive("C:/x"), "/x");
  EXPECT_EQ(WithoutDrive("c:x"), "x");
  EXPECT_EQ(WithoutDrive("/x"), "/x");
  struct Case {
    const char* path;
    // The last part is cut off with its slash, but a root keeps its slash ("/c.txt" gives "/") and
    // a drive its colon. A final ".." or "." is itself a directory and stays.
    const char* directory;
  } cases[] = {
      {"a/b/c.txt", "a/b"}, {"/c.txt", "/"},      {"C:/c.txt", "C:/"}, {"C:c.txt", "C:"},
      {"a/b/..", "a/b/.."}, {"a/b/", "a/b"},      {"c.txt", ""},       {"..", ".."},
      {".", "."},           {"a:b/c", "a:b"},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
}

// CheckPathExists raises only for what cannot be reached, with the text it
// checked (or the whole path when reporting as not found).
TEST_F(FilePathTest, CheckPathExistsRaisesTheMappedErrors) {
  std::filesystem::create_directory(In("sub"));
  struct Case {
    std::string path;
    // The second flag changes the answer for the unknown drive D from 68 with the directory to 53
    // with the whole path. A missing directory on a known drive stays 76 either way.
    bool directoryPart, reportAsNotFound;
    RaisedError expected;
  } cases[] = {
      {In("sub/x.txt"), true, false, {}},
      {In("sub\\x.txt"), true, true, {}},
      {In("sub"), false, false, {}},
      {In("sub/../sub/.."), true, false, {}},
      {"C:" + In("sub/x.txt"), true, false, {}},
      {"x.txt", true, false, {}},
      {In("missing/x.txt"), true, false, {76, In("missing")}},
      {In("missing\\x.txt"), true, true, {76, In("missing")}},
      {In("missing"), false, false, {76, In("missing")}},
      {"C:" + In("missing/x"), true, false, {76, "C:" + In("missing")}},
      {"D:/x/y.txt", true, false, {68, "D:/x"}},
      {"D:/x/y.txt", true, true, {53, "D:/x/y.txt"}},
      {"D:/x/y.txt", false, false, {76, "D:/x/y.txt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedWithText([&] { CheckPathExists(c.path, c.directoryPart, c.reportAsNotFound); }),
              c.expected)
        << c.path << " " << c.directoryPart << c.reportAsNotFound;
  }
}

// Relative paths are looked up from the current directory, one level deep
// as well as deeper; a whole path without a '/' is a name, not looked up.
TEST_F(FilePathTest, CheckPathExistsLooksUpRelativeDirectories) {
  std::filesystem::create_directory(In("sub"));
  // Has to come before the table runs, because its relative rows are resolved against this
  // directory.
  std::filesystem::current_path(dir_);
  struct Case {
    std::string path;
    bool directoryPart;
    RaisedError expected;
  } cases[] = {
      {"sub/x.txt", true, {}},
      {"sub\\x.txt", true, {}},
      {"./x.txt", true, {}},
      {"../x.txt", true, {}},
      {"C:sub/x.txt", true, {}},
      {"nowhere/x.txt", true, {76, "nowhere"}},
      {"nowhere\\x.txt", true, {76, "nowhere"}},
      {"nowhere/s/x.txt", true, {76, "nowhere/s"}},
      {"sub/nowhere/x.txt", true, {76, "sub/nowhere"}},
      {"C:nowhere/x.txt", true, {76, "C:nowhere"}},
      {"nowhere", false, {}},
      {"nowhere/x.txt", false, {76, "nowhere/x.txt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedWithText([&] { CheckPathExists(c.path, c.directoryPart, false); }), c.expected)
        << c.path << " " << c.directoryPart;
  }
}

// Several causes share one number: EPERM, EACCES and EAGAIN all give 70, so the errno cannot be
// recovered from the result.
TEST_F(FilePathTest, ErrnoMapsBySymbolicName) {
  struct Case {
    int errnoValue;
    int32_t error;
  } cases[] = {
      {EPERM, 70},  {ENOENT, 53}, {EIO, 57},     {ENXIO, 68},  {ENODEV, 68},  {ENOEXEC, 321},
      {EBADF, 52},  {ENOMEM, 7},  {EACCES, 70},  {EAGAIN, 70}, {EEXIST, 58},  {ENOTDIR, 75},
      {EISDIR, 75}, {EROFS, 75},  {ENFILE, 67},  {EMFILE, 67}, {ENOSPC, 61},  {EDQUOT, 61},
      {EXDEV, 74},  {EINVAL, 17}, {ENAMETOOLONG, 53},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrnoToBasicError(c.errnoValue), c.error) << c.errnoValue;
  // MapErrnoToError raises the mapped number together with the given text.
  EXPECT_EQ(RaisedWithText([] { MapErrnoToError(ENOENT, "data.txt"); }),
            (RaisedError{53, "data.txt"}));
}

}  // namespace
