#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "winmodel/wingdi.h"
#include "winmodel/winhandle.h"

// Shared by the drawing files of the window model only.

namespace wm {

// The live objects of one handle kind, each owned by its table.
template <class Record, HandleKind Kind>
class GdiTable {
public:
  static uint64_t Add(std::unique_ptr<Record> record) {
    const uint64_t handle = NewHandle(Kind, record.get());
    Objects()[handle] = std::move(record);
    return handle;
  }
  static Record* Find(uint64_t handle) {
    return static_cast<Record*>(FindHandle(handle, Kind));
  }
  static bool Remove(uint64_t handle) {
    if (!Find(handle)) return false;
    ReleaseHandle(handle);
    Objects().erase(handle);
    return true;
  }
  static int32_t Count() { return static_cast<int32_t>(Objects().size()); }
  // Forgets every object of the kind for which drop(record) holds.
  template <class Drop>
  static void RemoveIf(Drop drop) {
    auto& objects = Objects();
    for (auto it = objects.begin(); it != objects.end();) {
      if (!drop(*it->second)) {
        ++it;
        continue;
      }
      ReleaseHandle(it->first);
      it = objects.erase(it);
    }
  }

private:
  static std::unordered_map<uint64_t, std::unique_ptr<Record>>& Objects() {
    static auto* objects = new std::unordered_map<uint64_t, std::unique_ptr<Record>>;
    return *objects;
  }
};

// Pixels as COLORREF values, rows top first. A surface of 1 bit per pixel
// holds only black (0) and white (0xFFFFFF).
struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 32;
  std::vector<COLORREF> pixels;

  Surface() = default;
  Surface(int32_t w, int32_t h, int32_t bits)
      : width(w), height(h), bitsPerPixel(bits), pixels(size_t(w) * size_t(h), 0) {}
  COLORREF& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A colour as a surface of that depth holds it: on 1 bit, white stays
// white and every other colour is black.
inline COLORREF ToDepth(COLORREF color, int32_t bitsPerPixel) {
  color &= 0xFFFFFF;
  if (bitsPerPixel != 1) return color;
  return color == 0xFFFFFF ? 0xFFFFFF : 0;
}

struct BrushRecord {
  COLORREF color;
};
using Brushes = GdiTable<BrushRecord, HandleKind::Brush>;

struct BitmapRecord {
  Surface surface;
  bool stock = false;       // the default bitmap of memory DCs: never deleted
  int32_t selections = 0;   // memory DCs it is selected into
};
using Bitmaps = GdiTable<BitmapRecord, HandleKind::Bitmap>;

struct PaletteRecord {
  std::vector<PALETTEENTRY> entries;
};
using Palettes = GdiTable<PaletteRecord, HandleKind::Palette>;

struct FontRecord {
  LOGFONTA logFont;
};
using Fonts = GdiTable<FontRecord, HandleKind::Font>;

// A device context: of a window, of the screen (window NULL), or a memory
// DC that draws on the bitmap selected into it.
struct DeviceContextRecord {
  HWND window = nullptr;
  bool memory = false;
  HBITMAP bitmap = nullptr;  // memory DCs
  HFONT font = nullptr;
  HBRUSH brush = nullptr;
  HPALETTE palette = nullptr;
  int32_t mapMode = MM_TEXT;
  POINT viewportOrigin{0, 0};
  POINT windowExtent{1, 1};
  POINT viewportExtent{1, 1};
};
using DeviceContexts = GdiTable<DeviceContextRecord, HandleKind::DeviceContext>;

// What a device context draws on: its surface and where its (0, 0) lies
// and how far it reaches there.
struct DrawTarget {
  Surface* surface = nullptr;
  RECT clip{};  // in surface pixels
  POINT origin{0, 0};
};
// NULL surface for a dead device context.
DrawTarget TargetOf(HDC dc);
// The surface pixel of the DC's point (x, y); NULL when it is clipped.
inline COLORREF* PixelAt(const DrawTarget& target, int64_t x, int64_t y) {
  x += target.origin.x;
  y += target.origin.y;
  if (x < target.clip.left || y < target.clip.top || x >= target.clip.right ||
      y >= target.clip.bottom)
    return nullptr;
  return &target.surface->At(static_cast<int32_t>(x), static_cast<int32_t>(y));
}
// The stock 1 x 1 monochrome bitmap.
HBITMAP StockBitmap();
// A new bitmap owning the surface.
HBITMAP AddBitmap(Surface surface);

}  // namespace wm
