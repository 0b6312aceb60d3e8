/*
 * Holds the table through which run-time errors are raised, with defaults that work before
 * anything is installed. The raising defaults show the message for the number in a box and return,
 * while the fatal one ends in ZuEndAfterFatal, which never returns. Callers read the table through
 * RunTimeHooks, and SetRunTimeHooks replaces entries in it.
 */
#include "foundation/bierrmsg.h"
#include "foundation/zuerror.h"
#include "foundation/zuerror_internal.h"

namespace {

// Takes the text through the table, so an installed messageText also serves the default raisers.
void ShowRunTimeMessage(int32_t number) {
  ZuShowMessageBox(RunTimeHooks.messageText(number), kRunTimeErrorCaption);
}

void DefaultRaiseError(int32_t number) { ShowRunTimeMessage(number); }

// The text is not shown; a temporary is freed, as its receiver must.
void DefaultRaiseErrorWithText(int32_t number, char* text, uint32_t length) {
  ZuFreeTemporary(text, length);
  ShowRunTimeMessage(number);
}

void DefaultArithmeticError(int32_t number) { ShowRunTimeMessage(number); }

void ShowFatalMessage(const char* text, const char* caption) { ZuShowMessageBox(text, caption); }

void DefaultFatalInternalError(int32_t number, int32_t /*line*/, const char* /*sourceFile*/) {
  ZuEndAfterFatal(number, RunTimeHooks.messageText(number), "Fatal Internal Error",
                  ShowFatalMessage);
}

bool DefaultQuery() { return false; }

// Constant-initialized, so the hooks already work while other files' static constructors run. The
// initializers are positional and must follow the field order.
constinit RunTimeHookTable g_hooks = {
    DefaultRaiseError, DefaultRaiseErrorWithText, DefaultArithmeticError,
    DefaultFatalInternalError, MessageText, DefaultQuery, DefaultQuery, DefaultQuery,
};

}  // namespace

const RunTimeHookTable& RunTimeHooks = g_hooks;

void SetRunTimeHooks(const char* (*messageText)(int32_t number),
                     void (*raiseError)(int32_t number),
                     void (*raiseErrorWithText)(int32_t number, char* text, uint32_t length),
                     void (*raiseArithmeticError)(int32_t number),
                     void (*fatalInternalError)(int32_t number, int32_t line,
                                                const char* sourceFile),
                     bool (*strictQuery)(), bool (*baseOneQuery)(), bool (*compareTextQuery)()) {
  // NULL leaves an entry as it is; it does not bring back the default.
  if (messageText) g_hooks.messageText = messageText;
  if (raiseError) g_hooks.raiseError = raiseError;
  if (raiseErrorWithText) g_hooks.raiseErrorWithText = raiseErrorWithText;
  if (raiseArithmeticError) g_hooks.raiseArithmeticError = raiseArithmeticError;
  if (fatalInternalError) g_hooks.fatalInternalError = fatalInternalError;
  if (strictQuery) g_hooks.strictQuery = strictQuery;
  if (baseOneQuery) g_hooks.baseOneQuery = baseOneQuery;
  if (compareTextQuery) g_hooks.compareTextQuery = compareTextQuery;
}
