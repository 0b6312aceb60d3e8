#pragma once
#include <cstdio>
#include <span>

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

// Writes the dialog to out and returns the index of the chosen button. The
// answer (a button's name, case ignored, or its number; an empty line takes
// the default) is read from in only when there is a choice and in is a
// terminal; otherwise, or at the end of input, the default is taken.
int ConsoleDialogShow(const ConsoleDialog& dialog, FILE* in, FILE* out);
