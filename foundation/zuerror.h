#pragma once
#include <cstdarg>
#include <cstdint>
#include <type_traits>

#include "foundation/bistringcell.h"
#include "foundation/zuengine.h"

// Error raising and reporting. The raisers decide by the engine mode whether
// an error is a run-time error or a compile error; the reporters hand the
// message to the engine's error hook, write the error log and, where the
// error is shown, build the text of a message box. Fatal and internal errors
// end what is running: the compile (mode 4), the run (mode 2, as run-time
// error 51), the image read in progress, or else the process (or, in the
// adapter library, the current call) through ZuFatalExit.
//
// Message arguments are C varargs read as 32-bit integers ("h": 16 bits;
// "l" and "L" change nothing) or as texts; the templates below refuse any
// other argument type at compile time.

template <typename T>
inline constexpr bool IsMessageArgument =
    (std::is_integral_v<T> && sizeof(T) <= 4) || std::is_same_v<T, char*> ||
    std::is_same_v<T, const char*>;

// ErrorFormat also reads "%S" (const BiString*) and "%C" (Currency, int64_t).
template <typename T>
inline constexpr bool IsErrorFormatArgument =
    IsMessageArgument<T> || std::is_same_v<T, const BiString*> || std::is_same_v<T, BiString*> ||
    std::is_same_v<T, int64_t>;

// Raisers.

// Mode 2: ThrowRunTimeError, then, should it return, RunTimeError(number,
// -1, NULL). Other modes: CompileError(number).
void RaiseError(int32_t number);
// Names the member (kind 1 constructor, 2 destructor, 3 copy constructor,
// 4 method, 5 property) that the display shows for a failing code block,
// then RaiseError. The name is kept, not copied, until the next display.
void RaiseErrorInProcedure(int32_t number, int32_t procedureKind, const char* procedureName);
// Mode 4: marks the constant folding as failed and reports nothing; other
// modes as RaiseError.
void RaiseArithmeticError(int32_t number);
// The text (length word bit 31 = temporary, which the reporter frees) fills
// the message's "%s". Mode 2: ThrowRunTimeError; mode 4: a compile error;
// otherwise (or when the throw returns) RunTimeError(number, -1, NULL).
void RaiseErrorWithText(int32_t number, char* text, uint32_t length);
// Forgets what a raiser left for the next report (its text, freed when a
// temporary, and its member's name): the error was trapped, so no report
// of it comes, and what it named may be gone before the next one.
void DropPendingError();
// The evaluator's report after its recovery jump.
void RunTimeErrorAt(int32_t number, int32_t line, const BiSymbol* procedure);
void RunTimeErrorAtWithText(int32_t number, int32_t line, const BiSymbol* procedure, char* text,
                            uint32_t length);

// Reporters.

// The caption of the message box that shows a run-time error.
inline constexpr char kRunTimeErrorCaption[] = "Runtime Error";

// Reports a run-time error at the line (-1: none) of the procedure (or
// NULL): error hook, error log, then the message box "Runtime Error" unless
// the innermost call frame is borrowed by an expression procedure.
void RunTimeError(int32_t number, int32_t line, const BiSymbol* procedure);
// How many run-time errors were shown in their message box since the
// process began: a host compares the count before and after a run, since an
// error no handler took in a nested run (a destructor, an event handler)
// is shown and the run goes on.
uint32_t RunTimeErrorsShown();
// Shows "<text> in module (M) procedure (P) line (L)" in a message box
// (style 48) under the caption; parts without a module, procedure or line
// (0 and 65535 are none) are left out. Clears the pending member context.
void FormatErrorDisplay(const char* text, const char* caption, const uint16_t* line,
                        const BiSymbol* procedure, const BiSymbol* module);

// C varargs forms; call them through the checked templates below, which
// pass the number of arguments that follow. A message whose conversions do
// not match that number is shown as it stands, reading no argument.
int32_t CompileErrorVarargs(int32_t number, int32_t argumentCount, ...);
void CompileWarningVarargs(int32_t number, int32_t argumentCount, ...);
[[noreturn]] void FatalErrorVarargs(int32_t number, int32_t argumentCount, ...);
[[noreturn]] void InternalErrorVarargs(int32_t number, int32_t argumentCount, ...);
const char* ErrorFormatVarargs(const char* format, ...);

