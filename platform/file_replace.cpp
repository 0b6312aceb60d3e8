/*
 * Writes files through a directory descriptor in two stages: a complete temporary file first, then
 * a rename over the final name. ReplaceFileIn runs both stages, while WriteTemporaryFileIn stops
 * after the first and leaves the rename to its caller. Reasons are built from errno, so each is
 * taken before any cleanup call can change it.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/file_system.h"

namespace {

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Opens a new file of the directory under a name no one can guess.
int CreateFresh(int directory, const std::string& name, mode_t mode, std::string* temporary) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    *temporary = TemporaryNameFor(name);
    // O_EXCL makes an existing name fail with EEXIST, which alone leads to another try with a new
    // name; other errors return at once.
    int file = openat(directory, temporary->c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (file >= 0 || errno != EEXIST) return file;
  }
  return -1;
}

}  // namespace

int OpenTargetDirectory(const std::string& path, std::string* why) {
  int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) *why = Reason(path.c_str());
  return directory;
}

std::string TemporaryNameFor(const std::string& name) {
  uint64_t random = 0;
  // If the kernel gives no full random value, process id, counter and time are mixed in; the
  // counter keeps names from successive calls apart.
  if (getrandom(&random, sizeof random, 0) != sizeof random) {
    static uint64_t counter = 0;
    random ^= uint64_t(getpid()) << 20 ^ ++counter ^ uint64_t(time(nullptr)) << 32;
  }
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016" PRIx64, random);
  return "." + name + suffix;
}

bool WriteTemporaryFileIn(int directory, const std::string& name, const void* bytes, size_t size,
                          mode_t mode, std::string* temporary, std::string* why) {
  int file = CreateFresh(directory, name, mode, temporary);
  if (file < 0) {
    *why = Reason("cannot create a file in the target directory");
    return false;
  }
  // The mode given to openat is reduced by the umask, so fchmod sets it exactly.
  bool written = FileWriteAll(file, bytes, size) && fchmod(file, mode) == 0;
  if (!written) *why = Reason("cannot write the file");
  // close can report a delayed write error, so it counts as a failure too, but an earlier reason
  // is not overwritten.
  if (close(file) != 0 && written) {
    written = false;
    *why = Reason("cannot write the file");
  }
  if (!written) unlinkat(directory, temporary->c_str(), 0);
  return written;
}

bool ReplaceFileIn(int directory, const std::string& name, const void* bytes, size_t size,
                   mode_t mode, std::string* why, bool* renameRefused) {
  if (renameRefused != nullptr) *renameRefused = false;
  std::string temporary;
  if (!WriteTemporaryFileIn(directory, name, bytes, size, mode, &temporary, why)) return false;
  if (renameat(directory, temporary.c_str(), directory, name.c_str()) == 0) return true;
  *why = Reason(name.c_str());
  if (renameRefused != nullptr) *renameRefused = true;
  unlinkat(directory, temporary.c_str(), 0);
  return false;
}
