/*
 * Deletes and describes drawing objects of several kinds: each call asks the handle for its kind
 * and then goes to that kind's table. Deleting frees the record the table owns, while describing
 * copies out a plain record. Other kinds, device contexts among them, answer 0.
 */
#include "winmodel/wingdiobject.h"

#include <cstring>

#include "winmodel/winbitmap.h"
#include "winmodel/wingdi_internal.h"

namespace wm {
namespace {

template <class Record>
int32_t CopyRecord(const Record& record, int32_t size, void* buffer) {
  // A NULL buffer is tested first, so size does not matter then. A short buffer gets nothing
  // rather than part of the record, and a longer one is filled only up to the record's size.
  constexpr int32_t kSize = static_cast<int32_t>(sizeof(Record));
  if (!buffer) return kSize;
  if (size < kSize) return 0;
  std::memcpy(buffer, &record, sizeof(Record));
  return kSize;
}

BITMAP BitmapOf(const Surface& surface) {
  return BITMAP{0,
                surface.width,
                surface.height,
                DeviceRowBytes(surface.width, surface.bitsPerPixel),
                1,
                static_cast<uint16_t>(surface.bitsPerPixel),
                nullptr};
}

}  // namespace

int32_t DeleteObject(HGDIOBJ object) {
  const uint64_t handle = HandleValue(object);
  switch (KindOfHandle(handle)) {
    case HandleKind::Brush: return Brushes::Remove(handle);
    case HandleKind::Bitmap: {
      BitmapRecord* bitmap = Bitmaps::Find(handle);
      if (!bitmap) return 0;
      if (bitmap->stock) return 1;
      // A bitmap selected into two memory DCs must leave both before it can be deleted; until then
      // it stays alive and the answer is 0.
      return bitmap->selections == 0 && Bitmaps::Remove(handle);
    }
    case HandleKind::Palette: return Palettes::Remove(handle);
    case HandleKind::Font: return Fonts::Remove(handle);
    default: return 0;
  }
}

int32_t GetObjectA(HGDIOBJ object, int32_t size, void* buffer) {
  const uint64_t handle = HandleValue(object);
  switch (KindOfHandle(handle)) {
    case HandleKind::Bitmap: {
      BitmapRecord* bitmap = Bitmaps::Find(handle);
      return bitmap ? CopyRecord(BitmapOf(bitmap->surface), size, buffer) : 0;
    }
    case HandleKind::Font: {
      FontRecord* font = Fonts::Find(handle);
      return font ? CopyRecord(font->logFont, size, buffer) : 0;
    }
    case HandleKind::Palette: {
      PaletteRecord* palette = Palettes::Find(handle);
      // The cast picks the record type, so a palette of 16 entries writes the value 16 and answers
      // 2 bytes.
      return palette ? CopyRecord(static_cast<uint16_t>(palette->entries.size()), size, buffer) : 0;
    }
    default: return 0;
  }
}

}  // namespace wm
