/*
 * Keeps device contexts as records in a handle table, along with the objects selected into them
 * and their mapping values. A memory DC starts on the shared stock bitmap, SelectObject exchanges
 * its objects, and DeleteDC releases its bitmap. The selections count of a bitmap must rise and
 * fall with the DCs that hold it, since SelectBitmap relies on it to keep a bitmap out of a second
 * DC.
 */
#include "winmodel/windc.h"

#include <cstring>

#include "winmodel/wingdi_internal.h"

namespace wm {
namespace {

DeviceContextRecord* Find(HDC dc) { return DeviceContexts::Find(HandleValue(dc)); }

HDC AddDeviceContext(std::unique_ptr<DeviceContextRecord> record) {
  return HandleOf<HDC>(DeviceContexts::Add(std::move(record)));
}

HGDIOBJ SelectBitmap(DeviceContextRecord* record, HBITMAP bitmap) {
  BitmapRecord* incoming = Bitmaps::Find(HandleValue(bitmap));
  if (!record->memory || !incoming) return nullptr;
  // Selecting the bitmap already held must return before the next check, which would refuse it
  // because this DC's own selection is counted.
  if (bitmap == record->bitmap) return bitmap;
  // The stock bitmap is exempt because every new memory DC holds it at the same time.
  if (incoming->selections > 0 && !incoming->stock) return nullptr;
  // The counts change only after the checks have passed, so a refused selection leaves both
  // bitmaps and the DC as they were.
  if (BitmapRecord* outgoing = Bitmaps::Find(HandleValue(record->bitmap))) --outgoing->selections;
  ++incoming->selections;
  HBITMAP previous = record->bitmap;
  record->bitmap = bitmap;
  return previous;
}

// Stores a value in the field the member pointer names and hands back the old one. For a dead DC
// it answers 0 and leaves previous untouched.
template <class Value>
int32_t Exchange(HDC dc, Value DeviceContextRecord::*field, Value value, Value* previous) {
  DeviceContextRecord* record = Find(dc);
  if (!record) return 0;
  if (previous) *previous = record->*field;
  record->*field = value;
  return 1;
}

}  // namespace

HBITMAP StockBitmap() {
  // Made on the first call and shared from then on.
  static HBITMAP stock = [] {
    HBITMAP bitmap = AddBitmap(Surface(1, 1, 1));
    Bitmaps::Find(HandleValue(bitmap))->stock = true;
    return bitmap;
  }();
  return stock;
}

HDC CreateCompatibleDC(HDC dc) {
  // NULL stands for the screen and is accepted; a handle that is given must be live.
  if (dc && !Find(dc)) return nullptr;
  auto record = std::make_unique<DeviceContextRecord>();
  record->memory = true;
  record->bitmap = StockBitmap();
  ++Bitmaps::Find(HandleValue(record->bitmap))->selections;
  return AddDeviceContext(std::move(record));
}

HDC CreateDCA(LPCSTR driver, LPCSTR /*device*/, LPCSTR /*output*/, const void* /*mode*/) {
  if (!driver || std::strcmp(driver, "DISPLAY") != 0) return nullptr;
  // No bitmap is selected and the memory flag is not set, because such a DC draws on the screen.
  return AddDeviceContext(std::make_unique<DeviceContextRecord>());
}

int32_t DeleteDC(HDC dc) {
  DeviceContextRecord* record = Find(dc);
  if (!record) return 0;
  // The count is lowered while the record still names its bitmap; otherwise the bitmap would seem
  // in use and no other DC could select it.
  if (BitmapRecord* bitmap = Bitmaps::Find(HandleValue(record->bitmap))) --bitmap->selections;
  return DeviceContexts::Remove(HandleValue(dc));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContextRecord* record = Find(dc);
  if (!record) return nullptr;
  const uint64_t handle = HandleValue(object);
  // The handle's kind decides which table to search and makes the casts valid. Fonts and brushes
  // are not counted, so one may be in several DCs. A palette handle ends in the default case and
  // has to go through SelectPalette.
  switch (KindOfHandle(handle)) {
    case HandleKind::Bitmap: return SelectBitmap(record, static_cast<HBITMAP>(object));
    case HandleKind::Font: {
      if (!Fonts::Find(handle)) return nullptr;
      HFONT previous = record->font;
      record->font = static_cast<HFONT>(object);
      return previous;
    }
    case HandleKind::Brush: {
      if (!Brushes::Find(handle)) return nullptr;
      HBRUSH previous = record->brush;
      record->brush = static_cast<HBRUSH>(object);
      return previous;
    }
    default: return nullptr;
  }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, int32_t /*forceBackground*/) {
  DeviceContextRecord* record = Find(dc);
  // NULL deselects the palette. A NULL answer can mean a failure or that no palette was selected
  // before.
  if (!record || (palette && !Palettes::Find(HandleValue(palette)))) return nullptr;
  HPALETTE previous = record->palette;
  record->palette = palette;
  return previous;
}

UINT RealizePalette(HDC dc) {
  DeviceContextRecord* record = Find(dc);
  PaletteRecord* palette = record ? Palettes::Find(HandleValue(record->palette)) : nullptr;
  return palette ? static_cast<UINT>(palette->entries.size()) : 0;
}

HGDIOBJ GetCurrentObject(HDC dc, HandleKind kind) {
  DeviceContextRecord* record = Find(dc);
  if (!record) return nullptr;
  switch (kind) {
    case HandleKind::Bitmap: return record->bitmap;
    case HandleKind::Font: return record->font;
    case HandleKind::Brush: return record->brush;
    case HandleKind::Palette: return record->palette;
    default: return nullptr;
  }
}

int32_t SetMapMode(HDC dc, int32_t mode) {
  int32_t previous = 0;
  // previous stays 0 when the DC is dead, so both paths then answer 0.
  return Exchange(dc, &DeviceContextRecord::mapMode, mode, &previous) ? previous : 0;
}

int32_t GetMapMode(HDC dc) {
  DeviceContextRecord* record = Find(dc);
  return record ? record->mapMode : 0;
}

int32_t SetViewportOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
  return Exchange(dc, &DeviceContextRecord::viewportOrigin, POINT{x, y}, previous);
}

int32_t SetWindowExtEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
  return Exchange(dc, &DeviceContextRecord::windowExtent, POINT{x, y}, previous);
}

int32_t SetViewportExtEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
  return Exchange(dc, &DeviceContextRecord::viewportExtent, POINT{x, y}, previous);
}

int32_t LiveDeviceContextCount() { return DeviceContexts::Count(); }

}  // namespace wm
