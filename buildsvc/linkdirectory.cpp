/*
 * Keeps the files of one link in a directory of their own and removes them when the object is
 * destroyed. Make has to succeed before MakeTempLinkName is called, because the stored path is the
 * prefix of each new file. That path also tells the destructor whether there is anything to
 * remove.
 */
#include "buildsvc/linkdirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "adapter/korvinel.h"
#include "foundation/zualloc.h"
#include "platform/file_system.h"

namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

LinkDirectory::~LinkDirectory() {
  if (path_.empty()) return;
  if (DIR* entries = opendir(path_.c_str())) {
    // The entries go first, because rmdir removes only an empty directory.
    while (struct dirent* entry = readdir(entries)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
  }
  rmdir(path_.c_str());
}

bool LinkDirectory::Make(std::string* why) {
  // A fresh name of the adapter's temporary files, which the directory's
  // name extends.
  char* fresh = GetTempFile("RVNL");
  if (fresh == nullptr) {
    *why = "no temporary file";
    return false;
  }
  // Copied before the adapter's buffer is freed; mkdtemp then replaces the six X in place.
  std::string pattern = std::string(fresh) + "XXXXXX";
  unlink(fresh);
  ZuFree(fresh);
  if (mkdtemp(pattern.data()) == nullptr) {
    *why = Reason("cannot make a private directory " + pattern);
    return false;
  }
  path_ = pattern;
  return true;
}

std::string LinkDirectory::MakeTempLinkName(FileKind kind, const void* bytes, size_t size, std::string* why) {
  const bool exports = kind == FileKind::kExportList;
  std::string suffix = exports ? ".def" : ".o";
  std::string name = path_ + (exports ? "/RVNXXXXXX" : "/SPTRXXXXXX") + suffix;
  // The suffix length tells the call where the X end: 2 for ".o", 4 for ".def".
  int file = mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (file < 0) {
    *why = Reason("cannot create a file in " + path_);
    return {};
  }
  bool written = FileWriteAll(file, bytes, size);
  // A write error may surface only at close, so its result counts too.
  if (close(file) != 0) written = false;
  if (!written) {
    *why = Reason("cannot write " + name);
    return {};
  }
  return name;
}
