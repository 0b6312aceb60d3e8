// Scans fuzzed BASIC source to its end. Whatever the bytes, every token is
// made and freed, and a malformed source ends in a compile error, never in
// a crash, a hang or an exit.
//
// Input: one byte of settings, then the source. The settings choose file or
// text input, the procedure or module level, Option Compatibility, Option
// Type Checking Static and the code page (single-byte, UTF-8 or GBK); between tokens the flags the
// parser would set are set as its keywords pass by. Each input compiles into a program of its own,
// removed afterwards with all the scanner declared in it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/bicompiler.h"
#include "compiler/bierrpos.h"
#include "compiler/biscan.h"
#include "compiler/bisource.h"
#include "compiler/bitoken.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "platform/codepage.h"
#include "symbols/bidestroy.h"
#include "symbols/bipredef.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_options.h"

namespace {

constexpr int kMaxTokens = 1 << 16;

enum Setting : uint8_t {
  kFileInput = 1,
  kProcedureLevel = 2,
  kCompatibility = 4,
  kStaticTypes = 8,
  kExpressionMarker = 16,
  kUtf8 = 32,        // the code page: UTF-8, else with kDoubleByte GBK,
  kDoubleByte = 64,  // else single-byte
};

// The engine's code page for the input; a locale that is not installed
// leaves the single-byte page.
void SelectCodePage(uint8_t settings) {
  const char* name = settings & kUtf8 ? "C.UTF-8" : settings & kDoubleByte ? "zh_CN.GBK" : "C";
  if (!CodePageSelect(name)) CodePageSelect("C");
}

void IgnoreMessage(ZiDecl*, int32_t, char* text, uint16_t, uint16_t, uint16_t) { ZuFree(text); }

void Setup() {
  InitSymbolTables();
  ZuEngineServices services = ZuGetEngineServices();
  services.errorHook = IgnoreMessage;
  services.destroyModule = DestroySymbol;
  SetCompilerErrorServices(services);
  ZuSetEngineServices(services);
}

BiSymbol* Declare(const char* name, int32_t kind, int32_t typeCode, BiSymbol* type) {
  BiSymbol* symbol = LookupName(name, nullptr, 0, true, nullptr);
  symbol->kind = kind;
  symbol->storageClass = kStorageModule;
  symbol->typeCode = typeCode;
  symbol->typeSymbol = type;
  return symbol;
}

// A module with names of every kind the scanner classifies: a Sub, a
// Function, an array, an Object of a class with members, a user-Type value
// and a Variant. Returns the module.
BiSymbol* EnterFuzzModule(uint8_t settings) {
  BiSymbol* module = EnterModuleScope("Fuzz", "Main");
  ParseOptionDirective(module, settings & kCompatibility ? "Option Compatibility Strict"
                                                         : "Option Compatibility Relax");
  if (settings & kStaticTypes) ParseOptionDirective(module, "Option Type Checking Static");
  BiSymbol* shape = FindClass("Shape", nullptr, true, false, nullptr);
  Declare("Foo", kSymbolProcedure, kTypeNone, nullptr);
  Declare("Fn", kSymbolProcedure, kTypeInteger, nullptr);
  Declare("Arr", kSymbolVariable, kTypeArray, PredefinedTypeSymbol(kTypeInteger));
  Declare("Obj", kSymbolVariable, kTypeObject, shape);
  Declare("Var", kSymbolVariable, kTypeVariant, nullptr);
  if (settings & kProcedureLevel) {
    BiSymbol* procedure = Declare("Proc", kSymbolProcedure, kTypeNone, nullptr);
    ScopeState& scope = SymbolScopeState();
    scope.currentScope = procedure;
    scope.declarationContext = procedure;
    scope.declarationLevel = kScopeProcedure;
  }
  return module;
}

// What the parser's actions would set after the token.
void FollowToken(const TokenRecord* token, const BiSymbol*& previous) {
  switch (token->code) {
    case kTokenAs: ParseContext.typeName = true; break;
    case kTokenNew:
      ParseContext.typeName = true;
      ParseContext.newObject = true;
      break;
    case kTokenGoTo:
    case kTokenGoSub:
    case kTokenResume: SetLabelMode(true); break;
    case kTokenLabel: SetLabelMode(false); break;
    case kTokenType: ParseContext.typeDefinition = true; break;
    case kTokenClass: ParseContext.classHeader = true; break;
    case kTokenReDim: ParseContext.reDim = true; break;
    case kTokenOnEvent: ParseContext.onEvent = true; break;
    case kTokenSql: ParseContext.sqlCapture = true; break;
    case kTokenDot:
    case kTokenMethodDot:
      if (previous != nullptr && previous->kind == kSymbolVariable)
        ScannerShared.memberContext = const_cast<BiSymbol*>(previous);
      break;
    case kTokenEndOfLine:
      ParseContext = {};
      ScannerShared = {};
      SetLabelMode(false);
      break;
    default: break;
  }
  previous = token->symbol;
}

void ScanAll() {
  const BiSymbol* previous = nullptr;
  try {
    for (int count = 0; count < kMaxTokens; ++count) {
      if (NextToken() == kTokenEndOfInput) break;
      FollowToken(CurrentToken(), previous);
      FreeToken(CurrentToken());
    }
  } catch (const ZuCompileAbandon&) {
  }
  ResetScanner();
  CloseScanner();
  ParseContext = {};
  ScannerShared = {};
}

// The text as a source file, in memory-backed storage when there is some
// (a file per input is written). The name goes once the file is open.
bool OpenFile(const std::string& text) {
  static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/fuzz_scanner_" + std::to_string(getpid()) + ".bas";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  bool opened = OpenSourceFile(path.c_str());
  std::remove(path.c_str());
  return opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ZuEngineModeGuard compiling(EngineModeCompile);
  SelectCodePage(settings);
  BiSymbol* module = EnterFuzzModule(settings);
  ScannerShared.expressionMarkerPending = settings & kExpressionMarker;
  if (settings & kFileInput) {
    if (OpenFile(text)) ScanAll();
  } else {
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    SetSourceString("(fuzz)", text.data());
    ScanAll();
  }
  ErrorPositionToken = nullptr;
  ErrorPositionNode = nullptr;
  SymbolScopeState() = {module, module, kScopeModule, nullptr, nullptr};
  {
    TypeTeardown teardown;
    RemoveModuleSymbol(module);
  }
  SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
  ParseOptionDirective(nullptr, "Option Compatibility Relax");
  return 0;
}
