// The built-ins on directories and the drive: ChDir, ChDrive, CurDir$,
// MkDir and RmDir. There is one drive, C:, whose root is "/".

#include "runtime/bidirectory_builtins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "platform/file_system.h"
#include "runtime/bifile_table.h"
#include "runtime/bifileerror.h"
#include "symbols/builtin_slots.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"

namespace {

// The directory current when the run began, kept open from the run's first
// ChDir until the reset; -1 when the run changed none.
int g_runDirectory = -1;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A drive argument: empty is the current drive; a first character that is
// no letter raises 5, a drive other than C: raises 68. False when raised.
bool CheckDriveArgument(std::string_view drive) {
  if (drive.empty()) return true;
  if (!IsLetter(drive[0])) return RaiseError(kInvalidArgument), false;
  if (drive[0] != 'C' && drive[0] != 'c') return RaiseError(kDeviceUnavailable), false;
  return true;
}

// A directory path of ChDir, MkDir and RmDir; an empty path raises 76.
std::string DirectoryPath(BiString pathArgument, int32_t tooLongError) {
  ScopedString pathText(pathArgument);
  std::string path = LocalFilePath(pathText.Text(), tooLongError);
  if (path.empty()) RaisePathError(kPathNotFound, pathText.Text());
  return path;
}

}  // namespace

void RestoreRunDirectory() {
  if (g_runDirectory < 0) return;
  if (fchdir(g_runDirectory) != 0) {
    // The directory may be gone; the process keeps the one it is in.
  }
  close(g_runDirectory);
  g_runDirectory = -1;
}

void ZbiBuiltIn_ChDir(BiString pathArgument) {
  std::string path = DirectoryPath(pathArgument, kPathNotFound);
  if (path == "../") path = "..";
  if (g_runDirectory < 0) g_runDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (chdir(path.c_str()) != 0) RaisePathError(kPathNotFound, path);
}

void ZbiBuiltIn_ChDrive(BiString driveArgument) {
  ScopedString drive(driveArgument);
  CheckDriveArgument(drive.Text());
}

BiString ZbiBuiltIn_CurDir_(BiString driveArgument) {
  ScopedString drive(driveArgument);
  if (!CheckDriveArgument(drive.Text())) return TemporaryStringOf("");
  std::string directory;
  if (CurrentDirectory(&directory) != 0) RaiseError(kDeviceUnavailable);
  return TemporaryStringOf(directory);
}

void ZbiBuiltIn_MkDir(BiString pathArgument) {
  const std::string path = DirectoryPath(pathArgument, kBadFileName);
  if (mkdir(path.c_str(), 0777) == 0) return;
  RaisePathError(errno == EACCES || errno == EEXIST ? kPathFileAccessError : kPathNotFound, path);
}

// A directory that is not empty, in use or protected raises 75 without a
// text; any other failure 76.
void ZbiBuiltIn_RmDir(BiString pathArgument) {
  const std::string path = DirectoryPath(pathArgument, kBadFileName);
  if (rmdir(path.c_str()) == 0) return;
  switch (errno) {
    case EACCES:
    case EPERM:
    case EBUSY:
    case ENOTEMPTY:
    case EEXIST:
      return RaiseError(kPathFileAccessError);
    default:
      return RaisePathError(kPathNotFound, path);
  }
}
