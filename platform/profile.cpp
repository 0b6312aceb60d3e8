#include "platform/profile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/profile_section.h"

namespace {

std::mutex intlMutex;
// Never destroyed, so that code running at exit can still read it.
const ProfileSection* intlSection = nullptr;

// The caller holds intlMutex.
const std::string* FindIntl(const char* key) {
  if (!intlSection) {
    intlSection = new ProfileSection(
        ProfileSection::Read(PlatformWindowsDirectory() + "/win.ini", "intl"));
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
