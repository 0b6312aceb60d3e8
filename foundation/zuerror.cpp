/*
 * Routes an error number to a throw into the running code, a compile error or a direct report,
 * according to the engine mode. What a report needs beyond the number, a text and a member name,
 * waits in one process-wide pending record that is reached through ZuPending. The raisers fill
 * that record before they throw, since the throw may not come back.
 */
#include "foundation/zuerror.h"

#include <string>

#include "foundation/zuerror_internal.h"

namespace {
char g_noText[1] = "";
ZuPendingError g_pending = {{g_noText, 0, 0}, 0, nullptr};

// ThrowRunTimeError, which does not return while a run is armed.
void ThrowToRun(int32_t number) {
  const ZuEngineServices& services = ZuGetEngineServices();
  if (services.throwRunTimeError) services.throwRunTimeError(number);
}
}  // namespace

ZuPendingError& ZuPending() { return g_pending; }

void ZuSetPendingText(char* text, uint32_t length) {
  ZuFreeTemporary(g_pending.text.text, g_pending.text.length);  // one never reported
  g_pending.text = text ? BiString{text, length, 0} : BiString{g_noText, 0, 0};
}

void DropPendingError() {
  ZuSetPendingText(nullptr, 0);
  g_pending.procedureKind = 0;
  g_pending.procedureName = nullptr;
}

void RaiseError(int32_t number) {
  if (GetEngineMode() == EngineModeRun) {
    // Getting past this call means that no run was armed or no throw service is set, so the error
    // is reported directly, without a line or procedure.
    ThrowToRun(number);
    RunTimeError(number, -1, nullptr);
  } else {
    CompileError(number);
  }
}

void RaiseErrorInProcedure(int32_t number, int32_t procedureKind, const char* procedureName) {
  g_pending.procedureKind = procedureKind;
  g_pending.procedureName = procedureName;
  RaiseError(number);
}

void RaiseArithmeticError(int32_t number) {
  if (GetEngineMode() == EngineModeCompile) {
    const ZuEngineServices& services = ZuGetEngineServices();
    if (services.setFoldingFailure) services.setFoldingFailure();
    return;
  }
  RaiseError(number);
}

void RaiseErrorWithText(int32_t number, char* text, uint32_t length) {
  int32_t mode = GetEngineMode();
  if (mode == EngineModeCompile) {
    // The compile error takes the text as its argument; the pending text is
    // for run-time reports only.
    std::string argument(text ? text : "", text ? length & BiStringLengthMask : 0);
    // The copy above has to come first: a temporary text is gone after this call, and CompileError
    // leaves by exception in this mode, so a free placed after it would not run.
    ZuFreeTemporary(text, length);
    CompileError(number, argument.c_str());
    return;
  }
  ZuSetPendingText(text, length);
  if (mode == EngineModeRun) ThrowToRun(number);
  RunTimeError(number, -1, nullptr);
}

void RunTimeErrorAt(int32_t number, int32_t line, const BiSymbol* procedure) {
  RunTimeError(number, line, procedure);
}

void RunTimeErrorAtWithText(int32_t number, int32_t line, const BiSymbol* procedure, char* text,
                            uint32_t length) {
  ZuSetPendingText(text, length);
  RunTimeError(number, line, procedure);
}
