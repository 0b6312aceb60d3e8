// The built-ins that read or change what the file system records about a
// name: FileLen, FileDateTime, GetAttr, SetAttr and IsDir.

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "platform/file_system.h"
#include "runtime/bifile_table.h"
#include "runtime/bifileerror.h"
#include "runtime/bifilepath.h"
#include "symbols/builtin_slots.h"
#include "values/bidatetime.h"
#include "values/biscopedstring.h"

namespace {

// The status of a named file; a missing directory raises 76, any other
// failure the mapped error.
bool StatusOf(BiString pathArgument, std::string* path, struct stat* status) {
  // Both CheckPathExists and stat see the path as LocalFilePath gives it, and the caller gets it
  // through the pointer whether or not the lookup works.
  ScopedString pathText(pathArgument);
  *path = LocalFilePath(pathText.Text(), kBadFileName);
  // Comes before stat because stat reports ENOENT both for a missing file and for a missing
  // directory on the way to it; checking the directory first keeps the two errors apart.
  CheckPathExists(*path, true, false);
  if (stat(path->c_str(), status) == 0) return true;
  MapErrnoToError(errno, *path);
  return false;
}

}  // namespace

int32_t ZbiBuiltIn_FileLen(BiString pathArgument) {
  std::string path;
  struct stat status {};
  if (!StatusOf(pathArgument, &path, &status)) return 0;
  // The length is given as a signed 32-bit number: 2147483647 bytes still fit, and one byte more
  // raises the error instead of wrapping to a negative length.
  if (status.st_size > INT32_MAX) {
    RaiseError(kValueAboveRange);
    return 0;
  }
  return static_cast<int32_t>(status.st_size);
}

VARIANT* ZbiBuiltIn_FileDateTime(VARIANT* result, BiString pathArgument) {
  // Done before anything can fail, so that the early returns hand back an empty VARIANT rather
  // than whatever the caller's storage held.
  VariantInit(result);
  std::string path;
  struct stat status {};
  if (!StatusOf(pathArgument, &path, &status)) return result;
  std::tm local{};
  double serial = 0;
  // The order matters: localtime_r gives null when the year does not fit, and LocalTimeToSerial
  // must see only a filled-in time. The date is the last modification in local time.
  if (!localtime_r(&status.st_mtime, &local) || !LocalTimeToSerial(local, &serial)) {
    RaiseError(kInvalidArgument);
    return result;
  }
  result->vt = VT_DATE;
  result->date = serial;
  return result;
}

int16_t ZbiBuiltIn_GetAttr(BiString pathArgument) {
  ScopedString pathText(pathArgument);
  const std::string path = LocalFilePath(pathText.Text(), kBadFileName);
  if (path.empty()) {
    RaisePathError(kFileNotFound, path);
    return 0;
  }
  CheckPathExists(path, true, false);
  int attributes = 0;
  // The error number comes back as the result here, so it is mapped directly and errno is not
  // consulted.
  if (int error = FileAttributesOf(path, &attributes); error != 0) {
    MapErrnoToError(error, path);
    return 0;
  }
  // Keeps the low six bits, so the result lies between 0 and 63 and fits the 16-bit return value.
  return static_cast<int16_t>(attributes & 0x3F);
}

// Only read-only can change: the other attributes are the name's (hidden)
// or the kind of file (directory).
void ZbiBuiltIn_SetAttr(BiString pathArgument, int16_t attributes) {
  ScopedString pathText(pathArgument);
  // What passes is 0 to 7 and 32 to 39, that is, the bits 1, 2, 4 and 32 in any mix. 33 is
  // accepted, while 16 (directory) and 40 (32 + 8) raise the error before the path is looked at.
  if (attributes < 0 || (attributes >= 8 && attributes <= 31) || attributes >= 40)
    return RaiseError(kInvalidArgument);
  const std::string path = LocalFilePath(pathText.Text(), kBadFileName);
  if (path.empty()) return RaisePathError(kFileNotFound, path);
  CheckPathExists(path, true, false);
  if (int error = SetFileReadOnly(path, attributes & kAttributeReadOnly); error != 0)
    MapErrnoToError(error, path);
}

int16_t ZbiBuiltIn_IsDir(BiString pathArgument) {
  ScopedString pathText(pathArgument);
  const std::string path = LocalFilePath(pathText.Text(), kBadFileName);
  CheckPathExists(path, true, false);
  struct stat status {};
  // Unlike StatusOf, this gives one and the same path error for every failure, whatever errno
  // says.
  if (stat(path.c_str(), &status) != 0) {
    RaisePathError(kPathFileAccessError, path);
    return 0;
  }
  // -1 is BASIC's True, with all bits set, so that Not turns it into 0.
  return S_ISDIR(status.st_mode) ? -1 : 0;
}
