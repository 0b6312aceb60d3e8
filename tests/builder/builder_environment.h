#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Keeps the environment variables that the builder reads out of a test's
// way: unset at the start, given back their values at the end.
class BuilderEnvironmentTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i])
        setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }

  // The arguments with the program's name in front, as main gets them.
  struct Arguments {
    explicit Arguments(std::vector<std::string> texts) : texts_(std::move(texts)) {
      pointers_.push_back(const_cast<char*>("Dorvik"));
      for (std::string& text : texts_) pointers_.push_back(text.data());
      pointers_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(pointers_.size()) - 1; }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
  };

  static constexpr const char* kNames[] = {"UDF",   "SPCATALOG",    "LOGOPTION",   "USERDEBUG",
                                           "RUNTIMEDEBUG", "DEBUG", "DISPLAY", "TQ5SQLFCNDIR",
                                           "LC_MESSAGES",  "LANG"};

private:
  std::vector<std::optional<std::string>> saved_;
};
