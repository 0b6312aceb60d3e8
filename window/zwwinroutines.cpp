/*
 * Wraps single window calls for beeping, stacking order, hit testing and ancestry, keeping no
 * state.
 */
#include "window/zwwinroutines.h"

#include "winmodel/winsystem.h"
#include "winmodel/winwindow.h"

void SystemBeep() { wm::MessageBeep(0xFFFFFFFF); }

int32_t SetWindowOrder(wm::HWND window, wm::HWND insertAfter) {
  return wm::SetWindowPos(window, insertAfter, 0, 0, 0, 0,
                          wm::SWP_NOSIZE | wm::SWP_NOMOVE | wm::SWP_SHOWWINDOW);
}

bool PointInBounds(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y) {
  const wm::RECT rect{left, top, right, bottom};
  // PtInRect leaves out the right and bottom edges: from 0 to 10, 9 is inside and 10 is not.
  return wm::PtInRect(&rect, wm::POINT{x, y}) != 0;
}

bool IsDescendantWindow(wm::HWND ancestor, wm::HWND window) {
  for (; window; window = wm::GetParent(window)) {
    if (window == ancestor) return true;
  }
  return false;
}
