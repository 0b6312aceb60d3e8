#pragma once
#include <cstdio>

#include "winmodel/winpresenter.h"

namespace wm {

// Presents boxes and dialogs as text on the given streams: a message box,
// or a dialog without an edit line, as the console dialog; a dialog with an
// edit line as the console input box (its OK and Cancel buttons with the
// captions the dialog holds, the typed text cut to the edit line's bytes).
class ConsoleDialogPresenter : public DialogPresenter {
public:
  ConsoleDialogPresenter(FILE* in, FILE* out) : in_(in), out_(out) {}
  PresentedAnswer Present(const ShownBox& shown) override;

private:
  FILE* in_;
  FILE* out_;
};

}  // namespace wm
