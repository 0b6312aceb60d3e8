/*
 * Wraps the POSIX calls for opening, writing, locking, identifying and listing files, and for
 * reading or changing their attributes and resolving paths. Results leave through pointer
 * parameters, which a failure leaves untouched except for a listing that breaks off partway.
 * Failure must be called directly after the failing call, before anything else can change errno.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

namespace {

// The fallback to EIO keeps a failure from returning 0, which callers take as success.
int Failure() { return errno != 0 ? errno : EIO; }

std::string BaseName(const std::string& path) {
  // Trailing slashes go first, so "/a/.b/" gives ".b" rather than an empty name.
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

int FileOpen(const std::string& path, const FileOpenFlags& flags, int* descriptor) {
  int oflags = O_CLOEXEC;
  if (flags.read && flags.write) oflags |= O_RDWR;
  else if (flags.write) oflags |= O_WRONLY;
  else oflags |= O_RDONLY;
  if (flags.create) oflags |= O_CREAT;
  if (flags.truncate) oflags |= O_TRUNC;
  if (flags.append) oflags |= O_APPEND;
  int fd = open(path.c_str(), oflags, 0666);
  if (fd < 0) return Failure();
  *descriptor = fd;
  return 0;
}

bool FileWriteAll(int descriptor, const void* bytes, size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t written = write(descriptor, at, size);
    // An interrupted write has transferred nothing, so it is repeated from the same position.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

int FileLockRange(int descriptor, int64_t start, int64_t length, bool lock) {
  struct flock region {};
  int accessMode = fcntl(descriptor, F_GETFL);
  if (accessMode < 0) return Failure();
  accessMode &= O_ACCMODE;
  // A write lock needs a descriptor open for writing, so a read-only one gets a shared read lock
  // instead.
  region.l_type = !lock ? F_UNLCK : accessMode == O_RDONLY ? F_RDLCK : F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = start;
  // A length of 0 covers everything from start to the end of the file, however far it grows.
  region.l_len = length;
  region.l_pid = 0;  // open-file-description locks require 0
  if (fcntl(descriptor, F_OFD_SETLK, &region) != 0) return Failure();
  return 0;
}

int FileIdentityOf(const std::string& path, FileIdentity* identity) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return Failure();
  *identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  return 0;
}

int FileIdentityOfDescriptor(int descriptor, FileIdentity* identity) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return Failure();
  *identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  return 0;
}

int ListDirectory(const std::string& directory, std::vector<std::string>* names) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  if (!dir) return Failure();
  names->clear();
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // cleared again after each entry because storing the name may change it.
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    names->emplace_back(entry->d_name);
    errno = 0;
  }
  if (errno != 0) return errno;
  std::sort(names->begin(), names->end());
  return 0;
}

int FileAttributesOf(const std::string& path, int* attributes) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return Failure();
  int result = 0;
  if (!(status.st_mode & S_IWUSR)) result |= kAttributeReadOnly;
  std::string name = BaseName(path);
  // The size test excludes ".", and ".." is excluded by name, so neither directory entry counts as
  // hidden.
  if (name.size() > 1 && name[0] == '.' && name != "..") result |= kAttributeHidden;
  if (S_ISDIR(status.st_mode)) result |= kAttributeDirectory;
  *attributes = result;
  return 0;
}

int SetFileReadOnly(const std::string& path, bool readOnly) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return Failure();
  mode_t mode = status.st_mode & 07777;
  // Mode 0664 becomes 0444 when made read-only; making that writable gives 0644, so the group's
  // write bit does not return.
  mode = readOnly ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
  if (chmod(path.c_str(), mode) != 0) return Failure();
  return 0;
}

int CurrentDirectory(std::string* directory) {
  // With a null buffer getcwd allocates one of the needed size, which the pointer releases with
  // free.
  std::unique_ptr<char, void (*)(void*)> text(getcwd(nullptr, 0), free);
  if (!text) return Failure();
  *directory = text.get();
  return 0;
}

int AbsolutePath(const std::string& path, std::string* absolute) {
  std::string joined;
  if (path.empty() || path[0] != '/') {
    int error = CurrentDirectory(&joined);
    if (error != 0) return error;
    joined += '/';
  }
  joined += path;
  std::vector<std::string> parts;
  size_t start = 0;
  // With the current directory "/home/u", the path "../x/./y" is joined as "/home/u/../x/./y":
  // ".." removes "u" and "." is skipped, giving "/home/x/y".
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string part = joined.substr(start, end - start);
    if (part == "..") {
      // At the root there is nothing to remove, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  absolute->clear();
  for (const std::string& part : parts) *absolute += "/" + part;
  // No parts remain for the root itself, which still needs its slash.
  if (absolute->empty()) *absolute = "/";
  return 0;
}
