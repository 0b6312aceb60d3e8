/*
 * Makes, reads back, draws and destroys icons, each kept in a table as two surfaces, a mask and a
 * colour image. Creation sends both bit arrays through the bitmap code and takes the surfaces out
 * of the bitmaps it makes; drawing combines them pixel by pixel with the target's surface.
 */
#include "winmodel/winicon.h"

#include "winmodel/winbitmap.h"
#include "winmodel/wingdi_internal.h"
#include "winmodel/wingdiobject.h"

namespace wm {
namespace {

struct IconRecord {
  Surface mask;
  Surface color;
};
using Icons = GdiTable<IconRecord, HandleKind::Icon>;

constexpr int32_t kIconSize = 32;

// The surface of bits made as a bitmap; false when they make none.
bool SurfaceOf(int32_t width, int32_t height, UINT bitsPerPixel, const void* bits,
               Surface* surface) {
  HBITMAP bitmap = CreateBitmap(width, height, 1, bitsPerPixel, bits);
  BitmapRecord* record = Bitmaps::Find(HandleValue(bitmap));
  if (!record) return false;
  *surface = std::move(record->surface);
  // The surface has been moved out by now, so the temporary bitmap goes without taking the pixels
  // with it.
  DeleteObject(bitmap);
  return true;
}

}  // namespace

int32_t GetSystemMetrics(int32_t index) {
  return index == SM_CXICON || index == SM_CYICON ? kIconSize : 0;
}

HICON CreateIcon(HINSTANCE /*instance*/, int32_t width, int32_t height, uint8_t planes,
                 uint8_t bitsPerPixel, const void* maskBits, const void* colorBits) {
  if (!maskBits || !colorBits) return nullptr;
  auto record = std::make_unique<IconRecord>();
  // The record is not in the table yet, so if either image fails, returning frees whatever the
  // other one made.
  if (!SurfaceOf(width, height, 1, maskBits, &record->mask) ||
      !SurfaceOf(width, height, UINT(planes) * bitsPerPixel, colorBits, &record->color))
    return nullptr;
  return HandleOf<HICON>(Icons::Add(std::move(record)));
}

// The hot spot is reported as the centre of the mask: (16, 16) for a 32 x 32 icon.
int32_t GetIconInfo(HICON icon, ICONINFO* info) {
  IconRecord* record = Icons::Find(HandleValue(icon));
  if (!record || !info) return 0;
  *info = ICONINFO{1, uint32_t(record->mask.width / 2), uint32_t(record->mask.height / 2),
                   AddBitmap(record->mask), AddBitmap(record->color)};
  return 1;
}

int32_t DrawIcon(HDC dc, int32_t x, int32_t y, HICON icon) {
  IconRecord* record = Icons::Find(HandleValue(icon));
  const DrawTarget target = TargetOf(dc);
  if (!record || !target.surface) return 0;
  const int32_t depth = target.surface->bitsPerPixel;
  for (int32_t j = 0; j < record->mask.height; ++j) {
    for (int32_t i = 0; i < record->mask.width; ++i) {
      // The sums are 64-bit so that a position near the int32_t limits cannot overflow. A pixel
      // the target does not give is skipped, and the rest of the icon is still drawn.
      COLORREF* pixel = PixelAt(target, int64_t{x} + i, int64_t{y} + j);
      // Where the mask is 0 the colour replaces the pixel; where the mask has every bit set and
      // the colour is 0, the pixel keeps its value going into ToDepth.
      if (pixel) *pixel = ToDepth((*pixel & record->mask.At(i, j)) ^ record->color.At(i, j), depth);
    }
  }
  return 1;
}

int32_t DestroyIcon(HICON icon) { return Icons::Remove(HandleValue(icon)); }

int32_t LiveIconCount() { return Icons::Count(); }

}  // namespace wm
