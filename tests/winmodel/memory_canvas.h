#pragma once
#include <cstdint>

#include "winmodel/winbitmap.h"
#include "winmodel/winblit.h"
#include "winmodel/wincolor.h"
#include "winmodel/windc.h"
#include "winmodel/wingdiobject.h"

// A memory DC holding a new bitmap of the depth (32 bits unless given),
// filled with the colour (black unless given). The window model's tests and
// the window layer's draw on it.
struct MemoryCanvas {
  MemoryCanvas(int32_t width, int32_t height, uint32_t bits = 32, wm::COLORREF fill = 0) {
    dc = wm::CreateCompatibleDC(nullptr);
    bitmap = wm::CreateBitmap(width, height, 1, bits, nullptr);
    previous = wm::SelectObject(dc, bitmap);
    wm::HBRUSH brush = wm::CreateSolidBrush(fill);
    wm::RECT all{0, 0, width, height};
    wm::FillRect(dc, &all, brush);
    wm::DeleteObject(brush);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  ~MemoryCanvas() {
    wm::SelectObject(dc, previous);
    wm::DeleteDC(dc);
    wm::DeleteObject(bitmap);
  }
  wm::HDC dc;
  wm::HBITMAP bitmap;
  wm::HGDIOBJ previous;
};
