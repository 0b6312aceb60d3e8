#pragma once
#include <cstdint>
#include <cstdio>

// Message boxes, exits and the error printers through which library code
// reports problems it cannot return. A message box is text on the console
// (see platform/console_dialog.h).

// Size of the message-box text buffer; longer texts are cut at a character
// boundary.
inline constexpr int ZuMessageBoxBufferSize = 2304;

// The exit code of a fatal exit.
inline constexpr int32_t ZuFatalExitCode = 3;

// Formats the text and shows it in a box captioned "Information" on the
// given stream; returns the text's length, or -1 without showing anything
// when the stream is standard input.
int ZuMessageBoxPrintf(FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Empties the answer, shows "Unable to display input box" captioned "Error"
// and returns NULL.
char* ZuInputBoxUnavailable(char* answer);

// What ZuExit calls to end the process. The default exits with the code; a
// host that must outlive a fatal error (the adapter library) installs one
// that ends the current call by throwing instead. A hook that returns is
// followed by exit(code).
using ZuFatalExitHook = void (*)(int32_t code);
// Installs a hook (NULL restores the default); returns the previous one.
ZuFatalExitHook ZuSetFatalExitHook(ZuFatalExitHook hook);

// Ends the process (or, through an installed hook, the call) with the code.
[[noreturn]] void ZuExit(int32_t code);
// ZuExit with ZuFatalExitCode.
[[noreturn]] void ZuFatalExit();

// Shows "Fatal Error:\n<text>\n" on standard error, then ZuFatalExit.
[[noreturn]] void ZuReportFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows "Error:\n<text>\n" on standard error and returns.
void ZuReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Asks for input: there is no input box, so the answer is emptied and the
// result is NULL (ZuInputBoxUnavailable).
char* ZuAskInput(int32_t request, char* answer);
