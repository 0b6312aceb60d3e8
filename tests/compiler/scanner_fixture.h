#pragma once
// The scanner over a text in memory, in compile mode, with the symbol tables
// of a module "Main" of the test's own program: a compile error abandons by
// ZuCompileAbandon, and every message reported is recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/bicompiler.h"
#include "compiler/bierrpos.h"
#include "compiler/biscan.h"
#include "compiler/bisource.h"
#include "compiler/bitoken.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "symbols/bisym_scope.h"
#include "tests/symbols/classes_fixture.h"

struct ScannerMessage {
  int32_t number;
  std::string text;
  BiSourcePosition position;
};

class ScannerTest : public ClassTablesTest {
protected:
  void SetUp() override {
    ClassTablesTest::SetUp();
    messages().clear();
    ZuEngineServices services = ZuGetEngineServices();
    services.errorHook = RecordMessage;
    SetCompilerErrorServices(services);
    previousServices_ = ZuSetEngineServices(services);
    previousMode_ = SetEngineMode(EngineModeCompile);
    ParseContext = {};
    ScannerShared = {};
    ScannerActions = {};
    ResetScanner();
  }

  void TearDown() override {
    ResetScanner();
    CloseScanner();
    ParseContext = {};
    ScannerShared = {};
    ScannerActions = {};
    ErrorPositionNode = nullptr;
    ErrorPositionToken = nullptr;
    FreeErrorFormatBuffer();
    SetEngineMode(previousMode_);
    ZuSetEngineServices(previousServices_);
    ClassTablesTest::TearDown();
  }

  // Starts scanning the text (kept by the fixture: the scanner writes
  // pushed-back characters into it) at the start of a line.
  void Open(const std::string& text) {
    CloseScanner();
    source_ = text;
    SetSourceString("(test)", source_.data());
  }

  // Every token of the text up to the end of input, which is left out.
  std::vector<TokenRecord*> Scan(const std::string& text) {
    Open(text);
    std::vector<TokenRecord*> tokens;
    for (int guard = 0; guard < 10000; ++guard) {
      if (NextToken() == kTokenEndOfInput) return tokens;
      tokens.push_back(CurrentToken());
    }
    ADD_FAILURE() << "the scanner did not reach the end of \"" << text << "\"";
    return tokens;
  }

  std::vector<int32_t> CodesOf(const std::string& text) {
    std::vector<int32_t> codes;
    for (const TokenRecord* token : Scan(text)) codes.push_back(token->code);
    return codes;
  }

  // The first token of the text.
  TokenRecord* First(const std::string& text) {
    Open(text);
    NextToken();
    return CurrentToken();
  }

  // The number of the compile error that scanning the text reports (0 when
  // it reports none); the message is the last one recorded.
  int32_t ErrorOf(const std::string& text) {
    try {
      Scan(text);
    } catch (const ZuCompileAbandon&) {
      return messages().empty() ? -1 : messages().back().number;
    }
    return 0;
  }

  static std::vector<ScannerMessage>& messages() {
    static std::vector<ScannerMessage> recorded;
    return recorded;
  }

  // The numbers of the messages recorded so far.
  static std::vector<int32_t> MessageNumbers() {
    std::vector<int32_t> numbers;
    for (const ScannerMessage& message : messages()) numbers.push_back(message.number);
    return numbers;
  }

private:
  static void RecordMessage(ZiDecl*, int32_t number, char* text, uint16_t line, uint16_t column,
                            uint16_t length) {
    messages().push_back({number, text ? text : "", {line, column, length}});
    ZuFree(text);
  }

  std::string source_;
  ZuEngineServices previousServices_{};
  int32_t previousMode_ = EngineModeIdle;
};

inline std::string TokenText(const TokenRecord* token) {
  return token->payload.cString ? token->payload.cString : "";
}
