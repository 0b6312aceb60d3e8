#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console_dialog.h"
#include "winmodel/wingdi.h"
#include "winmodel/wintypes.h"

namespace wm {

// The presenter through which message boxes and dialogs reach the user.
// There is no window system: the console presenter (the default) writes
// them as text through platform/console_dialog.h, and tests install a
// scripted one.

enum class Modality { Application, Task, System, Modeless };

struct ShownButton {
  std::string caption;
  int32_t id;  // the result of a message box's button, a dialog's control id
};

// What one box or dialog shows.
struct ShownBox {
  bool isDialog = false;  // a dialog made from a template, else a message box
  std::string caption;
  std::string text;  // a message box's text, a dialog's first static text
  std::vector<ShownButton> buttons;  // a dialog's visible buttons, in template order
  int defaultButton = 0;             // index into buttons
  ConsoleDialogIcon icon = ConsoleDialogIcon::None;
  Modality modality = Modality::Application;
  bool hasInput = false;  // a dialog with an edit line
  std::string input;      // its text
  size_t inputLimit = 0;  // the bytes the edit line takes
  POINT position{-1, -1};  // a dialog's top left on the screen; -1 for a message box
  HFONT font = nullptr;    // the font of a dialog's controls; NULL for the system's
};

// The user's answer: the id of the pressed button, after the edit line's
// text was replaced by typed (when set). Id 0: the box could not be shown.
struct PresentedAnswer {
  int32_t id = 0;
  std::optional<std::string> typed;
};

class DialogPresenter {
public:
  virtual ~DialogPresenter() = default;
  virtual PresentedAnswer Present(const ShownBox& shown) = 0;
};

// Installs the presenter (not owned; NULL puts the console presenter on the
// standard streams back) and answers the one it replaces.
DialogPresenter* SetDialogPresenter(DialogPresenter* presenter);
DialogPresenter& CurrentDialogPresenter();

// Installs a presenter for the life of the object, then puts the previous
// one back.
class PresenterScope {
public:
  explicit PresenterScope(DialogPresenter* presenter) : previous_(SetDialogPresenter(presenter)) {}
  ~PresenterScope() { SetDialogPresenter(previous_); }
  PresenterScope(const PresenterScope&) = delete;
  PresenterScope& operator=(const PresenterScope&) = delete;

private:
  DialogPresenter* previous_;
};

}  // namespace wm
