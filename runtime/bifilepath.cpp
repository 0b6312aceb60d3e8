/*
 * Turns paths as BASIC programs write them into ones the system can look up, and checks that they
 * lead somewhere. CheckPathExists runs the other routines in order: separators are unified, the
 * directory part is cut off if asked for, a drive other than C: is refused, and the rest goes to
 * access() without its drive. Errors carry the text from before the drive was removed.
 */
#include "runtime/bifilepath.h"

#include <unistd.h>

#include "foundation/bimessagenumbers.h"
#include "foundation/zupath.h"
#include "runtime/bifileerror.h"

std::string SlashPath(std::string_view path) {
  // Must precede the conversion below, which passes a C string: that would end at the NUL and name
  // a different file.
  if (path.find('\0') != std::string_view::npos) {
    RaisePathError(kBadFileName, path);
    return std::string();
  }
  return ZuPathName::Verbatim(std::string(path).c_str()).Text();
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string WithoutDrive(std::string_view path) {
  if (HasDrive(path) && (path[0] == 'C' || path[0] == 'c')) path.remove_prefix(2);
  return std::string(path);
}

std::string DirectoryPart(const std::string& path) {
  bool drive = HasDrive(path);
  size_t end = path.rfind('/');
  // "C:x.txt" has no '/', so its directory part is "C:", which is "" once the drive is gone and is
  // then not looked up.
  if (end == std::string::npos && drive) end = 1;  // the drive's ':'
  if (end == std::string::npos) return path == "." || path == ".." ? path : std::string();
  // Dots right after the separator stay with the directory, so "a/.." gives "a/..", whereas
  // "dir/x.txt" stops at "dir/" and becomes "dir" below.
  size_t stop = end + 1;
  while (stop < path.size() && path[stop] == '.') ++stop;
  std::string directory = path.substr(0, stop);
  // The slash of a root carries meaning: without it "/" would become empty, and "C:/" would become
  // "C:", the current directory.
  bool root = directory.size() == 1 || (drive && directory.size() == 3);
  if (directory.back() == '/' && !root) directory.pop_back();
  return directory;
}

void CheckPathExists(std::string_view path, bool directoryPart, bool reportAsNotFound) {
  std::string whole = SlashPath(path);
  std::string checked = directoryPart ? DirectoryPart(whole) : whole;
  if (HasDrive(checked) && checked[0] != 'C' && checked[0] != 'c') {
    if (!directoryPart) return RaisePathError(kPathNotFound, checked);
    if (reportAsNotFound) return RaisePathError(kFileNotFound, whole);
    return RaisePathError(kDeviceUnavailable, checked);
  }
  std::string local = WithoutDrive(checked);
  // A directory part is looked up even when it is one bare name ("dir" of
  // "dir/x.txt"): a missing directory is 76 at every depth.
  const bool lookedUp = directoryPart ? !local.empty() : local.find('/') != std::string::npos;
  if (!lookedUp || local == "../") return;
  if (access(local.c_str(), F_OK) != 0) RaisePathError(kPathNotFound, checked);
}
