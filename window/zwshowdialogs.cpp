/*
 * Each call builds a dialog object, runs it to its end and deletes it. The input box's answer
 * outlives its dialog in one string shared by all calls, so a new call overwrites the previous
 * answer.
 */
#include "window/zwshowdialogs.h"

#include <cstdlib>

#include "foundation/zustring.h"
#include "window/zwsimpledialogs.h"
#include "winmodel/winsystem.h"

namespace {

// The message box's style value.
constexpr int32_t kMessageBoxStyle = 2;

ZuString* keptAnswer = nullptr;

void ReleaseKeptAnswer() {
  delete keptAnswer;
  keptAnswer = nullptr;
}

// The text of the last input box's answer, kept until the process ends.
ZuString& KeptAnswer() {
  if (!keptAnswer) {
    keptAnswer = new ZuString;
    // Registered only when the string is created, so repeated calls do not pile up exit handlers.
    std::atexit(ReleaseKeptAnswer);
  }
  return *keptAnswer;
}

}  // namespace

int16_t ZwShowMessageBox(GuiComponent* owner, const char* text, int16_t type, const char* title) {
  auto* box = new ZwSimpleMsgBox(title, owner, text, kMessageBoxStyle, type);
  wm::MessageBeep(0xFFFFFFFFu);
  const int16_t answer = box->Run();
  delete box;
  return answer;
}

const char* ZwShowInputBox(GuiComponent* owner, const char* prompt, const char* title,
                           const char* defaultText, int16_t x, int16_t y) {
  ZuString& kept = KeptAnswer();
  auto* box = new ZwSimpleSelectionBox(prompt, owner, title);
  if (x >= 0 && y >= 0) box->SetPosition(x, y);
  box->SetDefaultText(defaultText);
  // Copied before the box is deleted, since the answer may point into the box's own text.
  kept.AssignCStr(box->GetInput());
  delete box;
  return kept.Text();
}
