// The compiler on generated sources of two sizes: time per source line
// should stay the same from the smaller to the larger (linear time). Each
// source has one Sub of assignments under numeric labels, jumps to them,
// an On GoTo over many labels and a long Select Case.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "compiler/bicompile.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "symbols/bidestroy.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_scope.h"
#include "symbols/zwbi_hooks.h"

namespace {

void IgnoreMessage(ZiDecl*, int32_t, char* text, uint16_t, uint16_t, uint16_t) { ZuFree(text); }

void SetUpCompiler() {
  static const bool ready = [] {
    InitSymbolTables();
    ZuEngineServices services = ZuGetEngineServices();
    services.errorHook = IgnoreMessage;
    services.destroyModule = DestroySymbol;
    services.currentModule = CurrentModule;
    services.currentScope = [] { return SymbolScopeState().currentScope; };
    ZuSetEngineServices(services);
    InstallCompilerServices();
    return true;
  }();
  (void)ready;
}

// About `lines` lines: a quarter numbered assignments, a quarter GoTos to
// them, a quarter Case arms and the On GoTo's labels.
std::string GeneratedSource(int64_t lines) {
  const int64_t quarter = lines / 4;
  std::string text = "Sub Main()\n  Dim x As Long, s As String\n";
  for (int64_t i = 1; i <= quarter; ++i)
    text += std::to_string(i) + " x = x + " + std::to_string(i % 7) + ": s = \"text\"\n";
  for (int64_t i = 1; i <= quarter; ++i)
    text += "  If x < 0 Then GoTo " + std::to_string((i * 7919) % quarter + 1) + "\n";
  text += "  On (x Mod 3) + 1 GoTo 1";
  for (int64_t i = 2; i <= quarter / 8; ++i) text += ", " + std::to_string(i);
  text += "\n  Select Case x\n";
  for (int64_t i = 0; i < quarter; ++i) text += "    Case " + std::to_string(i) + ": x = x - 1\n";
  text += "  End Select\nEnd Sub\n";
  return text;
}

void BM_CompileGeneratedSource(benchmark::State& state) {
  SetUpCompiler();
  const std::string source = GeneratedSource(state.range(0));
  for (auto _ : state) {
    BiSymbol* module = EnterModuleScope("Bench", "Main");
    std::string copy = source;
    if (CompileString(nullptr, copy.data(), false) != kCompileDone)
      state.SkipWithError("the generated source did not compile");
    {
      TypeTeardown teardown;
      RemoveModuleSymbol(module);
    }
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["lines"] = static_cast<double>(state.range(0));
}

// The warm-up compiles run first so that both sizes are timed on memory the
// process already holds: a first compile of the larger source touches fresh
// pages, whose cost would otherwise be counted against its size.
BENCHMARK(BM_CompileGeneratedSource)
    ->Arg(10000)
    ->Arg(100000)
    ->MinWarmUpTime(2.0)
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
