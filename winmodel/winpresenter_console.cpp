/*
 * Turns a box into one call of the console input box or console dialog and maps the outcome back
 * to a button id.
 */
#include "winmodel/winpresenter_console.h"

#include <string>
#include <vector>

namespace wm {

namespace {

// The caption of the dialog's button with that id; NULL when it has none.
const char* CaptionOf(const ShownBox& shown, int32_t id) {
  for (const ShownButton& button : shown.buttons) {
    if (button.id == id) return button.caption.c_str();
  }
  return nullptr;
}

}  // namespace

PresentedAnswer ConsoleDialogPresenter::Present(const ShownBox& shown) {
  // An edit line decides the path: the answer is then IDOK with the text or IDCANCEL without any,
  // whatever ids the buttons carry.
  if (shown.hasInput) {
    std::string answer;
    if (!ConsoleInputShow({shown.caption.c_str(), shown.text.c_str(), shown.input.c_str(),
                           shown.inputLimit, CaptionOf(shown, IDOK), CaptionOf(shown, IDCANCEL)},
                          in_, out_, &answer)) {
      return {IDCANCEL, std::nullopt};
    }
    return {IDOK, answer};
  }
  if (shown.buttons.empty()) return {};
  // The names point into the captions of shown, which outlives the call.
  std::vector<const char*> names;
  for (const ShownButton& button : shown.buttons) names.push_back(button.caption.c_str());
  int chosen = ConsoleDialogShow(
      {shown.caption.c_str(), shown.text.c_str(), shown.icon, names, shown.defaultButton}, in_,
      out_);
  // The choice is an index: with buttons Yes (6) and No (7), 1 answers 7.
  return {shown.buttons[static_cast<size_t>(chosen)].id, std::nullopt};
}

}  // namespace wm
