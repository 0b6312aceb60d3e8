#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "winmodel/winpresenter.h"

namespace wm {

// A presenter for tests: records every box and dialog it is given and
// answers them in turn from its script. With the script done it presses
// the default button.
class ScriptedDialogPresenter : public DialogPresenter {
public:
  // The next answer presses the button of that id (a message box's result,
  // a dialog's control id).
  void Press(int32_t id);
  // The next answer replaces the edit line's text, then presses the button.
  void TypeAndPress(std::string text, int32_t id);
  // The next box or dialog cannot be shown.
  void Fail();

  const std::vector<ShownBox>& Shown() const { return shown_; }
  PresentedAnswer Present(const ShownBox& shown) override;

private:
  std::deque<PresentedAnswer> script_;
  std::vector<ShownBox> shown_;
};

}  // namespace wm
