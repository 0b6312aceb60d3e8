#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "symtab_fixture.h"

// Symbol tables with the predefined symbols, outside any compile, with the
// numbers of the compile messages recorded in place of the error hook.
// Each test gets a program of its own; modules the tables hand over for
// destruction are kept (symbol destruction is not part of these tests).
// Symbols the tests make themselves live as long as the fixture.
class DeclarationTest : public SymbolTablesTest {
protected:
  void SetUp() override {
    Messages().clear();
    SymbolTablesTest::SetUp();
  }

  void InstallServices(ZuEngineServices& services) override {
    services.errorHook = [](ZiDecl*, int32_t number, char* text, uint16_t, uint16_t, uint16_t) {
      Messages().push_back(number);
      ZuFree(text);
    };
  }

  // The numbers of the messages reported since the test began.
  static std::vector<int32_t>& Messages() {
    static std::vector<int32_t> numbers;
    return numbers;
  }

  // A zeroed symbol outside the name tables.
  BiSymbol* NewSymbol(int32_t kind, int32_t typeCode, int32_t size = 0) {
    BiSymbol& symbol = symbols_.emplace_back();
    symbol.kind = kind;
    symbol.typeCode = typeCode;
    symbol.size = size;
    return &symbol;
  }

  // A type symbol of a user Type or class with the given alignment.
  BiSymbol* NewType(int32_t typeCode, int32_t alignment, int32_t size = 0) {
    BiSymbol* type = NewSymbol(kSymbolType, typeCode, size);
    type->kindWords.type.alignment = alignment;
    return type;
  }

private:
  std::deque<BiSymbol> symbols_;
};

// Runs the call in compile mode and gives the value of the compile
// abandonment it ends with, or -1 when it returns.
template <typename Call>
int32_t AbandonedCompile(Call call) {
  ZuEngineModeGuard mode(EngineModeCompile);
  ZuEngineServices services = ZuGetEngineServices();
  services.errorPosition = [](BiSourcePosition* position) {
    *position = {1, 1, 0};
    return true;
  };
  const ZuEngineServices previous = ZuSetEngineServices(services);
  int32_t value = -1;
  try {
    call();
  } catch (const ZuCompileAbandon& abandon) {
    value = abandon.value;
  }
  ZuSetEngineServices(previous);
  return value;
}
