#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ziinterp.h"
#include "engine/zimodule.h"
#include "engine/ziprogram.h"
#include "foundation/zuengine.h"
#include "symbols/bisym_scope.h"
#include "symbols/zulbuffer.h"
#include "symbols/zwbi_hooks.h"

// A live interpreter for each test, and a program named after the test.
class InterpTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = ZuGetEngineServices();
    interp_ = new ZiInterp;
    ASSERT_TRUE(interp_->IsActive());
    name_ = std::string("Program_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    program_ = interp_->FindProgram(ZuString(name_.c_str()), nullptr, true);
    ASSERT_NE(program_, nullptr);
  }

  void TearDown() override {
    delete interp_;
    SetErrorHook(nullptr);
    ZuSetEngineServices(saved_);
  }

  ZiModuleDecl* NewModule(const char* name) {
    ZiModuleDecl* module = program_->Module(ZuString(name), true, 3, 0);
    EXPECT_NE(module, nullptr);
    EXPECT_NE(module->Symbol(), nullptr);
    return module;
  }

  // Compiles modules as a host loads them: every module preloaded from its
  // text first, then each loaded from a file holding that text.
  void LoadModules(const std::vector<std::pair<const char*, const char*>>& sources) {
    std::vector<std::pair<ZiModuleDecl*, std::string>> loaded;
    for (const auto& [name, text] : sources) {
      std::string path = ::testing::TempDir() + name + ".bas";
      std::ofstream(path) << text;
      ZiModuleDecl* module = NewModule(name);
      ZuPtrArray preloaded;
      module->Preload(preloaded, ZuString(text));
      loaded.emplace_back(module, path);
    }
    for (auto& [module, path] : loaded) module->Load(ZuString(path.c_str()), nullptr, false);
  }

  static uint32_t Flags(const ZiModuleDecl* module) {
    return module->Symbol()->kindWords.module.optionFlags;
  }

  // Deletes the image buffers of an archive.
  static void FreeBuffers(ZuPtrArray& buffers) {
    for (int32_t i = 0; i < buffers.Count(); ++i) delete static_cast<ZuLBuffer*>(buffers.GetAt(i));
    buffers.RemoveAll();
  }

  ZiInterp* interp_ = nullptr;
  ZiProgramDecl* program_ = nullptr;
  std::string name_;

private:
  ZuEngineServices saved_{};
};
