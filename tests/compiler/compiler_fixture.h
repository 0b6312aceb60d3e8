#pragma once
// A compile in miniature for the tests of the compiler's lower layers: the
// compiler's error-position services and a recording error hook are
// installed and the engine is in compile mode, so that a compile error
// abandons by ZuCompileAbandon. Tear-down frees every token and live node,
// closes the source and puts the services and the mode back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/bierrpos.h"
#include "compiler/bisource.h"
#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"

struct ReportedMessage {
  int32_t number;
  std::string text;
  BiSourcePosition position;
};

class CompilerTest : public ::testing::Test {
protected:
  void SetUp() override {
    messages().clear();
    ZuEngineServices services = {};
    services.errorHook = RecordMessage;
    SetCompilerErrorServices(services);
    previousServices_ = ZuSetEngineServices(services);
    previousMode_ = SetEngineMode(EngineModeCompile);
  }

  void TearDown() override {
    FreeLiveNodes();
    FreeAllTokens();
    CloseSource();
    ErrorPositionNode = nullptr;
    ErrorPositionToken = nullptr;
    FreeErrorFormatBuffer();
    SetEngineMode(previousMode_);
    ZuSetEngineServices(previousServices_);
  }

  static std::vector<ReportedMessage>& messages() {
    static std::vector<ReportedMessage> recorded;
    return recorded;
  }

private:
  static void RecordMessage(ZiDecl*, int32_t number, char* text, uint16_t line, uint16_t column,
                            uint16_t length) {
    messages().push_back({number, text ? text : "", {line, column, length}});
    ZuFree(text);
  }

  ZuEngineServices previousServices_{};
  int32_t previousMode_ = EngineModeIdle;
};
