#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "adapter/adapterstate.h"
#include "engine/ziinterp.h"
#include "engine/ziprogram.h"

// Each test works in a directory of its own, which is also the current
// directory, the Windows directory (no "pelland.ini") and the server
// directory. The adapter's interpreter lives for the whole test binary, as
// in a server process; a test leaves no program behind.
class AdapterTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tq5adapterXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    setenv("WINDIR", directory_.c_str(), 1);
    setenv("SPSERVER", directory_.c_str(), 1);
    setenv("TMP", directory_.c_str(), 1);
    EnsureInterpreterObjects();
  }

  void TearDown() override {
    DropCurrentProgram();
    ZiInterp* interp = Adapter().interp;
    while (interp->Programs().Count() > 0)
      interp->RemoveProgram(static_cast<ZiProgramDecl*>(interp->Programs().GetAt(0)));
    Adapter().serverRun = false;
    Adapter().callCount = 0;
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  std::string Path(const std::string& name) const { return directory_ + "/" + name; }

  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

  ZiInterp* Interp() const { return Adapter().interp; }

  std::string directory_;

private:
  std::filesystem::path previous_;
};
