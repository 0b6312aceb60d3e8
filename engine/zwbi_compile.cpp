/*
 * Wraps the compiler's text, expression and file entries so that each runs with the symbol's
 * module as current scope. Text and expressions are first copied into a buffer of their own, where
 * the ending line feed and the expression marker are added. CompileScope is declared before the
 * buffer's owner, so on every return the buffer is freed first and the scope is restored last.
 */
#include "engine/zwbi_compile.h"

#include <cstdio>
#include <cstring>

#include "compiler/bicompile.h"
#include "compiler/biscan.h"
#include "engine/zwbi_scope.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_scope.h"

namespace {

// Makes the symbol's module the current scope for the length of a C++
// scope; the symbol itself, unless it is that module, is the inner scope
// the compiler is handed.
class CompileScope {
public:
  explicit CompileScope(BiSymbol* symbol)
      : inner_(symbol != nullptr && symbol->kind == kSymbolModule ? nullptr : symbol) {
    SetCurrentScope(EnclosingModule(symbol));
  }
  ~CompileScope() { RestoreCurrentScope(); }
  CompileScope(const CompileScope&) = delete;
  CompileScope& operator=(const CompileScope&) = delete;

  BiSymbol* Inner() const { return inner_; }

private:
  BiSymbol* inner_;
};

// Frees a ZuMalloc block when it goes.
struct FreeOnExit {
  char* block;
  ~FreeOnExit() { ZuFree(block); }
};

bool EndsWithLineFeed(const char* text, size_t length) {
  return length > 0 && text[length - 1] == '\n';
}

}  // namespace

int32_t CompileTextInScope(BiSymbol* symbol, const char* text) {
  CompileScope scope(symbol);
  size_t length = strlen(text);
  // Two extra bytes leave room for an added line feed and the terminator: a text of 3 characters
  // takes 5 bytes, with the line feed at index 3.
  auto* copy = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(length + 2)));
  if (copy == nullptr) {
    RaiseError(kInsufficientMemory);
    return kCompileFailed;
  }
  FreeOnExit release{copy};
  memcpy(copy, text, length + 1);
  if (length >= 2 && !EndsWithLineFeed(text, length)) {
    copy[length] = '\n';
    copy[length + 1] = '\0';
  }
  return CompileString(scope.Inner(), copy, false);
}

int32_t CompileExpressionInScope(BiSymbol* symbol, const char* text, int32_t* expectedType) {
  CompileScope scope(symbol);
  size_t length = strlen(text);
  // Three extra bytes hold the leading @, a possible line feed and the terminator.
  size_t size = length + 3;
  auto* buffer = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(size)));
  if (buffer == nullptr) {
    CompileError(kInsufficientMemory);
    return kCompileFailed;
  }
  FreeOnExit release{buffer};
  snprintf(buffer, size, length >= 2 && EndsWithLineFeed(text, length) ? "@%s" : "@%s\n", text);
  int32_t noType = 0;
  // Set only after the allocation has succeeded, so a failed one leaves no pending marker for the
  // next compile.
  ScannerShared.expressionMarkerPending = true;
  return CompileExpression(scope.Inner(), buffer, false,
                           expectedType != nullptr ? expectedType : &noType);
}

int32_t CompileFileInScope(BiSymbol* symbol, const char* path) {
  CompileScope scope(symbol);
  return CompileFile(scope.Inner(), path, false);
}
