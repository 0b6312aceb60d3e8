/*
 * Shows message boxes and input boxes through the wm window layer. ZwShowInputBox keeps its
 * request on the stack and passes the address through DialogBoxParamA to InputDialogProc, which
 * stores it in the dialog's user data, fills the controls from it and writes the answer back on
 * OK. The answer is then copied to one string shared by all calls, which is why the next input box
 * overwrites it.
 */
#include "host/hostdialogs.h"

#include <string>

#include "foundation/zucatalog.h"
#include "window/zwscale.h"
#include "winmodel/windialog.h"
#include "winmodel/windialog_template.h"
#include "winmodel/winmsgbox.h"
#include "winmodel/winscreen.h"
#include "winmodel/winsystem.h"
#include "winmodel/winwindow.h"

namespace {

// The edit line is read into 255 bytes with its terminator.
constexpr int32_t kInputBufferBytes = 255;

// What one input box asks and answers.
struct InputRequest {
  const char* prompt;
  const char* title;
  const char* defaultText;
  bool placed;       // else centred
  wm::POINT corner;  // the dialog's top left in pixels, when placed
  // Written only on OK, so it stays empty after Cancel.
  std::string answer;
};

// The text of the last input box's answer.
std::string& KeptAnswer() {
  // Never destroyed, so a returned pointer does not dangle while static objects are torn down at
  // exit.
  static auto* answer = new std::string;
  return *answer;
}

std::string CatalogText(int32_t id, const char* defaultText) {
  return ZuCatalog(ZuCatalogFileName).GetMessage(id, defaultText).Text();
}

void Place(wm::HWND dialog, const InputRequest& request) {
  wm::POINT corner = request.corner;
  if (!request.placed) {
    wm::RECT rect{};
    wm::GetWindowRect(dialog, &rect);
    // Half the space left over goes on each side: a 300 pixel dialog on a 1024 pixel screen starts
    // at x = 362.
    corner = {(wm::Screen().width - (rect.right - rect.left)) / 2,
              (wm::Screen().height - (rect.bottom - rect.top)) / 2};
  }
  wm::SetWindowPos(dialog, wm::HWND_TOP, corner.x, corner.y, 0, 0,
                   wm::SWP_NOSIZE | wm::SWP_NOZORDER | wm::SWP_NOREDRAW);
}

void FillIn(wm::HWND dialog, const InputRequest& request) {
  Place(dialog, request);
  wm::SetWindowTextA(dialog, request.title);
  wm::SetDlgItemTextA(dialog, wm::InputDialogPromptId, request.prompt);
  wm::SetDlgItemTextA(dialog, wm::InputDialogEditId, request.defaultText);
  wm::SetDlgItemTextA(dialog, wm::IDOK, CatalogText(4, "OK").c_str());
  wm::SetDlgItemTextA(dialog, wm::IDCANCEL, CatalogText(5, "Cancel").c_str());
  wm::ShowWindow(wm::GetDlgItem(dialog, wm::InputDialogHelpId), wm::SW_HIDE);
}

wm::LONG_PTR InputDialogProc(wm::HWND dialog, wm::UINT message, wm::WPARAM wParam,
                             wm::LPARAM lParam) {
  if (message == wm::WM_INITDIALOG) {
    // Must be stored now, since lParam carries the request only in this message and the OK branch
    // needs it later.
    wm::SetWindowLongPtrA(dialog, wm::GWLP_USERDATA, lParam);
    FillIn(dialog, *reinterpret_cast<const InputRequest*>(lParam));
    return 1;
  }
  if (message != wm::WM_COMMAND || (wParam != wm::IDOK && wParam != wm::IDCANCEL)) return 0;
  if (wParam == wm::IDOK) {
    auto* request =
        reinterpret_cast<InputRequest*>(wm::GetWindowLongPtrA(dialog, wm::GWLP_USERDATA));
    char text[kInputBufferBytes];
    wm::GetDlgItemTextA(dialog, wm::InputDialogEditId, text, kInputBufferBytes);
    request->answer = text;
  }
  wm::EndDialog(dialog, static_cast<intptr_t>(wParam));
  return 1;
}

}  // namespace

int16_t ZwShowMessageBox(const char* text, int16_t type, const char* title) {
  // Unsigned first, so that a negative type does not spread its sign into the higher flag bits.
  // For example, 0x1124 keeps 0x124 and adds MB_SYSTEMMODAL.
  auto bits = static_cast<uint16_t>(type);
  wm::UINT flags = (bits & 0x377u) | ((bits & 0x1000u) != 0 ? wm::MB_SYSTEMMODAL : wm::MB_TASKMODAL);
  wm::MessageBeep(0xFFFFFFFFu);
  int32_t answer = wm::MessageBoxA(nullptr, text != nullptr ? text : title, title, flags);
  // A result outside the button range, such as the 0 of a box that could not be shown, counts as
  // Cancel.
  return static_cast<int16_t>(answer >= wm::IDOK && answer <= wm::IDNO ? answer : wm::IDCANCEL);
}

const char* ZwShowInputBox(const char* prompt, const char* title, const char* defaultText,
                           int16_t x, int16_t y) {
  InputRequest request{prompt != nullptr ? prompt : "", title != nullptr ? title : "",
                       defaultText != nullptr ? defaultText : "", false, {0, 0}, {}};
  // A negative x or y centres the dialog, and so does a corner that scales to pixel (0, 0); x = 0
  // with a y of some pixels is still placed.
  if (x >= 0 && y >= 0) {
    request.corner = {ToPixelsX(nullptr, x), ToPixelsY(nullptr, y)};
    request.placed = request.corner.x != 0 || request.corner.y != 0;
  }
  wm::DialogBoxParamA(nullptr, wm::MakeIntResource(wm::InputDialogTemplateId), nullptr,
                      InputDialogProc, reinterpret_cast<wm::LPARAM>(&request));
  KeptAnswer() = request.answer;
  return KeptAnswer().c_str();
}
