#include "platform/profile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include <sys/stat.h>

#include "platform/profile_section.h"

namespace {

// What tells one state of the profile file from another: its path, and its
// identity, size and modification time when it exists.
struct FileStamp {
  std::string path;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long seconds = 0;
  long nanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  stamp.path = path;
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return stamp;
  stamp.exists = true;
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.size = status.st_size;
  stamp.seconds = status.st_mtim.tv_sec;
  stamp.nanoseconds = status.st_mtim.tv_nsec;
  return stamp;
}

std::mutex intlMutex;
// Never destroyed, so that code running at exit can still read it; replaced
// (under the lock) when the file changes.
const ProfileSection* intlSection = nullptr;
FileStamp intlStamp;

// The caller holds intlMutex. The section is read again whenever the file
// is not the one read last, so a changed profile is seen.
const std::string* FindIntl(const char* key) {
  FileStamp stamp = StampOf(PlatformWindowsDirectory() + "/win.ini");
  if (!intlSection || !(stamp == intlStamp)) {
    delete intlSection;
    intlSection = new ProfileSection(ProfileSection::Read(stamp.path, "intl"));
    intlStamp = std::move(stamp);
  }
  return key ? intlSection->Find(key) : nullptr;
}

}  // namespace

std::string PlatformWindowsDirectory() {
  const char* directory = std::getenv("WINDIR");
  return directory && *directory ? directory : "/etc/tq5rvn";
}

std::string IntlProfileString(const char* key, const char* defaultValue) {
  std::lock_guard lock(intlMutex);
  const std::string* value = FindIntl(key);
  if (value) return *value;
  return defaultValue ? defaultValue : "";
}

int IntlProfileInt(const char* key, int defaultValue) {
  std::lock_guard lock(intlMutex);
  const std::string* value = FindIntl(key);
  if (!value || value->empty()) return defaultValue;
  long number = std::strtol(value->c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

void IntlProfileReload() {
  std::lock_guard lock(intlMutex);
  delete intlSection;
  intlSection = nullptr;
}
