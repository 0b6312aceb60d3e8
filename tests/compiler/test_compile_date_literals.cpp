/*
 * Checks that a date literal between # signs is read month first even when the profile's short
 * date picture puts the day first. The fixture writes its own win.ini, points WINDIR at it and
 * reloads the profile and then the settings, and teardown undoes this in the same order. The test
 * gives the same digits to the run-time parser and to the scanner and compares the day serials.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/oleauto.h"
#include "platform/profile.h"
#include "scanner_fixture.h"
#include "values/bidateparse.h"
#include "values/bilocale.h"

namespace {

// The scanner under a server whose short date picture puts the day first.
class DayFirstDateTest : public ScannerTest {
protected:
  void SetUp() override {
    ScannerTest::SetUp();
    if (const char* old = std::getenv("WINDIR")) oldWindir_ = old, hadWindir_ = true;
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tq5-dates-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    setenv("WINDIR", directory_.c_str(), 1);
    std::ofstream(directory_ + "/win.ini") << "[intl]\nsShortDate=dd/MM/yyyy\n";
    IntlProfileReload();
    IntlSettingsReload();
  }

  void TearDown() override {
    // The variable goes back before the reloads, which would otherwise read the test's profile
    // again.
    hadWindir_ ? setenv("WINDIR", oldWindir_.c_str(), 1) : unsetenv("WINDIR");
    IntlProfileReload();
    IntlSettingsReload();
    std::filesystem::remove_all(directory_);
    ScannerTest::TearDown();
  }

private:
  std::string directory_;
  std::string oldWindir_;
  bool hadWindir_ = false;
};

// The two readings of 3/4/2001 lie 30 days apart, 36984 - 36954, so a swapped order cannot pass.
constexpr double kMarch4th2001 = 36954;
constexpr double kApril3rd2001 = 36984;

TEST_F(DayFirstDateTest, DateLiteralsReadMonthFirstWhateverTheProfile) {
  ASSERT_EQ(IntlDateOrder(), kDateOrderDayMonthYear);
  // The run-time parser follows the profile ...
  double serial = 0;
  ASSERT_TRUE(ParseDateTimeText("3/4/2001", kParseDateTime, &serial));
  EXPECT_EQ(serial, kApril3rd2001);
  // ... a date literal does not.
  std::vector<TokenRecord*> tokens = Scan("x = #3/4/2001#");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[2]->payload.variant.vt, VT_DATE);
  EXPECT_EQ(tokens[2]->payload.variant.date, kMarch4th2001);
  // A year written first still puts it first.
  tokens = Scan("x = #2001/3/4#");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[2]->payload.variant.date, kMarch4th2001);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
