#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/zuengine.h"

// Shared set-up of the numeric and date text tests: a fixed clock
// (15 June 2021 08:30:45.250 local time) in a fixed time zone (Central
// European, summer time in June), a UTF-8 engine locale, an "intl" profile
// written to a temporary Windows directory (none: the defaults apply),
// the engine in run mode with run-time errors thrown as exceptions, and a
// switch for Option Compatibility Strict.

using IntlEntries = std::vector<std::pair<std::string, std::string>>;

constexpr int kFixedYear = 2021;

class NumTextTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the profile's [intl] entries and makes the settings read them.
  void UseProfile(const IntlEntries& entries);
  // Replaces the profile file only (the profile reader sees the change):
  // kept settings stay as they were read.
  void RewriteProfile(const IntlEntries& entries);
  static void SetStrict(bool strict);
  // Puts the fixed clock back, without an offset.
  static void ResetClock();

private:
  std::string directory_;
  int32_t previousMode_ = 0;
  ZuEngineServices previousServices_{};
};

// The run-time error that the call raises, 0 when it raises none.
int32_t RaisedError(const std::function<void()>& call);
