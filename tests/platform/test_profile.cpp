/*
 * Checks how settings are read from the [intl] section of win.ini in the directory that WINDIR
 * names. The tests write a file, then ask for strings or numbers along with a default, which comes
 * back when the entry is missing. The last test covers the cache: the parsed file is kept until
 * its size or modification time changes.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/profile.h"
#include "tests/platform/profile_fixture.h"

namespace {

using IntlProfileTest = IntlProfileFixture;

TEST_F(IntlProfileTest, WindowsDirectoryIsWindirElseTheDefault) {
  EXPECT_EQ(PlatformWindowsDirectory(), directory_);
  unsetenv("WINDIR");
  EXPECT_EQ(PlatformWindowsDirectory(), "/etc/tq5rvn");
}

TEST_F(IntlProfileTest, ReadsTheIntlSectionOnly) {
  WriteWinIni(
      "sDecimal=;\r\n"  // before any section
      "[Windows]\r\n"
      "sDecimal=x\r\n"
      "; [intl]\r\n"
      "  [ INTL ]  \r\n"
      "; sTime=-\r\n"
      "  SDECIMAL  =  ,  \r\n"
      "sThousand=.\r\n"
      "sDecimal=!\r\n"  // the first entry counts
      "sList=;\r\n"     // a ';' inside a value is no comment
      "sLongDate=\"dddd, MMMM dd, yyyy\"\r\n"
      "sShortDate='dd.MM.yyyy'\r\n"
      "sTime=\r\n"
      "no equals sign here\r\n"
      "[Other]\r\n"
      "sTime=x\r\n");
  // Found through "  SDECIMAL  =  ,  ": the case of the key does not matter and blanks around key
  // and value are dropped. The entries before the section and under [Windows] are passed over.
  EXPECT_EQ(IntlProfileString("sDecimal", "."), ",");
  EXPECT_EQ(IntlProfileString("sthousand", ","), ".");
  EXPECT_EQ(IntlProfileString("sList", ","), ";");
  // A matching pair of quotes around the value is removed, double or single.
  EXPECT_EQ(IntlProfileString("sLongDate", ""), "dddd, MMMM dd, yyyy");
  EXPECT_EQ(IntlProfileString("sShortDate", ""), "dd.MM.yyyy");
  EXPECT_EQ(IntlProfileString("sTime", ":"), "");  // present, though empty
  EXPECT_EQ(IntlProfileString("iTime", "0"), "0");
}

TEST_F(IntlProfileTest, DefaultsWhenTheFileOrSectionIsMissing) {
  // No file has been written yet at this point.
  EXPECT_EQ(IntlProfileString("sDecimal", "."), ".");
  EXPECT_EQ(IntlProfileInt("iTime", 7), 7);
  WriteWinIni("[windows]\nsDecimal=,\n");
  EXPECT_EQ(IntlProfileString("sDecimal", "."), ".");
  EXPECT_EQ(IntlProfileString(nullptr, "d"), "d");
  // A null default counts as an empty string.
  EXPECT_EQ(IntlProfileString("sDecimal", nullptr), "");
}

TEST_F(IntlProfileTest, ReadsNumbersAsTheWindowsProfileDoes) {
  WriteWinIni("[intl]\niTime=1\niTLZero=12x\niDate=abc\niDigits=\niNegNumber=-3\n");
  struct {
    const char* key;
    int expected;
  } cases[] = {{"iTime", 1}, {"ITLZERO", 12}, {"iDate", 0}, {"iDigits", 9}, {"iNegNumber", -3},
               {"iCurrency", 9}};
  // The default 9 equals no parsed value, so it shows which keys fell back. "12x" gives its
  // leading digits, 12, and "abc" gives 0, while an empty value counts as missing and gives 9.
  for (const auto& c : cases) EXPECT_EQ(IntlProfileInt(c.key, 9), c.expected) << c.key;
}

// Sets the file's modification time, so that no test depends on how fine
// the file system's clock is.
void SetModified(const std::string& path, time_t seconds) {
  // The first entry is the access time, the second the modification time.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(IntlProfileTest, ReadsTheFileAgainWhenItChanges) {
  const std::string path = directory_ + "/win.ini";
  WriteWinIni("[intl]\nsTime=.\n");
  SetModified(path, 1000000000);
  EXPECT_EQ(IntlProfileString("sTime", ":"), ".");
  // Rewritten with the same size and time: taken for the file read last.
  std::ofstream(path) << "[intl]\nsTime=-\n";
  // The temporary stream above is closed at the end of its statement, so the write cannot alter
  // the time after it is set here.
  SetModified(path, 1000000000);
  EXPECT_EQ(IntlProfileString("sTime", ":"), ".");
  // Only the time differs now, and one second is enough to have the file read again.
  SetModified(path, 1000000001);
  EXPECT_EQ(IntlProfileString("sTime", ":"), "-");
  std::ofstream(path) << "[intl]\nsTime=/\nsDate=-\n";  // longer, same time
  // The time stays the same while the file grows from 15 to 23 bytes, so the size alone must
  // trigger the reading.
  SetModified(path, 1000000001);
  EXPECT_EQ(IntlProfileString("sTime", ":"), "/");
  std::filesystem::remove(path);
  // A removed file must not leave its last values behind.
  EXPECT_EQ(IntlProfileString("sTime", ":"), ":");
  IntlProfileReload();
  EXPECT_EQ(IntlProfileString("sTime", ":"), ":");
}

}  // namespace
