#pragma once
#include <cstdint>

#include "compiler/bitoken.h"

struct BiSymbol;

// The scanner: turns the characters of the source layer into tokens, one
// per call. A word's meaning depends on the symbol tables and on the parse
// context, and the scanner rewrites its input in small ways so that the
// grammar stays simple: a "(" that opens an index or argument list comes
// back as a token of its own (282 or 284), a ":" is inserted after a Then
// or Else that a statement follows on the same line, and words that are
// both keywords and built-in functions are renamed ("_Left", "_Error", ...)
// to find the built-in form.

// The parser's token source: a new current token, filled by ScanToken and
// recorded as the last completed one. Returns its code, 0 at the end.
int32_t NextToken();
// Fills the current token and returns its code; 0 at the end of input, and
// again on every further call.
int32_t ScanToken();

// A host variable of an embedded SQL statement, after its first letter:
// the variable that the word (with its type suffix) names. A word that
// names nothing is declared implicitly, as a name used in a procedure's
// body is, and the name is shown on standard output. *position receives
// where the word stands.
BiSymbol* ScanHostVariable(int32_t first, BiSourcePosition* position);

// Whether the next character after blanks and line continuations is "." or
// "!" (a member access follows); the character is left unread.
bool PeekMemberAccess();

// Whether an Object variable's class leads, through default members, to a
// procedure, an array or a property with parameters as its default.
bool HasCallableDefault(const BiSymbol* variable);

// Where only labels can follow (after GoTo, GoSub, Resume and in the label
// list of On ... GoTo): every word and number is then a label.
void SetLabelMode(bool on);
// Forgets that the previous token was a "." (the parse context is reset).
void ClearScannerAfterDot();
// Puts the scanner back at the start of a line with no pending marker and
// frees every token (after a failed compile).
void ResetScanner();
// Closes the source input (CloseSource) and releases the scanner's text
// buffer; the next input starts with the scanner reset.
void CloseScanner();

// What the scanner shares with the parser's actions and the engine glue.
struct ScannerSharedState {
  bool printStatement;      // Print or "?" was read; the statement actions clear it
  BiSymbol* memberContext;  // the variable whose member names follow a "."
  // Set before a debugger statement is compiled: one "@" at the start of
  // the text is the expression marker (token 273).
  bool expressionMarkerPending;
};
inline ScannerSharedState ScannerShared{};

// The declaration actions the scanner calls; each may be null, and then
// nothing happens.
struct ScannerDeclarationActions {
  // A word that names nothing, followed by "." or "!": an object variable
  // declared implicitly.
  void (*declareImplicitObject)(const char* name, const BiSourcePosition& position);
  // A word that names nothing, followed by "(": a function or array used
  // before its declaration.
  void (*declareImplicitFunction)(const char* name, const BiSourcePosition& position);
  // Whether a named constant's value is known, a pending value (a forward
  // reference) computed first. Without it: unless the constant is a
  // placeholder (declared only).
  bool (*constantValueKnown)(BiSymbol* constant);
  // The class of the Object that a late-bound member gives when a "."
  // follows it, made for the position; null leaves it the plain Object.
  BiSymbol* (*lateBoundResultClass)(const BiSourcePosition& position);
};
inline ScannerDeclarationActions ScannerActions{};
