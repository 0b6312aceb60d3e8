#pragma once
// State and helpers shared by the error raisers, reporters and the error log.
#include <cstdarg>
#include <cstdint>

#include "foundation/bistringcell.h"
#include "foundation/zuengine.h"

// The context a raiser leaves for the next report. It outlives the
// evaluator's recovery jump between the two.
struct ZuPendingError {
  BiString text;               // fills the message's "%s"; empty when none
  int32_t procedureKind;       // 0 none, 1 to 5 the member kinds
  const char* procedureName;   // the member's name, NULL when none
};

ZuPendingError& ZuPending();

// Sets the pending text (its receiver now owns a temporary); a temporary
// still pending from an error never reported is freed.
void ZuSetPendingText(char* text, uint32_t length);
// Frees a temporary text of non-zero length through the run-time library.
void ZuFreeTemporary(char* text, uint32_t length);

// Reports a compile message at the position: the compile-error flag and the
// error log (for errors, not warnings), then the error hook, which takes the
// text (a ZuMalloc block).
void ZuReportCompileMessage(int32_t number, char* text, const BiSourcePosition& position,
                            bool flagAndLog);

// What fatal and internal errors do once their text is built: mode 4
// reports it as a compile error and abandons the compile; mode 2 raises
// run-time error 51; an image read fails; otherwise show (when given) shows
// it and ZuFatalExit ends the process or the call.
[[noreturn]] void ZuEndAfterFatal(int32_t number, const char* text, const char* caption,
                                  void (*show)(const char* text, const char* caption));

// The message formatted by ErrorVFormat when its conversions number
// argumentCount; otherwise the message as it stands, so that an argument
// the caller did not pass is never read. "" for NULL.
const char* ZuFormatMessage(const char* message, int32_t argumentCount, va_list args);

// Shows a text in the MsgBox routine (style 48) as two temporaries; on
// standard error as a console dialog when there is no routine.
void ZuShowMessageBox(const char* text, const char* caption);

// The engine services, each answering "none" when it is not there.
const char* ZuSymbolName(const BiSymbol* symbol);  // "" for none
int32_t ZuSymbolKind(const BiSymbol* symbol);     // 0 for none
BiSymbol* ZuSymbolParent(const BiSymbol* symbol);
ZiDecl* ZuSymbolDeclaration(const BiSymbol* symbol);
BiSymbol* ZuCurrentModule();
