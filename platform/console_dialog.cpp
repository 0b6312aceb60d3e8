#include "platform/console_dialog.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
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
// included); false at the end of input. The end of input answers this
// dialog only: the stream is cleared so that the next dialog reads again,
// and the line it leaves open on the screen is ended.
bool ReadLine(FILE* in, FILE* screen, std::string& line) {
  line.clear();
  int c;
  while ((c = fgetc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (c == EOF) {
    clearerr(in);
    fputc('\n', screen);
    fflush(screen);
    if (line.empty()) return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// One line of input without the blanks around it; false at the end of input.
bool ReadAnswer(FILE* in, FILE* screen, std::string& answer) {
  if (!ReadLine(in, screen, answer)) return false;
  size_t first = answer.find_first_not_of(" \t\r");
  size_t last = answer.find_last_not_of(" \t\r");
  answer = first == std::string::npos ? std::string() : answer.substr(first, last - first + 1);
  return true;
}

bool IsTerminal(FILE* stream) { return stream != nullptr && isatty(fileno(stream)); }

bool SameTerminal(FILE* a, FILE* b) {
  struct stat first{};
  struct stat second{};
  return IsTerminal(a) && IsTerminal(b) && fstat(fileno(a), &first) == 0 &&
         fstat(fileno(b), &second) == 0 && first.st_rdev == second.st_rdev;
}

// Where a dialog whose answer is read from a terminal is shown: on that
// terminal, so that the user sees what is asked even when the program's
// output goes to a file. That is out when out is the terminal, else
// standard error when it is, else the terminal opened for the dialog.
class DialogScreen {
public:
  DialogScreen(FILE* in, FILE* out) : stream_(out) {
    if (SameTerminal(in, out)) return;
    if (SameTerminal(in, stderr)) {
      stream_ = stderr;
      return;
    }
    const char* name = ttyname(fileno(in));
    const int descriptor = name ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    if (descriptor >= 0) opened_ = fdopen(descriptor, "w");
    if (opened_ != nullptr) stream_ = opened_;
    else if (descriptor >= 0) close(descriptor);
  }
  ~DialogScreen() {
    if (opened_ != nullptr) fclose(opened_);
  }
  DialogScreen(const DialogScreen&) = delete;
  DialogScreen& operator=(const DialogScreen&) = delete;

  FILE* Stream() const { return stream_; }

private:
  FILE* stream_;
  FILE* opened_ = nullptr;
};

// A dialog that reads an answer: two buttons or more, and a terminal to
// read from.
bool AsksAtTerminal(const ConsoleDialog& dialog, FILE* in) {
  return dialog.buttons.size() >= 2 && IsTerminal(in);
}

int AskForButton(const ConsoleDialog& dialog, FILE* in, FILE* screen) {
  std::string answer;
  for (;;) {
    fputs("Answer (name or number, Enter for the default): ", screen);
    fflush(screen);
    if (!ReadAnswer(in, screen, answer)) return dialog.defaultButton;
    int chosen = MatchAnswer(dialog, answer);
    if (chosen >= 0) return chosen;
  }
}

void WriteInputBox(const ConsoleInput& input, const std::string& preset, FILE* out) {
  const char* const buttons[] = {input.okCaption != nullptr ? input.okCaption : "OK",
                                 input.cancelCaption != nullptr ? input.cancelCaption : "Cancel"};
  WriteEscaped(out, input.caption, false);
  fputc('\n', out);
  WriteTextLines(out, input.prompt);
  fputs("> ", out);
  WriteEscaped(out, preset.c_str(), false);
  fputc('\n', out);
  WriteButtons(out, buttons, 0);
  fflush(out);
}

// The edit line's text after the line typed: an empty line keeps the text
// shown, the empty-text answer clears it, any other line replaces it. False
// at the end of input (Cancel).
bool AskForText(FILE* in, FILE* screen, std::string* text) {
  if (text->empty()) {
    fputs("Answer (Enter for an empty text, end of input cancels): ", screen);
  } else {
    fprintf(screen,
            "Answer (Enter keeps the text shown, \"%s\" alone an empty text, end of input "
            "cancels): ",
            kConsoleEmptyAnswer);
  }
  fflush(screen);
  std::string line;
  if (!ReadLine(in, screen, line)) return false;
  if (line == kConsoleEmptyAnswer && !text->empty()) {
    text->clear();
  } else if (!line.empty()) {
    *text = line;
  }
  return true;
}

}  // namespace

int ConsoleDialogShow(const ConsoleDialog& dialog, FILE* in, FILE* out) {
  if (!AsksAtTerminal(dialog, in)) {
    WriteDialog(dialog, out);
    fflush(out);
    return dialog.defaultButton;
  }
  DialogScreen screen(in, out);
  WriteDialog(dialog, screen.Stream());
  return AskForButton(dialog, in, screen.Stream());
}

bool ConsoleInputShow(const ConsoleInput& input, FILE* in, FILE* out, std::string* answer) {
  std::string text = input.defaultText != nullptr ? input.defaultText : "";
  answer->clear();
  if (!IsTerminal(in)) {
    WriteInputBox(input, text, out);
  } else {
    DialogScreen screen(in, out);
    WriteInputBox(input, text, screen.Stream());
    if (!AskForText(in, screen.Stream(), &text)) return false;
  }
  *answer = text.substr(0, CodePageWholePrefix(text, input.maxBytes));
  return true;
}

void HostBeep() {
  if (!isatty(fileno(stdout))) return;
  std::fputc('\a', stdout);
  std::fflush(stdout);
}
