#pragma once
#include <cstdint>

#include "winmodel/wingdi.h"

class GdiFont;

// A holder of one device context and of the drawing objects it owns.
// Kinds: 1 the DC of a window (released with ReleaseDC), 2 an adopted DC
// (deleted with DeleteDC), 3 a memory DC compatible with the screen
// (deleted with DeleteDC); 0 holds nothing.
class ZwDC {
public:
  static constexpr int32_t kWindow = 1;
  static constexpr int32_t kAdopted = 2;
  static constexpr int32_t kMemory = 3;

  // Holds nothing.
  ZwDC() { Init(); }
  // The DC of the window, or a memory DC for NULL.
  explicit ZwDC(wm::HWND window);
  ZwDC(const ZwDC&) = delete;
  ZwDC& operator=(const ZwDC&) = delete;
  // Releases or deletes the DC by kind and deletes every owned object set.
  ~ZwDC();

  // Clears every field (kind 0) without releasing anything.
  void Init();
  // Takes the DC over (kind 2).
  void Adopt(wm::HDC dc);

  wm::HDC Handle() const { return dc_; }
  int32_t Kind() const { return kind_; }
  wm::HWND Window() const { return window_; }
  // Owned objects, deleted with the holder.
  void OwnObject(wm::HGDIOBJ object) { object_ = object; }
  void OwnFont(GdiFont* font) { font_ = font; }
  void OwnExtra(int32_t index, wm::HGDIOBJ object) { extra_[index] = object; }

private:
  wm::HDC dc_;
  wm::HGDIOBJ object_;
  wm::HWND window_;
  GdiFont* font_;
  wm::HGDIOBJ extra_[3];
  int32_t kind_;
};

// The process's screen device context (a memory DC): font enumeration and
// fonts use it.
ZwDC& ZwScreenDC();
