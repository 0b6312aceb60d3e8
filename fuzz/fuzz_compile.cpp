// Compiles fuzzed BASIC source through the compile entries. Whatever the
// bytes, the compile succeeds or ends in a compile error: never a crash, a
// hang or an exit, an abandoned compile leaves nothing behind, and every
// procedure it generates passes the load check an image's code must pass
// (a procedure that fails aborts the run).
//
// Input: one byte of settings, then the source. The settings choose file or
// text input, a debugger expression in place of a module, Option
// Compatibility and Option Type Checking Static. Each input compiles into a
// program of its own, removed afterwards with everything declared in it.
// A module compiles as a host compiles one: the preload pass over its
// declarations first, which sizes its classes before their procedures
// compile, then the whole source.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compiler/bicompile.h"
#include "compiler/bicompile_check.h"
#include "compiler/biprescan.h"
#include "compiler/biscan.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "symbols/bidestroy.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_scope.h"
#include "symbols/zinterp_preload.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"
#include "values/typecodes.h"

namespace {

enum Setting : uint8_t {
  kFileInput = 1,
  kExpression = 2,
  kCompatibility = 4,
  kStaticTypes = 8,
};

void IgnoreMessage(ZiDecl*, int32_t, char* text, uint16_t, uint16_t, uint16_t) { ZuFree(text); }

// The code blocks of debugger statements, which the debugger keeps.
std::vector<BiSymbol*>& StatementCode() {
  static std::vector<BiSymbol*> kept;
  return kept;
}

void KeepStatementCode(const char* name, BiSymbol* symbol) {
  if (symbol->kind == kSymbolCodeBlock)
    StatementCode().push_back(symbol);
  else
    DefaultDeclarationHook(name, symbol);
}

void DestroyStatementCode() {
  for (BiSymbol* symbol : StatementCode()) {
    symbol->flags &= ~kFlagDeclaredToHost;
    DestroySymbol(symbol);
  }
  StatementCode().clear();
}

void Setup() {
  InitSymbolTables();
  ZuEngineServices services = ZuGetEngineServices();
  services.errorHook = IgnoreMessage;
  services.destroyModule = DestroySymbol;
  services.currentModule = CurrentModule;
  services.currentScope = [] { return SymbolScopeState().currentScope; };
  ZuSetEngineServices(services);
  InstallCompilerServices();
  SetCompiledCodeCheck(true);
  SetDeclarationHooks(KeepStatementCode, nullptr);
}

// The text as a source file, in memory-backed storage when there is some.
int32_t CompileAsFile(const std::string& text) {
  static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/fuzz_compile_" + std::to_string(getpid()) + ".bas";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  const int32_t result = CompileFile(nullptr, path.c_str(), false);
  std::remove(path.c_str());
  return result;
}

// The preload pass over the text's declarations.
int32_t PreloadDeclarations(const std::string& text) {
  char* declarations = PreScanDeclarations(text.c_str());
  if (!declarations) return 0;
  std::string reduced(declarations);
  ZuFree(declarations);
  if (reduced.empty() || reduced.back() != '\n') reduced += '\n';
  PreloadPass preload;
  return CompileString(nullptr, reduced.data(), false);
}

int32_t CompileText(std::string text, uint8_t settings) {
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  text += '\n';
  if (!(settings & kExpression)) return CompileString(nullptr, text.data(), false);
  text.insert(0, "@");
  int32_t type = settings & kStaticTypes ? kTypeObject : 0;
  ScannerShared.expressionMarkerPending = true;
  return CompileExpression(nullptr, text.data(), false, &type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  SetCompileErrorFlag(0);  // each input is a compile of its own
  BiSymbol* module = EnterModuleScope("Fuzz", "Main");
  ParseOptionDirective(module, settings & kCompatibility ? "Option Compatibility Strict"
                                                         : "Option Compatibility Relax");
  if (settings & kStaticTypes) ParseOptionDirective(module, "Option Type Checking Static");
  if (!(settings & kExpression)) {
    const int32_t preloaded = PreloadDeclarations(text.substr(0, text.find('\0')));
    if (preloaded != 0 && preloaded != 1) __builtin_trap();
  }
  const int32_t result =
      settings & kFileInput ? CompileAsFile(text) : CompileText(text, settings);
  if (result != 0 && result != 1) __builtin_trap();
  if (GetEngineMode() == EngineModeCompile) __builtin_trap();
  DestroyStatementCode();
  {
    TypeTeardown teardown;
    RemoveModuleSymbol(module);
  }
  SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
  ParseOptionDirective(nullptr, "Option Compatibility Relax");
  return 0;
}
