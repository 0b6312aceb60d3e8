/*
 * Counts beeps and resets the model by calling each part's own reset.
 */
#include "winmodel/winsystem.h"

#include "platform/console_dialog.h"
#include "winmodel/winwindow_internal.h"

namespace wm {
namespace {

int32_t g_beeps = 0;

}  // namespace

int32_t MessageBeep(UINT /*type*/) {
  ++g_beeps;
  HostBeep();
  return 1;
}

int32_t BeepCount() { return g_beeps; }

int32_t WinHelpA(HWND /*window*/, LPCSTR /*helpFile*/, UINT /*command*/, ULONG_PTR /*data*/) {
  return 0;
}

void ResetModel() {
  // Windows go first, because their procedures still run during destruction and may touch the
  // state cleared below.
  ResetWindows();
  ResetQueue();
  ResetInput();
  ResetScreenDevices();
}

}  // namespace wm
