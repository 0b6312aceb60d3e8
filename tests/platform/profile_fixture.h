#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile.h"

// Points the Windows directory at a temporary one for a test, where the
// test writes its "win.ini"; the previous directory comes back after it.
class IntlProfileFixture : public testing::Test {
protected:
  void SetUp() override {
    if (const char* old = std::getenv("WINDIR")) oldWindir_ = old, hadWindir_ = true;
    char pattern[] = "/tmp/tq5-profile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    setenv("WINDIR", directory_.c_str(), 1);
    IntlProfileReload();
  }

  void TearDown() override {
    hadWindir_ ? setenv("WINDIR", oldWindir_.c_str(), 1) : unsetenv("WINDIR");
    IntlProfileReload();
    std::filesystem::remove_all(directory_);
  }

  // Writes win.ini; the next read of the profile sees it.
  void WriteWinIni(const std::string& text) {
    std::ofstream(directory_ + "/win.ini", std::ios::binary) << text;
    IntlProfileReload();
  }

  std::string directory_;

private:
  std::string oldWindir_;
  bool hadWindir_ = false;
};
