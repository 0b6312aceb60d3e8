/*
 * Puts a build's object file and library into the target directory as a pair. The object file is
 * expected under the name from ObjectTemporary, WriteLibrary writes the library, and Commit
 * renames both. A temporary name that is not empty stands for a file that may still have to be
 * deleted; it is cleared after its rename, so the destructor removes just what is left over.
 */
#include "buildsvc/buildoutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "buildsvc/placeholderpatch.h"
#include "foundation/bimessagenumbers.h"
#include "platform/file_replace.h"

BuildOutput::BuildOutput(int directory, const std::string& library)
    : directory_(directory), library_(library), objectTemporary_(TemporaryNameFor(library + ".bof")) {}

BuildOutput::~BuildOutput() {
  Remove(&objectTemporary_);
  Remove(&libraryTemporary_);
}

void BuildOutput::Remove(std::string* temporary) {
  // The result is not looked at, since the file may not have been made at all.
  if (!temporary->empty()) unlinkat(directory_, temporary->c_str(), 0);
  temporary->clear();
}

bool BuildOutput::ReadObjectFileInPlace(std::string* bytes) const {
  bytes->clear();
  const int file = openat(directory_, (library_ + ".bof").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // A missing object file is a success with empty bytes; another error, such as a symbolic link
  // met by O_NOFOLLOW, is a failure.
  if (file < 0) return errno == ENOENT;
  char buffer[65536];
  ssize_t got;
  while ((got = read(file, buffer, sizeof buffer)) != 0) {
    // A read interrupted by a signal is tried again. After another error got stays negative, so
    // the result is false, with the bytes read so far left in the string.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    bytes->append(buffer, static_cast<size_t>(got));
  }
  close(file);
  return got == 0;
}

int BuildOutput::WriteLibrary(const std::vector<uint8_t>& image, std::string* message) {
  // Drops the file of an earlier call before its name is replaced, or nothing would delete it.
  Remove(&libraryTemporary_);
  std::string why;
  if (!WriteTemporaryFileIn(directory_, "lib" + library_ + ".so", image.data(), image.size(), 0755,
                            &libraryTemporary_, &why))
    return PatchFailure(kMsgLibraryNotBuilt, why, message);
  return 0;
}

int BuildOutput::Commit(std::string* message) {
  const std::string libraryName = "lib" + library_ + ".so";
  const std::string objectName = library_ + ".bof";
  struct stat object;
  // Both files are checked before the first rename, so a refusal here changes nothing in place. A
  // symbolic link fails the regular-file test.
  if (libraryTemporary_.empty() ||
      fstatat(directory_, objectTemporary_.c_str(), &object, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(object.st_mode))
    return PatchFailure(kMsgLibraryNotBuilt, "the object file or the library was not made", message);
  // The earlier library keeps a second name until the object file is in
  // place, so that it can come back if the object file cannot.
  std::string earlier;
  struct stat status;
  if (fstatat(directory_, libraryName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    earlier = TemporaryNameFor(libraryName);
    // A hard link and not a rename, so the library's own name exists the whole time.
    if (linkat(directory_, libraryName.c_str(), directory_, earlier.c_str(), 0) != 0)
      return PatchFailure(kMsgLibraryProtected, libraryName + ": " + std::strerror(errno), message);
  }
  if (renameat(directory_, libraryTemporary_.c_str(), directory_, libraryName.c_str()) != 0) {
    const std::string why = libraryName + ": " + std::strerror(errno);
    Remove(&earlier);
    return PatchFailure(kMsgLibraryProtected, why, message);
  }
  libraryTemporary_.clear();
  if (renameat(directory_, objectTemporary_.c_str(), directory_, objectName.c_str()) != 0) {
    std::string why = objectName + ": " + std::strerror(errno);
    // Undoes the first rename: without an earlier library the new one is deleted, otherwise the
    // second name is renamed back over it.
    const bool restored = earlier.empty() ? unlinkat(directory_, libraryName.c_str(), 0) == 0
                                          : renameat(directory_, earlier.c_str(), directory_, libraryName.c_str()) == 0;
    if (restored) {
      // The rename used up the second name, so Remove has nothing left to delete.
      earlier.clear();
      why += "; the earlier library and object file stay in place";
    } else {
      why += "; the new library is in place without its object file, and the earlier one could not come back: " +
             std::string(std::strerror(errno));
    }
    Remove(&earlier);
    return PatchFailure(kMsgLibraryProtected, why, message);
  }
  objectTemporary_.clear();
  Remove(&earlier);
  return 0;
}
