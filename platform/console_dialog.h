#pragma once
#include <cstdio>
#include <span>
#include <string>

// Message boxes and dialogs as text on the console: the caption, the text
// and the buttons. Control characters in any of them are shown escaped
// ("\x1B"), never sent raw to the terminal; a line feed in the text starts a
// new line.

enum class ConsoleDialogIcon { None, Information, Warning, Error, Question };

struct ConsoleDialog {
  const char* caption;
  const char* text;
  ConsoleDialogIcon icon;
  std::span<const char* const> buttons;
  int defaultButton;  // index into buttons
};

// Writes the dialog and returns the index of the chosen button. The answer
// (a button's name, case ignored, or its number; an empty line takes the
// default) is read from in only when there is a choice and in is a
// terminal; otherwise the dialog goes to out and the default is taken. A
// dialog that reads its answer is shown on that terminal: out when it is
// the terminal, else standard error when that is, else the terminal
// itself, so that a program whose output goes to a file still shows what
// it asks. The end of input takes the default and answers this dialog
// only: the next one reads again.
int ConsoleDialogShow(const ConsoleDialog& dialog, FILE* in, FILE* out);

// The answer typed alone at a terminal that empties an input box's text
// (Enter keeps the text shown).
inline constexpr const char kConsoleEmptyAnswer[] = "-";

// An input box: a caption, a prompt and an edit line preset with a default
// text, with two buttons, the first the default.
struct ConsoleInput {
  const char* caption;
  const char* prompt;
  const char* defaultText;
  size_t maxBytes;                       // the edit line keeps at most this many bytes
  const char* okCaption = nullptr;       // NULL shows "OK"
  const char* cancelCaption = nullptr;   // NULL shows "Cancel"
};

// Writes the input box: the caption, the prompt, the edit line ("> " and
// the default text) and the buttons, OK the default. When in is a
// terminal, the box is shown there (as ConsoleDialogShow shows a dialog)
// and one line is read from it: an empty line keeps the default text,
// kConsoleEmptyAnswer alone empties it, any other line replaces it, and
// the end of input is Cancel (for this box only). Otherwise the box goes
// to out and OK is taken with the default text. Returns true for OK with
// the text in *answer (cut to at most maxBytes bytes, on a whole
// character), false for Cancel with *answer empty.
bool ConsoleInputShow(const ConsoleInput& input, FILE* in, FILE* out, std::string* answer);

// The simple beep: the BEL character on standard output, only when it is a
// terminal.
void HostBeep();
