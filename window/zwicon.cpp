/*
 * Turns one image of an icon file into a system icon handle and draws it. ReadStream checks the
 * directory, lets ChooseIconEntry pick an entry, has IconImageToBitmap make a colour bitmap and a
 * mask of that image, and builds the icon from their raw bits. The new handle goes into the
 * picture's handle record only as the last step, so a failed read leaves an earlier icon in place.
 * Draw works from that handle, and Finish drops it.
 */
#include "window/zwicon.h"

#include <algorithm>
#include <vector>

#include "foundation/zuunaligned.h"
#include "window/zwdib.h"
#include "winmodel/winbitmap.h"
#include "winmodel/winblit.h"
#include "winmodel/windc.h"
#include "winmodel/windib.h"
#include "winmodel/wingdiobject.h"
#include "winmodel/winicon.h"
#include "winmodel/winscreen.h"

namespace {

// The colour bitmap and the mask (rows top first, padded to 16 bits) of
// an image; false when the image is damaged or does not fit its entry.
bool IconImageToBitmap(const ZwFileSource& file, const uint8_t* entry, wm::HBITMAP* color,
                       std::vector<uint8_t>* mask) {
  const int32_t width = entry[0], height = entry[1];
  const uint64_t bytes = ReadLittleU32(entry + 8), offset = ReadLittleU32(entry + 12);
  // The offset is tested first, so the subtraction in the second test cannot wrap below zero.
  if (offset > file.Length() || bytes > file.Length() - offset) return false;
  const ZwByteWindow image(file, offset, bytes);
  uint8_t sizeField[4];
  if (!image.Read(0, sizeField, sizeof sizeField) || ReadLittleU32(sizeField) != kInfoHeaderBytes)
    return false;
  ZwDibLayout layout;
  const wm::POINT extent{width, height};
  if (!ReadDibLayout(image, &layout, &extent)) return false;
  const wm::BITMAPINFOHEADER& header = layout.Header();
  const uint64_t colorBytes = uint64_t(wm::DibRowBytes(width, header.biBitCount)) * uint64_t(height);
  const uint64_t maskRow = uint64_t(wm::DibRowBytes(width, 1));
  const uint64_t bitsAt = uint64_t{kInfoHeaderBytes} + layout.tableBytes;
  if (colorBytes + maskRow * uint64_t(height) > bytes - bitsAt)
    return false;
  std::vector<uint8_t> colorBits(static_cast<size_t>(colorBytes));
  std::vector<uint8_t> maskBits(static_cast<size_t>(maskRow) * size_t(height));
  if (!image.Read(bitsAt, colorBits.data(), colorBits.size()) ||
      !image.Read(bitsAt + colorBytes, maskBits.data(), maskBits.size()))
    return false;
  // With the screen's DC, CreateDIBitmap gives a bitmap in the screen's colour format, whatever
  // depth the file uses.
  wm::HDC screen = wm::GetDC(nullptr);
  *color = wm::CreateDIBitmap(screen, &header, wm::CBM_INIT, colorBits.data(), layout.Info(),
                              wm::DIB_RGB_COLORS);
  wm::ReleaseDC(nullptr, screen);
  if (!*color) return false;
  // The mask's rows go top first, as CreateIcon takes them.
  const size_t deviceRow = size_t(wm::DeviceRowBytes(width, 1));
  // Rows in the file are padded to 32 bits but these to 16: a width of 16 takes 4 bytes there and
  // 2 here. So the rows are copied one at a time, without the extra padding; with 32 rows, row 0
  // comes from file row 31.
  mask->assign(deviceRow * size_t(height), 0);
  for (int32_t row = 0; row < height; ++row)
    std::copy_n(maskBits.data() + size_t(height - 1 - row) * maskRow, deviceRow,
                mask->data() + size_t(row) * deviceRow);
  return true;
}

}  // namespace

int32_t ChooseIconEntry(const uint8_t* entries, int32_t count, int32_t wantedWidth,
                        int32_t wantedHeight, int32_t screenBits) {
  // The clamp keeps the shift count within the 64-bit type; a 4-bit screen gives a limit of 16.
  const uint64_t limit = uint64_t{1} << std::clamp(screenBits, 0, 63);
  int32_t chosen = -1;
  for (int32_t i = count - 1; i >= 0; --i) {
    const uint8_t* entry = entries + size_t(i) * kIconEntryBytes;
    if (entry[0] != wantedWidth || entry[1] != wantedHeight) continue;
    // The first match is taken whatever its colour byte, and a byte of 0 never displaces another.
    // With bytes 16, 2, 0 in file order and a limit of 16, the scan takes index 2, then 1, then 0.
    if (chosen < 0 || (entry[2] > entries[size_t(chosen) * kIconEntryBytes + 2] && entry[2] <= limit))
      chosen = i;
  }
  return chosen;
}

void ZwIcon::Reset() {
  ZwPicture::Reset();
  SetExtent(wm::GetSystemMetrics(wm::SM_CXICON), wm::GetSystemMetrics(wm::SM_CYICON));
}

