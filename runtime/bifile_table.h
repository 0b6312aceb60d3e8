#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/file_system.h"

// The process-wide table of open file numbers 1 to 255 and what each open
// file keeps. Offsets are 64-bit throughout; the values BASIC sees are
// checked against a Long where they are handed out.

inline constexpr int32_t kFileModeInput = 1;
inline constexpr int32_t kFileModeOutput = 2;
inline constexpr int32_t kFileModeRandom = 4;
inline constexpr int32_t kFileModeAppend = 8;
inline constexpr int32_t kFileModeBinary = 32;

inline constexpr int32_t kFileAccessRead = 1;
inline constexpr int32_t kFileAccessWrite = 2;
inline constexpr int32_t kFileAccessReadWrite = 3;

struct FileEntry {
  int32_t mode = 0;
  int32_t access = 0;        // 0 not given, 1 Read, 2 Write, 3 Read Write
  int32_t lock = 0;          // the Open's lock: 0 or 1 shared, 2 read, 3 write, 4 both
  int32_t recordLength = 0;  // a Random record; the buffer of a sequential file
  int32_t width = 0;         // Print # line width, 0 none
  int32_t column = 0;        // Print # column, 0-based
  std::string path;          // the absolute path
  FileIdentity identity;
  FILE* stream = nullptr;
  int descriptor = -1;
  bool update = false;       // opened to read and write, one stream for both
  bool writing = false;      // the last transfer wrote (a read must reposition first)
  int64_t lockStart = -1;
  int64_t lockEnd = -1;

  bool IsRecordFile() const { return mode == kFileModeRandom || mode == kFileModeBinary; }
};

// The entry of an open file number; raises 52 with the number's text when
// the number is outside 1 to 255 or not open.
FileEntry& OpenFileEntry(int32_t number);
// The entry when the number is open, else NULL.
FileEntry* FindFileEntry(int32_t number);

// Whether the file at the absolute path (same path, or the same device and
// inode) is open under a file number.
bool IsFileOpenByPath(const std::string& absolutePath);

// A BASIC path as this system names it: over 260 bytes raises tooLongError
// with the path; '\' reads as '/'; the drive C: is dropped and another
// drive raises 68.
std::string LocalFilePath(std::string_view path, int32_t tooLongError);

// The absolute path of a BASIC path: over 260 bytes raises tooLongError
// with the path; '\' reads as '/'; a drive other than C: raises 68; an
// empty path raises emptyError with the path.
std::string AbsoluteFilePath(std::string_view path, int32_t tooLongError, int32_t emptyError);

// Readies an update stream for reading or writing after the other (the C
// rule for update streams); other streams, pipes among them, never move.
void PrepareRead(FileEntry& entry);
void PrepareWrite(FileEntry& entry);

// The stream position; a failure raises 75.
int64_t FilePosition(FileEntry& entry);
// Moves the stream; a failure raises 75.
void SetFilePosition(FileEntry& entry, int64_t position);
// The bytes of a regular file after the stream position (INT64_MAX for
// other files, whose length is not known); a failure raises 75.
int64_t FileBytesLeft(FileEntry& entry);

// Closes every open file without raising (the run reset); false when a
// close lost data.
bool CloseAllFiles();

// Whether Reset ran since the last Dir$ asked; asking clears it.
bool TakeFileResetFlag();
