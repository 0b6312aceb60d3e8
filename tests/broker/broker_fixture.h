#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "broker/zynbroker.h"
#include "foundation/zulog.h"

// A broker test in a Windows directory of its own (WINDIR), without PXLOG;
// the broker log is closed and silenced again at the end.
class BrokerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Save("WINDIR", oldWindir_, hadWindir_);
    Save("PXLOG", oldPxlog_, hadPxlog_);
    char pattern[] = "/tmp/zynbrokerXXXXXX";
    directory_ = mkdtemp(pattern);
    setenv("WINDIR", directory_.c_str(), 1);
    unsetenv("PXLOG");
  }

  void TearDown() override {
    broker_.reset();
    ZuLogCloseFile();
    ZuLogSetLevelMask(0);
    Restore("WINDIR", oldWindir_, hadWindir_);
    Restore("PXLOG", oldPxlog_, hadPxlog_);
    std::filesystem::remove_all(directory_);
  }

  std::string Path(const std::string& name) const { return directory_ + "/" + name; }

  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name)) << text;
  }
  std::string ReadFile(const std::string& path) const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The lines of the file at the path.
  std::vector<std::string> Lines(const std::string& path) const {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static int CountLines(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) count += line == text ? 1 : 0;
    return count;
  }

  // Writes "pelland.ini" and makes a broker that reads it.
  ZynBroker* Configure(const std::string& configuration) {
    WriteFile("pelland.ini", configuration);
    broker_.reset(new ZynBroker);
    return broker_.get();
  }
  // A configuration that loads the test adapter library and logs every
  // level to "broker.log".
  std::string TestAdapterConfiguration() const {
    return "adapter TestAdapter zyntestadapter.dll\nlog " + Path("broker.log") + " 707\n";
  }

  std::string directory_;
  std::unique_ptr<ZynBroker> broker_;

private:
  static void Save(const char* name, std::string& value, bool& had) {
    const char* old = getenv(name);
    had = old != nullptr;
    if (old) value = old;
  }
  static void Restore(const char* name, const std::string& value, bool had) {
    had ? setenv(name, value.c_str(), 1) : unsetenv(name);
  }

  std::string oldWindir_, oldPxlog_;
  bool hadWindir_ = false, hadPxlog_ = false;
};