int32_t ZwIcon::ReadStream(std::FILE* file) {
  if (!file) return -1;
  const long start = std::ftell(file);
  const int64_t length = FileLength(file);
  auto fail = [&] {
    if (start >= 0) std::fseek(file, start, SEEK_SET);
    return -1;
  };
  if (start < 0 || length < start) return fail();
  uint8_t directory[kIconDirectoryBytes];
  if (!ReadExactly(file, directory, sizeof directory)) return fail();
  const uint16_t count = ReadLittleU16(directory + 4);
  // The bound on count also protects the fixed entries array below, which holds kMaxIconImages
  // entries.
  if (ReadLittleU16(directory) != 0 || ReadLittleU16(directory + 2) != 1 || count == 0 ||
      count > kMaxIconImages)
    return fail();
  uint8_t entries[kMaxIconImages * kIconEntryBytes];
  if (!ReadExactly(file, entries, size_t(count) * kIconEntryBytes)) return fail();
  const int32_t width = wm::GetSystemMetrics(wm::SM_CXICON);
  const int32_t height = wm::GetSystemMetrics(wm::SM_CYICON);
  wm::HDC screen = wm::GetDC(nullptr);
  const int32_t bits = wm::GetDeviceCaps(screen, wm::BITSPIXEL);
  wm::ReleaseDC(nullptr, screen);
  const int32_t chosen = ChooseIconEntry(entries, count, width, height, bits);
  if (chosen < 0) return fail();
  const uint8_t* entry = entries + size_t(chosen) * kIconEntryBytes;
  wm::HBITMAP color = nullptr;
  std::vector<uint8_t> mask;
  // The source starts at the directory, not at the start of the file, so image offsets count from
  // there and an icon embedded in a larger file can be read.
  const ZwFileSource source(file, start, uint64_t(length - start));
  if (!IconImageToBitmap(source, entry, &color, &mask)) return fail();
  wm::BITMAP info{};
  wm::GetObjectA(color, sizeof info, &info);
  std::vector<uint8_t> colorBits(size_t(info.bmPlanes) * size_t(info.bmHeight) * size_t(info.bmWidthBytes));
  wm::GetBitmapBits(color, int32_t(colorBits.size()), colorBits.data());
  // The bits have been copied out, so the bitmap can go before CreateIcon, whose failure then
  // leaks nothing.
  wm::DeleteObject(color);
  wm::HICON icon = wm::CreateIcon(nullptr, info.bmWidth, info.bmHeight, uint8_t(info.bmPlanes),
                                  uint8_t(info.bmBitsPixel), mask.data(), colorBits.data());
  if (!icon) return fail();
  SetHandleRecord(new GdiHandleRecord(icon, &DestroyIconHandle, nullptr));
  return 0;
}

int32_t ZwIcon::LoadFile(const char* name, int64_t offset) { return ReadFileAt(name, offset); }

int32_t ZwIcon::Draw(const ZwDrawTarget* target, const wm::RECT& rect) {
  wm::HICON icon = static_cast<wm::HICON>(GetHandle());
  if (!icon || !target) return -1;
  wm::HDC dc = target->dc ? target->dc : wm::GetDC(target->window);
  if (!dc) return -1;
  int32_t result = -1;
  if (!IsStretched()) {
    result = wm::DrawIcon(dc, originX_, originY_, icon) ? 0 : -1;
  } else if (wm::HDC memory = wm::CreateCompatibleDC(dc)) {
    // Both DCs need the same mapping mode, or the source and destination sizes of the blits would
    // be in different units.
    wm::SetMapMode(memory, wm::GetMapMode(dc));
    wm::ICONINFO info{};
    if (wm::GetIconInfo(icon, &info)) {
      const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
      wm::HGDIOBJ previous = wm::SelectObject(memory, info.hbmMask);
      // The order matters: the AND keeps the target where the mask is 1 and blackens it where it
      // is 0, then the XOR lays the colour on top. Mask 1 with colour 0 leaves the target pixel as
      // it was.
      wm::StretchBlt(dc, rect.left, rect.top, w, h, memory, 0, 0, width_, height_, wm::SRCAND);
      wm::SelectObject(memory, info.hbmColor);
      wm::StretchBlt(dc, rect.left, rect.top, w, h, memory, 0, 0, width_, height_, wm::SRCINVERT);
      // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
      // GetIconInfo made both bitmaps for the caller, who has to delete them.
      wm::SelectObject(memory, previous);
      wm::DeleteObject(info.hbmMask);
      wm::DeleteObject(info.hbmColor);
      result = 0;
    }
    wm::DeleteDC(memory);
  }
  // Only a DC obtained here is released; one passed in the target stays the caller's.
  if (!target->dc) wm::ReleaseDC(target->window, dc);
  return result;
}

int16_t ZwIcon::Finish() {
  if (!GetHandleRecord()) return 0;
  SetHandleRecord(nullptr);
  return -1;
}
