/*
 * Ends whatever is running after a fatal or internal error. Both kinds build their text in one
 * static buffer and pass it to ZuEndAfterFatal, which tries its exits in order: abandon the
 * compile, throw into the run, fail the image read, and last show the text and leave through
 * ZuFatalExit. Capturing an internal error keeps a copy of the text and suppresses the message
 * box, but the activity still ends.
 */
#include "foundation/bierrmsg.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zuerror_internal.h"
#include "foundation/zuexcept.h"
#include "foundation/zuformat.h"
#include "foundation/zumsgbox.h"
#include "foundation/zustrutil.h"

namespace {

int32_t g_internalErrorMode = 0;
char* g_capturedText = nullptr;

// The text of the last fatal report; it also serves as the reason of a
// failed image read, so it lives until the next one.
char g_fatalText[512];

// Builds "<kind>: <message>\n" in the fatal text buffer.
const char* BuildFatalText(const char* kind, int32_t number, int32_t argumentCount,
                           va_list args) {
  ZuSnprintf(g_fatalText, sizeof g_fatalText, "%s: %s\n", kind,
             ZuFormatMessage(MessageText(number), argumentCount, args));
  return g_fatalText;
}

// The display of FatalError: the current procedure (when it is a BASIC
// procedure) and the current module.
void ShowWithCurrentScope(const char* text, const char* caption) {
  const ZuEngineServices& services = ZuGetEngineServices();
  const BiSymbol* scope = services.currentScope ? services.currentScope() : nullptr;
  const BiSymbol* procedure = ZuSymbolKind(scope) == BiSymbolKindProcedure ? scope : nullptr;
  FormatErrorDisplay(text, caption, nullptr, procedure, ZuCurrentModule());
}

}  // namespace

void ZuEndAfterFatal(int32_t number, const char* text, const char* caption,
                     void (*show)(const char* text, const char* caption)) {
  // A caller's text is moved to the static buffer because the read failure thrown below hands it
  // on after the caller's storage may have been unwound. A text already there is skipped, since
  // source and destination would overlap.
  if (text != g_fatalText) {
    ZuSnprintf(g_fatalText, sizeof g_fatalText, "%s", text);
    text = g_fatalText;
  }
  int32_t mode = GetEngineMode();
  if (mode == EngineModeCompile) {
    BiSourcePosition position;
    const ZuEngineServices& services = ZuGetEngineServices();
    if (!services.errorPosition || !services.errorPosition(&position)) position = {1, 1, 0};
    ZuReportCompileMessage(number, ZuStrDup(text), position, true);
    throw ZuCompileAbandon{1};
  }
  if (mode == EngineModeRun) {
    const ZuEngineServices& services = ZuGetEngineServices();
    // With no run armed this call returns, and the exits below apply.
    if (services.throwRunTimeError) services.throwRunTimeError(51);
  }
  if (ZuImageReadActive()) throw ZuReadFailure{text};
  if (show) show(text, caption);
  ZuFatalExit();
}

void FatalErrorVarargs(int32_t number, int32_t argumentCount, ...) {
  va_list args;
  va_start(args, argumentCount);
  const char* text = BuildFatalText("Fatal error", number, argumentCount, args);
  va_end(args);
  ZuEndAfterFatal(number, text, "Fatal error", ShowWithCurrentScope);
}

void InternalErrorVarargs(int32_t number, int32_t argumentCount, ...) {
  va_list args;
  va_start(args, argumentCount);
  const char* text = BuildFatalText("Internal error", number, argumentCount, args);
  va_end(args);
  bool captured = g_internalErrorMode < 0;
  if (captured) {
    ZuFree(g_capturedText);
    g_capturedText = ZuStrDup(text);
    // A capture serves one error: the word goes from negative to 1, so the next internal error is
    // shown unless the mode is made negative again.
    g_internalErrorMode = 1;
  }
  ZuEndAfterFatal(number, text, "Internal error", captured ? nullptr : ShowWithCurrentScope);
}

void InternalErrorAt(int32_t number, int32_t line, const char* sourceFile) {
  InternalError(number, line, sourceFile);
}

int32_t GetInternalErrorMode() { return g_internalErrorMode; }

void SetInternalErrorMode(int32_t mode) { g_internalErrorMode = mode; }

const char* CapturedInternalErrorText() { return g_capturedText; }
