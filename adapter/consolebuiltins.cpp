#include "adapter/consolebuiltins.h"

#include <cstdio>
#include <string>

#include "adapter/adapterstate.h"
#include "engine/ziinterp_error.h"
#include "engine/ziprogram.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerrlog.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "values/bistringvalue.h"

extern char** environ;

namespace {

// An answer line holds at most this many characters.
constexpr int kAnswerCharacters = 256;
constexpr int32_t kEnvironmentEntries = 255;

std::string TextOf(const BiString& value) {
  return value.text != nullptr ? std::string(value.text, value.length & BiStringLengthMask)
                               : std::string();
}

// One line from standard input; false at the end of input.
bool ReadAnswer(std::string* line) {
  char buffer[kAnswerCharacters + 1];
  if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) return false;
  *line = buffer;
  return true;
}

BiString EmptyString() { return BiString{SharedEmptyText(), 0, 0}; }

// What a message box that ends a server run tells the caller: a run-time
// error's number (the current program's latest error), the procedure and
// line, then its message ("11 in procedure (P) line (9): Division by zero
// detected"), so that a caller's 70 bytes hold where it happened; or the
// box's own text.
std::string RunEndText(const std::string& shown, const std::string& caption) {
  ZiProgramDecl* program = Adapter().currentProgram;
  if (caption == kRunTimeErrorCaption && program != nullptr && program->Errors().Count() > 0) {
    const ZuPtrArray& errors = program->Errors();
    auto* error = static_cast<const ZiError*>(errors.GetAt(errors.Count() - 1));
    const std::string number = std::to_string(error->Code());
    // The box shows the message followed by where it happened.
    const std::string message = error->Message() != nullptr ? error->Message() : "";
    if (message.empty() || shown.size() <= message.size() || shown.compare(0, message.size(), message) != 0)
      return number + " " + shown;
    return number + shown.substr(message.size()) + ": " + message;
  }
  return "MsgBox " + caption + ": " + shown;
}

}  // namespace

int16_t ConsoleMsgBox(BiString text, int32_t type, BiString title) {
  std::string shown = TextOf(text), caption = TextOf(title);
  FreeTemporaryString(text.text, text.length);
  FreeTemporaryString(title.text, title.length);
  char line[64];
  std::snprintf(line, sizeof line, "MsgBox (type = 0x%X, title = ", static_cast<unsigned>(type));
  std::string message = line + caption + ") " + shown + ":";
  std::printf("%s\n", message.c_str());
  std::fflush(stdout);
  if (Adapter().serverRun) {
    // Nobody answers inside the server: the box is logged and the call ends.
    Record_LogMsg(message.c_str());
    Adapter().runEndText = RunEndText(shown, caption);
    throw ZuEndOfCall{kMsgAbnormallyTerminated};
  }
  std::string answer;
  ReadAnswer(&answer);
  return 0;
}

BiString ConsoleInputBox(BiString prompt, BiString title, BiString defaultText) {
  FreeTemporaryString(title.text, title.length);
  std::printf("%s:", TextOf(prompt).c_str());
  std::fflush(stdout);
  FreeTemporaryString(prompt.text, prompt.length);
  std::string answer;
  if (!ReadAnswer(&answer)) {
    FreeTemporaryString(defaultText.text, defaultText.length);
    return EmptyString();
  }
  if (answer == "\n") {
    if ((defaultText.length & BiStringTemporary) != 0) return defaultText;
    return TemporaryStringOf(TextOf(defaultText));
  }
  FreeTemporaryString(defaultText.text, defaultText.length);
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  if (answer.empty()) return EmptyString();
  return TemporaryStringOf(answer);
}

void ConsoleBeep() {
  std::printf("%c", 7);
  std::fflush(stdout);
}

BiString ConsoleCommand() { return EmptyString(); }

BiString ConsoleEnvironIdx(int32_t index) {
  if (index < 1 || index > kEnvironmentEntries) {
    RunTimeHooks.raiseError(kInvalidArgument);
    return EmptyString();
  }
  for (int32_t i = 1; environ != nullptr && environ[i - 1] != nullptr; ++i) {
    if (i == index) return TemporaryStringOf(environ[i - 1]);
  }
  return EmptyString();
}
