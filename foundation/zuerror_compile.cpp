/*
 * Reports compile errors and warnings: the message is formatted, copied to the heap and passed
 * with its source position to the engine's error hook. Errors also set the compile-error flag and
 * go to the log, and in compile mode they leave by throwing ZuCompileAbandon, so code after a
 * CompileError call runs only in the other modes. The parser's own texts are mapped onto the same
 * path.
 */
#include <cstring>
#include <string>

#include "foundation/bierrmsg.h"
#include "foundation/zualloc.h"
#include "foundation/zuerrlog.h"
#include "foundation/zuerror.h"
#include "foundation/zuerror_internal.h"
#include "foundation/zuexcept.h"
#include "foundation/zustrutil.h"

namespace {

int32_t g_compileErrorFlag = 0;

// Where a compile message is reported: the compiler's error position; while
// compiling, a message without one is an internal error.
BiSourcePosition CompilePosition() {
  BiSourcePosition position;
  const ZuEngineServices& services = ZuGetEngineServices();
  if (services.errorPosition && services.errorPosition(&position)) return position;
  if (GetEngineMode() == EngineModeCompile) InternalError(-1, 3010, "bierrmsg");
  return {1, 1, 0};
}

bool Contains(const char* text, const char* part) { return text && strstr(text, part); }

}  // namespace

int32_t GetCompileErrorFlag() { return g_compileErrorFlag; }

void SetCompileErrorFlag(int32_t flag) { g_compileErrorFlag = flag; }

void ZuReportCompileMessage(int32_t number, char* text, const BiSourcePosition& position,
                            bool flagAndLog) {
  ZiDecl* declaration = ZuSymbolDeclaration(ZuCurrentModule());
  if (flagAndLog) {
    g_compileErrorFlag = 1;
    LogSyntaxError(text, position);
  }
  const ZuEngineServices& services = ZuGetEngineServices();
  // The hook takes over the text, which is why it is freed here only when no hook is set. The log
  // is written before this point, while the text is certain to exist.
  if (services.errorHook)
    services.errorHook(declaration, number, text, position.line, position.column,
                       position.length);
  else
    ZuFree(text);
}

int32_t CompileErrorVarargs(int32_t number, int32_t argumentCount, ...) {
  // The position is fetched first because finding none in compile mode raises an internal error,
  // which leaves before va_start and formats its own message in the shared buffer.
  BiSourcePosition position = CompilePosition();
  va_list args;
  va_start(args, argumentCount);
  char* text = ZuStrDup(ZuFormatMessage(MessageText(number), argumentCount, args));
  va_end(args);
  ZuReportCompileMessage(number, text, position, true);
  if (GetEngineMode() == EngineModeCompile) throw ZuCompileAbandon{1};
  return GetEngineMode();
}

void CompileWarningVarargs(int32_t number, int32_t argumentCount, ...) {
  BiSourcePosition position = CompilePosition();
  std::string format = std::string("Warning: ") + MessageText(number);
  va_list args;
  va_start(args, argumentCount);
  char* text = ZuStrDup(ZuFormatMessage(format.c_str(), argumentCount, args));
  va_end(args);
  ZuReportCompileMessage(number, text, position, false);
}

int32_t ParseErrorText(const char* text) {
  // Set before anything is matched, so that the flag also stands on the fatal and internal paths
  // below, which do not set it themselves outside compile mode.
  g_compileErrorFlag = 1;
  if (Contains(text, "syntax error")) {
    const ZuEngineServices& services = ZuGetEngineServices();
    TokenRecord* token = services.syntaxErrorToken ? services.syntaxErrorToken() : nullptr;
    if (!token) return CompileError(-158);
    if (services.tokenIsNamedConstant && services.tokenIsNamedConstant(token))
      return CompileError(-11);
    const char* name = services.tokenName ? services.tokenName(token) : nullptr;
    return CompileError(-10, name ? name : "");
  }
  if (Contains(text, "yacc stack overflow")) return CompileError(-9);
  if (Contains(text, "out of memory") || Contains(text, "unable to allocate space for yacc stacks"))
    FatalError(-8);
  // A NULL text matches none of the cases above and ends here too.
  InternalError(-1, 3661, "bierrmsg");
}