// Reports a compile error at the error position: error hook, error log, the
// compile-error flag. In mode 4 it abandons the compile (throws
// ZuCompileAbandon with 1); otherwise it returns the engine mode.
template <typename... Args>
int32_t CompileError(int32_t number, Args... args) {
  static_assert((IsMessageArgument<Args> && ...), "message arguments are 32-bit values or texts");
  return CompileErrorVarargs(number, static_cast<int32_t>(sizeof...(Args)), args...);
}

// As CompileError with "Warning: " before the text; no log, no flag, and
// the compile goes on.
template <typename... Args>
void CompileWarning(int32_t number, Args... args) {
  static_assert((IsMessageArgument<Args> && ...), "message arguments are 32-bit values or texts");
  CompileWarningVarargs(number, static_cast<int32_t>(sizeof...(Args)), args...);
}

// "Fatal error: <message>\n", shown with the current procedure and module
// when the process is to end.
template <typename... Args>
[[noreturn]] void FatalError(int32_t number, Args... args) {
  static_assert((IsMessageArgument<Args> && ...), "message arguments are 32-bit values or texts");
  FatalErrorVarargs(number, static_cast<int32_t>(sizeof...(Args)), args...);
}

// "Internal error: <message>\n"; -1 takes the source line and file name, -5
// a type name, -7 an opcode number. In capture mode (see below) the text is
// kept rather than shown.
template <typename... Args>
[[noreturn]] void InternalError(int32_t number, Args... args) {
  static_assert((IsMessageArgument<Args> && ...), "message arguments are 32-bit values or texts");
  InternalErrorVarargs(number, static_cast<int32_t>(sizeof...(Args)), args...);
}

// InternalError(number, line, sourceFile), the form the run-time hooks hold.
[[noreturn]] void InternalErrorAt(int32_t number, int32_t line, const char* sourceFile);

// Maps the parser's own error texts to compile errors; sets the
// compile-error flag. Returns what CompileError returns, or 0.
int32_t ParseErrorText(const char* text);

// A printf subset into the process-wide error format buffer: "%%", "%c",
// "%s", "%S", "%C", "%d", "%i", "%u", "%o", "%x", "%X", each with an
// optional size letter and nothing else. Valid until the next call.
const char* ErrorVFormat(const char* format, va_list args);

template <typename... Args>
const char* ErrorFormat(const char* format, Args... args) {
  static_assert((IsErrorFormatArgument<Args> && ...), "unsupported ErrorFormat argument");
  return ErrorFormatVarargs(format, args...);
}

// Frees the error format buffer (the compile entries call it when they
// finish). Returns 0.
int32_t FreeErrorFormatBuffer();

// The compile-error flag: set by every compile error, cleared and read by
// the build entry.
int32_t GetCompileErrorFlag();
void SetCompileErrorFlag(int32_t flag);

// The internal-error mode word (0 at load). While it is negative an
// internal error keeps its text, sets the word to 1 and shows nothing.
int32_t GetInternalErrorMode();
void SetInternalErrorMode(int32_t mode);
// The text kept by the last internal error in capture mode, or NULL.
const char* CapturedInternalErrorText();

// The eight hook slots through which the run-time library raises errors,
// asks for message texts and reads three module options. They hold defaults
// that work before the engine starts: the raisers show the message text in
// a "Runtime Error" message box and return, the fatal hook shows it under
// "Fatal Internal Error" and ends what is running, the message-text hook is
// MessageText and the queries answer false.
struct RunTimeHookTable {
  void (*raiseError)(int32_t number);
  void (*raiseErrorWithText)(int32_t number, char* text, uint32_t length);
  void (*raiseArithmeticError)(int32_t number);
  void (*fatalInternalError)(int32_t number, int32_t line, const char* sourceFile);
  const char* (*messageText)(int32_t number);
  bool (*strictQuery)();
  bool (*baseOneQuery)();
  bool (*compareTextQuery)();
};

extern const RunTimeHookTable& RunTimeHooks;

// Each non-NULL argument replaces its slot; NULL leaves the slot as it is.
// Note the order: the message-text hook comes first.
void SetRunTimeHooks(const char* (*messageText)(int32_t number),
                     void (*raiseError)(int32_t number),
                     void (*raiseErrorWithText)(int32_t number, char* text, uint32_t length),
                     void (*raiseArithmeticError)(int32_t number),
                     void (*fatalInternalError)(int32_t number, int32_t line,
                                                const char* sourceFile),
                     bool (*strictQuery)(), bool (*baseOneQuery)(), bool (*compareTextQuery)());
