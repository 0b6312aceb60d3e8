#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "platform/codepage.h"
#include "platform/oleauto.h"
#include "platform/profile.h"
#include "values/bilocale.h"

// The set-up of the value tests: the engine runs p-code (mode 2) with a
// ThrowRunTimeError that throws, so that RaiseError leaves by
// ZuRunTimeErrorThrow; the "C" locale (single-byte Latin-1); the "intl"
// defaults (no win.ini); Option Compare Text as compareText says. Each test
// must free every allocator block and BSTR it makes.
class ValueTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CodePageSelect("C"));
    setenv("WINDIR", "/nonexistent/tq5-value-tests", 1);
    IntlProfileReload();
    IntlSettingsReload();
    compareText = false;
    foldingFailed = false;
    SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    [] { return compareText; });
    ZuEngineServices services = ZuGetEngineServices();
    services.throwRunTimeError = [](int32_t number) -> int32_t {
      throw ZuRunTimeErrorThrow{number};
    };
    services.setFoldingFailure = [] { foldingFailed = true; };
    previousServices_ = ZuSetEngineServices(services);
    previousMode_ = SetEngineMode(EngineModeRun);
    liveBlocks_ = ZuLiveBlockCount();
    liveStrings_ = SysLiveStringCount();
  }

  void TearDown() override {
    EXPECT_EQ(ZuLiveBlockCount(), liveBlocks_) << "allocator blocks leaked";
    EXPECT_EQ(SysLiveStringCount(), liveStrings_) << "BSTRs leaked";
    SetEngineMode(previousMode_);
    ZuSetEngineServices(previousServices_);
    unsetenv("WINDIR");
    IntlProfileReload();
    IntlSettingsReload();
    CodePageSelect(nullptr);
  }

  static inline bool compareText = false;
  static inline bool foldingFailed = false;

private:
  ZuEngineServices previousServices_{};
  int32_t previousMode_ = 0;
  int64_t liveBlocks_ = 0;
  int64_t liveStrings_ = 0;
};

// The run-time error the call raises, 0 when it raises none.
inline int32_t RaisedBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const ZuRunTimeErrorThrow& error) {
    return error.number;
  }
  return 0;
}
