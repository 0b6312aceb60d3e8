#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "builtins_fixture.h"
#include "foundation/zuerror_internal.h"
#include "foundation/zuexcept.h"
#include "runtime/bifile_table.h"

// A run-time error as a test sees it: its number and the text it carries
// (the path of a file error); 0 and "" when the call raised nothing.
struct RaisedError {
  int32_t number = 0;
  std::string text;
  bool operator==(const RaisedError&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RaisedError& error) {
  return out << error.number << " \"" << error.text << "\"";
}

// Runs the call and takes the error it raises with its pending text, which
// it frees as the report would.
inline RaisedError RaisedWithText(const std::function<void()>& call) {
  RaisedError raised;
  try {
    call();
  } catch (const ZuRunTimeErrorThrow& error) {
    raised.number = error.number;
    const BiString& pending = ZuPending().text;
    raised.text.assign(pending.text, pending.length & BiStringLengthMask);
    ZuSetPendingText(nullptr, 0);
  }
  return raised;
}

// The built-in set-up with a fresh temporary directory, removed with all it
// holds afterwards; the current directory is restored.
class FileTest : public BuiltInTest {
protected:
  void SetUp() override {
    BuiltInTest::SetUp();
    char pattern[] = "/tmp/tq5-file-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    savedDirectory_ = std::filesystem::current_path();
  }

  void TearDown() override {
    CloseAllFiles();
    std::filesystem::current_path(savedDirectory_);
    std::filesystem::remove_all(dir_);
    BuiltInTest::TearDown();
  }

  // The absolute path of a name in the temporary directory.
  std::string In(const std::string& name) const { return dir_ + "/" + name; }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(In(name), std::ios::binary) << bytes;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream in(In(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string dir_;

private:
  std::filesystem::path savedDirectory_;
};
