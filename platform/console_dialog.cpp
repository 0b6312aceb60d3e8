#include "platform/console_dialog.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codepage.h"

namespace {

bool IsControl(unsigned code) {
  return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
}

// Writes the text with every control character escaped; a line feed is kept
// as a line break when keepLineFeeds is set.
void WriteEscaped(FILE* out, const char* text, bool keepLineFeeds) {
  if (text == nullptr) return;
  size_t remaining = strlen(text);
  const char* p = text;
  while (remaining > 0) {
    unsigned code = 0;
    int length = CodePageDecode(p, remaining, &code);
    if (length <= 0) {  // a byte that is no character of the code page
      fprintf(out, "\\x%02X", static_cast<unsigned char>(*p));
      length = 1;
    } else if (code == '\n' && keepLineFeeds) {
      fputc('\n', out);
    } else if (IsControl(code)) {
      fprintf(out, length == 1 ? "\\x%02X" : "\\u%04X", code);
    } else {
      fwrite(p, 1, static_cast<size_t>(length), out);
    }
    p += length;
    remaining -= static_cast<size_t>(length);
  }
}

const char* IconTag(ConsoleDialogIcon icon) {
  switch (icon) {
    case ConsoleDialogIcon::Information: return "(i) ";
    case ConsoleDialogIcon::Warning: return "(!) ";
    case ConsoleDialogIcon::Error: return "(x) ";
    case ConsoleDialogIcon::Question: return "(?) ";
    case ConsoleDialogIcon::None: break;
  }
  return "";
}

// The text, escaped, ending with a line break of its own.
void WriteTextLines(FILE* out, const char* text) {
  WriteEscaped(out, text, true);
  if (text == nullptr || text[0] == '\0' || text[strlen(text) - 1] != '\n') fputc('\n', out);
}

void WriteButtons(FILE* out, std::span<const char* const> buttons, int defaultButton) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    bool isDefault = static_cast<int>(i) == defaultButton;
    fputs(i == 0 ? "" : "  ", out);
    fputs(isDefault ? "[" : " ", out);
    WriteEscaped(out, buttons[i], false);
    fputs(isDefault ? "]" : " ", out);
  }
  fputc('\n', out);
}

void WriteDialog(const ConsoleDialog& dialog, FILE* out) {
  fputs(IconTag(dialog.icon), out);
  WriteEscaped(out, dialog.caption, false);
  fputc('\n', out);
  WriteTextLines(out, dialog.text);
  WriteButtons(out, dialog.buttons, dialog.defaultButton);
}

// The button an answer names (by number from 1 or by name), or -1.
int MatchAnswer(const ConsoleDialog& dialog, const std::string& answer) {
  if (answer.empty()) return dialog.defaultButton;
  char* end = nullptr;
  long number = strtol(answer.c_str(), &end, 10);
  if (*end == '\0' && number >= 1 && number <= static_cast<long>(dialog.buttons.size())) {
    return static_cast<int>(number - 1);
  }
  for (size_t i = 0; i < dialog.buttons.size(); ++i) {
    if (strcasecmp(answer.c_str(), dialog.buttons[i]) == 0) return static_cast<int>(i);
  }
  return -1;
}

// One line of input without its line end (a carriage return before it
// included); false at the end of input.
bool ReadLine(FILE* in, std::string& line) {
  line.clear();
  int c;
  while ((c = fgetc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (c == EOF && line.empty()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// One line of input without the blanks around it; false at the end of input.
bool ReadAnswer(FILE* in, std::string& answer) {
  if (!ReadLine(in, answer)) return false;
  size_t first = answer.find_first_not_of(" \t\r");
  size_t last = answer.find_last_not_of(" \t\r");
  answer = first == std::string::npos ? std::string() : answer.substr(first, last - first + 1);
  return true;
}

}  // namespace

int ConsoleDialogShow(const ConsoleDialog& dialog, FILE* in, FILE* out) {
  WriteDialog(dialog, out);
  fflush(out);
  if (dialog.buttons.size() < 2 || in == nullptr || !isatty(fileno(in))) {
    return dialog.defaultButton;
  }
  std::string answer;
  for (;;) {
    fputs("Answer (name or number, Enter for the default): ", out);
    fflush(out);
    if (!ReadAnswer(in, answer)) return dialog.defaultButton;
    int chosen = MatchAnswer(dialog, answer);
    if (chosen >= 0) return chosen;
  }
}

bool ConsoleInputShow(const ConsoleInput& input, FILE* in, FILE* out, std::string* answer) {
  static constexpr const char* kButtons[] = {"OK", "Cancel"};
  std::string preset = input.defaultText != nullptr ? input.defaultText : "";
  WriteEscaped(out, input.caption, false);
  fputc('\n', out);
  WriteTextLines(out, input.prompt);
  fputs("> ", out);
  WriteEscaped(out, preset.c_str(), false);
  fputc('\n', out);
  WriteButtons(out, kButtons, 0);
  fflush(out);
  answer->clear();
  if (in != nullptr && isatty(fileno(in))) {
    fputs("Answer (Enter keeps the text shown, end of input cancels): ", out);
    fflush(out);
    std::string line;
    if (!ReadLine(in, line)) return false;
    if (!line.empty()) preset = line;
  }
  *answer = preset.substr(0, CodePageWholePrefix(preset, input.maxBytes));
  return true;
}

void HostBeep() {
  if (!isatty(fileno(stdout))) return;
  std::fputc('\a', stdout);
  std::fflush(stdout);
}
