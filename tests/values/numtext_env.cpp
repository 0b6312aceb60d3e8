/*
 * Puts the process into a known state before a test and takes it down afterwards. Engine errors
 * are redirected to ThrowRunTimeError, whose exception RaisedError turns back into a number.
 * Profile entries travel through a win.ini in a temporary directory named by WINDIR, and the
 * strict flag reaches the engine through StrictQuery. All of this state belongs to the process, so
 * two such tests cannot run at once in one process.
 */
#include "numtext_env.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "values/biclock.h"
#include "values/bilocale.h"

namespace {

constexpr int64_t kFixedInstant = 1623738645LL * 1000000 + 250000;  // 06:30:45.250 UTC

int64_t FixedClock() {
  return kFixedInstant;
}

bool strictCompatibility = false;

bool StrictQuery() {
  return strictCompatibility;
}

int32_t ThrowRunTimeError(int32_t number) {
  throw ZuRunTimeErrorThrow{number};
}

}  // namespace

void NumTextTest::SetUp() {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  ASSERT_TRUE(CodePageSelect("C.UTF-8"));
  ResetClock();
  SetStrict(false);
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, StrictQuery, nullptr, nullptr);
  ZuEngineServices services = ZuGetEngineServices();
  services.throwRunTimeError = ThrowRunTimeError;
  previousServices_ = ZuSetEngineServices(services);
  previousMode_ = SetEngineMode(EngineModeRun);
  char pattern[] = "/tmp/numtext-XXXXXX";
  // mkdtemp writes the chosen name into the array, so the pattern cannot be a literal. UseProfile
  // below needs directory_ filled.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  directory_ = pattern;
  setenv("WINDIR", directory_.c_str(), 1);
  UseProfile({});
}

void NumTextTest::TearDown() {
  // The file goes first because a directory that still has an entry cannot be removed.
  std::remove((directory_ + "/win.ini").c_str());
  std::remove(directory_.c_str());
  unsetenv("WINDIR");
  IntlProfileReload();
  IntlSettingsReload();
  ClockSetSource(nullptr);
  SetEngineMode(previousMode_);
  ZuSetEngineServices(previousServices_);
}

void NumTextTest::RewriteProfile(const IntlEntries& entries) {
  std::string path = directory_ + "/win.ini";
  if (entries.empty()) {
    std::remove(path.c_str());
    return;
  }
  {
    // The inner block closes the stream before the time is stamped; a later flush would overwrite
    // that time.
    std::ofstream file(path);
    file << "[intl]\n";
    for (const auto& [key, value] : entries) file << key << "=" << value << "\n";
  }
  // Each version of the file gets a time of its own, however fast the
  // rewrites come, so the profile reader sees the change.
  static time_t version = 1000000000;
  const timespec modified[2] = {{++version, 0}, {version, 0}};
  utimensat(AT_FDCWD, path.c_str(), modified, 0);
}

void NumTextTest::UseProfile(const IntlEntries& entries) {
  RewriteProfile(entries);
  IntlSettingsReload();
}

void NumTextTest::ResetClock() {
  ClockSetSource(FixedClock);
}

void NumTextTest::SetStrict(bool strict) {
  strictCompatibility = strict;
}

int32_t RaisedError(const std::function<void()>& call) {
  try {
    call();
  } catch (const ZuRunTimeErrorThrow& error) {
    return error.number;
  }
  return 0;
}
