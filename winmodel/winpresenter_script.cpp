/*
 * Answers are queued ahead of time, and each Present call records its box and takes the oldest
 * one, without checking its id against the buttons.
 */
#include "winmodel/winpresenter_script.h"

#include <utility>

namespace wm {

void ScriptedDialogPresenter::Press(int32_t id) { script_.push_back({id, std::nullopt}); }

void ScriptedDialogPresenter::TypeAndPress(std::string text, int32_t id) {
  script_.push_back({id, std::move(text)});
}

void ScriptedDialogPresenter::Fail() { script_.push_back({}); }

PresentedAnswer ScriptedDialogPresenter::Present(const ShownBox& shown) {
  shown_.push_back(shown);
  if (script_.empty()) {
    // No button means no default to press, so the answer is id 0, as after Fail.
    if (shown.buttons.empty()) return {};
    return {shown.buttons[static_cast<size_t>(shown.defaultButton)].id, std::nullopt};
  }
  PresentedAnswer answer = std::move(script_.front());
  script_.pop_front();
  return answer;
}

}  // namespace wm
