#pragma once
// Builder cases compiled from BASIC source: each snippet goes through
// CompileString into a module of its own, and the first message it
// reported (0 for none) is what a case expects. A snippet is compiled
// twice, and the second compile must leave no block behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "symbols/bisym.h"
#include "test_compile_fixture.h"

// A declaration hook that keeps what it is told, as a module (or the
// debugger, for its statements) does, and destroys it when done.
inline std::vector<BiSymbol*>& HeldSymbols() {
  static std::vector<BiSymbol*> held;
  return held;
}

inline void HoldDeclaration(const char*, BiSymbol* symbol) { HeldSymbols().push_back(symbol); }

// The debugger keeps the code blocks of its statements.
inline void HoldStatementCode(const char* name, BiSymbol* symbol) {
  if (symbol->kind == kSymbolCodeBlock)
    HoldDeclaration(name, symbol);
  else
    DefaultDeclarationHook(name, symbol);
}

inline void DestroyHeldSymbols() {
  for (auto it = HeldSymbols().rbegin(); it != HeldSymbols().rend(); ++it) {
    (*it)->flags &= ~kFlagDeclaredToHost;
    UnlinkName(*it);
    DestroySymbol(*it);
  }
  HeldSymbols().clear();
}

struct SourceCase {
  const char* text;
  int32_t message;  // the first message's number, 0 when none is reported
};

class SourceTest : public CompileTest {
protected:
  // The first message's number that the text gives, 0 for none.
  int32_t FirstMessage(const std::string& text) {
    messages().clear();
    BiSymbol* module = NewModule("Fresh");
    if (strict_) ParseOptionDirective(module, "Option Compatibility Strict");
    const int32_t result = Compile(text);
    RemoveModule(module);
    const int32_t number = messages().empty() ? 0 : messages().front().number;
    if (number == 0) {
      EXPECT_EQ(result, kCompileDone) << text;
    }
    return number;
  }

  // Runs every case; the first compile of a snippet warms the caches up,
  // the second is counted.
  void ExpectMessages(const std::vector<SourceCase>& cases) {
    for (const SourceCase& c : cases) {
      SCOPED_TRACE(c.text);
      FirstMessage(c.text);
      const int64_t blocks = ZuLiveBlockCount();
      const int32_t number = FirstMessage(c.text);
      EXPECT_EQ(number, c.message) << (messages().empty() ? "" : messages().front().text);
      EXPECT_EQ(ZuLiveBlockCount(), blocks);
    }
  }

  // Compiles the text into the test's module "Main", which keeps what it
  // declared; false (with a failure) when the compile reported anything.
  bool CompileMain(const std::string& text) {
    messages().clear();
    const bool done = Compile(text) == kCompileDone && messages().empty();
    if (!done) ADD_FAILURE() << text << (messages().empty() ? "" : messages().front().text);
    return done;
  }

  // The type of a debugger expression compiled over the module "Main", or
  // the first message's number when it is refused.
  int32_t ExpressionType(const std::string& expression, BiSymbol* scope = nullptr) {
    messages().clear();
    HeldSymbols().clear();
    SetDeclarationHooks(HoldStatementCode, nullptr);
    std::string text = "@" + expression + "\n";
    int32_t type = 0;
    ScannerShared.expressionMarkerPending = true;
    const int32_t result = CompileExpression(scope, text.data(), false, &type);
    DestroyHeldSymbols();
    SetDeclarationHooks(nullptr, nullptr);
    if (!messages().empty()) return messages().front().number;
    return result == kCompileDone ? type : -1;
  }

  // Fresh modules are compiled under Option Compatibility Strict.
  bool strict_ = false;
};
