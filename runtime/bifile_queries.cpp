// The queries and settings of an open file number: Eof, Loc, Lof, Seek,
// Width #, Lock # and Unlock #.

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "runtime/bifileerror.h"
#include "runtime/bifile_table.h"
#include "symbols/builtin_slots.h"

namespace {

constexpr int64_t kSequentialBlock = 128;
constexpr int64_t kToTheEndOfTheFile = 0;  // a lock's length: whatever size the file reaches

// A 64-bit figure handed to BASIC as a Long; beyond a Long raises 6.
int32_t AsLong(int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) {
    RaiseError(kValueAboveRange);
    return 0;
  }
  return static_cast<int32_t>(value);
}

// Random gives the record last reached: with records of 10 bytes, position 10 gives 1 and position
// 11 gives 2. Input counts its blocks from 1, so 128 gives 1 and 129 gives 2, while the other
// sequential modes count full blocks, so 127 gives 0 and 128 gives 1.
int64_t LocOf(FileEntry& entry) {
  const int64_t position = FilePosition(entry);
  switch (entry.mode) {
    case kFileModeRandom:
      return position == 0 ? 0 : (position - 1) / entry.recordLength + 1;
    case kFileModeBinary:
      return position;
    case kFileModeInput:
      return position == 0 ? 1 : (position - 1) / kSequentialBlock + 1;
    default:
      return position / kSequentialBlock;
  }
}

// The byte range of a Lock # or Unlock #: kind 0 the whole file, 1 one
// record (or byte), 2 a range. Bad ranges raise 63.
struct LockRange {
  int64_t start = 0;
  int64_t end = 0;
};

bool RangeOf(const FileEntry& entry, int32_t from, int32_t to, int16_t kind, LockRange* range) {
  if (kind == 1) {
    if (from < 1) return RaiseError(kBadRecordNumber), false;
    to = from;
  } else if (kind == 2) {
    if (from < 1 || to < from) return RaiseError(kBadRecordNumber), false;
  } else if (kind != 0) {
    return RaiseError(kBadRecordNumber), false;
  }
  // A sequential file is locked as a whole whatever the range says, but a bad range has been
  // refused before this point.
  if (!entry.IsRecordFile() || from < 1) {
    *range = {};
    return true;
  }
  // Records count from 1 and the end is exclusive: records 2 to 3 of 20 bytes become bytes 20 to
  // 60. The products are 64-bit, so large record numbers do not overflow.
  const int64_t size = entry.mode == kFileModeRandom ? entry.recordLength : 1;
  *range = {(int64_t{from} - 1) * size, int64_t{to} * size};
  return true;
}

int64_t LengthOf(const LockRange& range) {
  return range.start == 0 && range.end == 0 ? kToTheEndOfTheFile : range.end - range.start;
}

}  // namespace

int16_t ZbiBuiltIn_Eof(int16_t number) {
  FileEntry& entry = OpenFileEntry(number);
  // The stream's flag is set only once a read has met the end, so a record file standing exactly
  // at its end does not report it yet. Sequential files look one character ahead instead.
  if (entry.IsRecordFile()) return feof(entry.stream) ? -1 : 0;
  PrepareRead(entry);
  int c = getc(entry.stream);
  if (c == EOF) return -1;
  // Put back so that the next read still gets this character.
  ungetc(c, entry.stream);
  return 0;
}

int32_t ZbiBuiltIn_Loc(int16_t number) { return AsLong(LocOf(OpenFileEntry(number))); }

int32_t ZbiBuiltIn_Lof(int16_t number) {
  FileEntry& entry = OpenFileEntry(number);
  struct stat status {};
  // Bytes still in the stream's buffer are not in the size fstat reports, so they are written out
  // first.
  if (fflush(entry.stream) != 0 || fstat(entry.descriptor, &status) != 0) {
    MapErrnoToError(errno, entry.path);
    return 0;
  }
  return AsLong(status.st_size);
}

int32_t ZbiBuiltIn_Seek(int16_t number, int32_t position) {
  FileEntry& entry = OpenFileEntry(number);
  // Zero asks for the position and moves nothing. With records of 10 bytes, byte 10 gives Loc 1
  // and therefore Seek 2; a sequential file at byte 5 gives 6.
  if (position == 0) {
    if (entry.IsRecordFile()) return AsLong(LocOf(entry) + 1);
    return AsLong(FilePosition(entry) + 1);
  }
  if (position < 0) {
    RaiseError(kBadRecordNumber);
    return 0;
  }
  const int64_t size = entry.mode == kFileModeRandom ? entry.recordLength : 1;
  SetFilePosition(entry, (int64_t{position} - 1) * size);
  return 0;
}

void ZbiBuiltIn_SeekStmt(int16_t number, int32_t position) {
  // Turns 0 into a negative position, which Seek refuses with the bad record number error.
  ZbiBuiltIn_Seek(number, position == 0 ? -1 : position);
}

void ZbiBuiltIn_Width(int16_t number, int32_t width) {
  FileEntry& entry = OpenFileEntry(number);
  if (width < 0 || width > 255) return RaiseError(kInvalidArgument);
  entry.width = width;
}

void ZbiBuiltIn_Lock(int16_t number, int32_t from, int32_t to, int16_t kind) {
  FileEntry& entry = OpenFileEntry(number);
  LockRange range;
  if (!RangeOf(entry, from, to, kind, &range)) return;
  // An entry holds one lock at a time, and -1 means none; a second lock is refused even where the
  // ranges do not overlap.
  if (entry.lockStart != -1) return RaisePathError(kPermissionDenied, entry.path);
  fflush(entry.stream);
  if (int error = FileLockRange(entry.descriptor, range.start, LengthOf(range), true); error != 0)
    return MapErrnoToError(error, entry.path);
  entry.lockStart = range.start;
  entry.lockEnd = range.end;
}

void ZbiBuiltIn_Unlock(int16_t number, int32_t from, int32_t to, int16_t kind) {
  FileEntry& entry = OpenFileEntry(number);
  LockRange range;
  if (!RangeOf(entry, from, to, kind, &range)) return;
  // The range must equal the locked one, so part of a lock cannot be released. Without a lock the
  // start is -1, which no range has.
  if (entry.lockStart != range.start || entry.lockEnd != range.end)
    return RaisePathError(kPermissionDenied, entry.path);
  // Buffered output is written while the lock still covers it.
  fflush(entry.stream);
  if (int error = FileLockRange(entry.descriptor, range.start, LengthOf(range), false); error != 0)
    return MapErrnoToError(error, entry.path);
  entry.lockStart = entry.lockEnd = -1;
}
