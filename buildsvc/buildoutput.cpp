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
  if (!temporary->empty()) unlinkat(directory_, temporary->c_str(), 0);
  temporary->clear();
}

int BuildOutput::WriteLibrary(const std::vector<uint8_t>& image, std::string* message) {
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
  if (libraryTemporary_.empty() ||
      fstatat(directory_, objectTemporary_.c_str(), &object, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(object.st_mode))
    return PatchFailure(kMsgLibraryNotBuilt, "the object file or the library was not made", message);
  if (renameat(directory_, libraryTemporary_.c_str(), directory_, libraryName.c_str()) != 0)
    return PatchFailure(kMsgLibraryProtected, libraryName + ": " + std::strerror(errno), message);
  libraryTemporary_.clear();
  if (renameat(directory_, objectTemporary_.c_str(), directory_, objectName.c_str()) != 0)
    return PatchFailure(kMsgLibraryProtected, objectName + ": " + std::strerror(errno), message);
  objectTemporary_.clear();
  return 0;
}
