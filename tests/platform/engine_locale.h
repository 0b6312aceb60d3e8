#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/codepage.h"

// The locales the text tests run in, each under the names it may be
// installed as (scripts/setup.sh generates them).
struct TestLocale {
  const char* label;
  const char* names[2];  // the second may be NULL
};

inline const TestLocale Latin1Locale{"Latin1", {"C", nullptr}};
inline const TestLocale Utf8Locale{"Utf8", {"en_US.UTF-8", "C.UTF-8"}};
inline const TestLocale GbkLocale{"Gbk", {"zh_CN.GBK", "zh_CN.gbk"}};

inline bool SelectTestLocale(const TestLocale& locale) {
  for (const char* name : locale.names) {
    if (name && CodePageSelect(name)) return true;
  }
  return false;
}

// Selects the locale for the rest of the test, or skips the test.
#define SELECT_LOCALE_OR_SKIP(locale)                                     \
  if (!SelectTestLocale(locale))                                          \
  GTEST_SKIP() << "no " << (locale).label << " locale is installed "      \
               << "(scripts/setup.sh generates them)"

// Gives the engine the environment's locale back after a test.
struct RestoreEngineLocale {
  ~RestoreEngineLocale() { CodePageSelect(nullptr); }
};

inline void PrintTo(const TestLocale& locale, std::ostream* out) { *out << locale.label; }

// Names parameterized tests after their locale.
inline std::string TestLocaleName(const testing::TestParamInfo<TestLocale>& info) {
  return info.param.label;
}
