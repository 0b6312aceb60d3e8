/*
 * Acquires a device context and gives it back in the way its kind demands, along with the drawing
 * objects handed to the holder; one shared memory context is made on first use.
 */
#include "window/zwdc.h"

#include "window/zwgdifont.h"
#include "winmodel/windc.h"
#include "winmodel/wingdiobject.h"
#include "winmodel/winscreen.h"

ZwDC::ZwDC(wm::HWND window) {
  Init();
  if (window) {
    dc_ = wm::GetDC(window);
    window_ = window;
    kind_ = kWindow;
  } else {
    dc_ = wm::CreateCompatibleDC(nullptr);
    kind_ = kMemory;
  }
}

ZwDC::~ZwDC() {
  if (kind_ == kWindow) {
    wm::ReleaseDC(window_, dc_);
  } else if ((kind_ == kAdopted || kind_ == kMemory) && dc_) {
    wm::DeleteDC(dc_);
  }
  // The context goes first, since GDI does not delete an object that is still selected into one.
  if (object_) wm::DeleteObject(object_);
  delete font_;
  for (wm::HGDIOBJ extra : extra_)
    if (extra) wm::DeleteObject(extra);
}

void ZwDC::Init() {
  dc_ = nullptr;
  object_ = nullptr;
  window_ = nullptr;
  font_ = nullptr;
  extra_[0] = extra_[1] = extra_[2] = nullptr;
  kind_ = 0;
}

void ZwDC::Adopt(wm::HDC dc) {
  dc_ = dc;
  kind_ = kAdopted;
}

ZwDC& ZwScreenDC() {
  static ZwDC screen(nullptr);
  return screen;
}
