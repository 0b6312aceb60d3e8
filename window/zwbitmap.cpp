/*
 * Holds a bitmap picture as a GDI handle record and turns it into DIB bytes for files and memory.
 * Loading builds the new record first and only then drops the old one through Finish, so a failed
 * load keeps the present picture. Records are installed through SetHandleRecord, which also brings
 * the extent into line with the bitmap; drawing and duplicating rely on that extent. Each object
 * is listed by address from Reset until its destructor.
 */
#include "window/zwbitmap.h"

#include <algorithm>

#include "foundation/zumap.h"
#include "window/zwdib.h"
#include "winmodel/winbitmap.h"
#include "winmodel/winblit.h"
#include "winmodel/windc.h"
#include "winmodel/wingdiobject.h"
#include "winmodel/winscreen.h"

namespace {

constexpr size_t kWritePiece = 32768;

// Allocated and not deleted, so a bitmap destroyed during program exit can still take itself off
// the list.
ZuIntMap& BitmapList() {
  static auto* bitmaps = new ZuIntMap;
  return *bitmaps;
}

// Writes in pieces of at most 32768 bytes; true when all went.
bool WritePieces(std::FILE* file, const uint8_t* bytes, size_t size) {
  // For example, 70000 bytes go as 32768, 32768 and 4464. A short write stops the loop, and the
  // pieces already written stay in the file.
  for (size_t done = 0; done < size;) {
    const size_t piece = std::min(kWritePiece, size - done);
    if (std::fwrite(bytes + done, 1, piece, file) != piece) return false;
    done += piece;
  }
  return true;
}

}  // namespace

ZwBitmap::~ZwBitmap() {
  BitmapList().Remove(reinterpret_cast<intptr_t>(this));
  SetHandleRecord(nullptr);
}

// The constructor calls this too. The key is the object's own address, so a repeated Reset sets
// the same entry again.
void ZwBitmap::Reset() {
  BitmapList().Set(reinterpret_cast<intptr_t>(this), this);
  color_ = 0xC0C0C0;
  ZwPicture::Reset();
}

int32_t ZwBitmap::FromMemory(const uint8_t* data, uint64_t size) {
  GdiHandleRecord* record = DibFromMemory(data, size);
  if (!record) return -1;
  Finish();
  SetHandleRecord(record);
  return 0;
}

int32_t ZwBitmap::ReadStream(std::FILE* file) {
  GdiHandleRecord* record = file ? ReadDib(file) : nullptr;
  if (!record) return -1;
  Finish();
  SetHandleRecord(record);
  return 0;
}

int32_t ZwBitmap::LoadFile(const char* name, int64_t offset) { return ReadFileAt(name, offset); }

int32_t ZwBitmap::Draw(const ZwDrawTarget* target, const wm::RECT& rect) {
  wm::HBITMAP bitmap = static_cast<wm::HBITMAP>(GetHandle());
  if (!bitmap || !target) return -1;
  // A DC supplied by the target is borrowed; one fetched here from the window is released at the
  // end.
  wm::HDC dc = target->dc ? target->dc : wm::GetDC(target->window);
  if (!dc) return -1;
  wm::HDC memory = wm::CreateCompatibleDC(dc);
  wm::HGDIOBJ previous = wm::SelectObject(memory, bitmap);
  wm::HPALETTE palette = GetHandleRecord()->Palette();
  wm::HPALETTE previousPalette = palette ? wm::SelectPalette(dc, palette, 0) : nullptr;
  // Realized before the blit, so that the bitmap's colours are mapped through its palette when it
  // has one.
  wm::RealizePalette(dc);
  // Only the stretched form uses rect; the other draws at the picture's own origin and size.
  const int32_t drawn =
      IsStretched()
          ? wm::StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           memory, 0, 0, width_, height_, wm::SRCCOPY)
          : wm::BitBlt(dc, originX_, originY_, width_, height_, memory, 0, 0, wm::SRCCOPY);
  if (palette) wm::SelectPalette(dc, previousPalette, 0);
  // The bitmap is selected out again before its DC goes, since GDI lets a bitmap be in only one DC
  // at a time.
  wm::SelectObject(memory, previous);
  wm::DeleteDC(memory);
  if (!target->dc) wm::ReleaseDC(target->window, dc);
  return drawn ? 0 : -1;
}

std::vector<uint8_t> ZwBitmap::Dib(uint8_t* fileHeader) const {
  GdiHandleRecord* record = GetHandleRecord();
  if (!record) return {};
  return BitmapToDib(static_cast<wm::HBITMAP>(record->Handle()), record->Palette(), fileHeader);
}

int32_t ZwBitmap::WriteStream(std::FILE* file) {
  uint8_t fileHeader[kBitmapFileHeaderBytes];
  // A null file gives an empty DIB, so it fails by the same test as a missing bitmap, before
  // anything is written.
  const std::vector<uint8_t> dib = file ? Dib(fileHeader) : std::vector<uint8_t>{};
  if (dib.empty()) return -1;
  const bool written = std::fwrite(fileHeader, 1, sizeof fileHeader, file) == sizeof fileHeader &&
                       WritePieces(file, dib.data(), dib.size());
  return written ? 0 : -1;
}

int32_t ZwBitmap::SaveFile(const char* name) { return WriteFileNamed(name); }

int32_t ZwBitmap::GetDataSize() {
  wm::BITMAP bitmap{};
  if (!GetHandle() || wm::GetObjectA(GetHandle(), sizeof bitmap, &bitmap) != int32_t(sizeof bitmap))
    return 0;
  wm::BITMAPINFOHEADER header{};
  FillBitmapInfoHeader(&header, bitmap);
  return static_cast<int32_t>(kInfoHeaderBytes + DibColorCount(header, false) + header.biSizeImage);
}

// No buffer size is passed: the caller must provide room for the whole DIB.
int32_t ZwBitmap::GetData(uint8_t* buffer) {
  uint8_t fileHeader[kBitmapFileHeaderBytes];
  const std::vector<uint8_t> dib = buffer ? Dib(fileHeader) : std::vector<uint8_t>{};
  if (dib.empty()) return -1;
  for (size_t done = 0; done < dib.size(); done += kWritePiece)
    std::copy_n(dib.data() + done, std::min(kWritePiece, dib.size() - done), buffer + done);
  return 0;
}

void* ZwBitmap::DuplicateHandle() {
  wm::HBITMAP bitmap = static_cast<wm::HBITMAP>(GetHandle());
  if (!bitmap) return nullptr;
  wm::HDC screen = wm::GetDC(nullptr);
  // Made compatible with the screen, so the copy takes the screen's colour format, whatever the
  // source has.
  wm::HBITMAP copy = wm::CreateCompatibleBitmap(screen, width_, height_);
  wm::HDC from = wm::CreateCompatibleDC(screen);
  wm::HDC to = wm::CreateCompatibleDC(screen);
  wm::HGDIOBJ oldFrom = wm::SelectObject(from, bitmap);
  wm::HGDIOBJ oldTo = wm::SelectObject(to, copy);
  // When no copy could be made only the blit is skipped; the DCs are still released and null is
  // returned.
  if (copy) wm::BitBlt(to, 0, 0, width_, height_, from, 0, 0, wm::SRCCOPY);
  wm::SelectObject(from, oldFrom);
  wm::SelectObject(to, oldTo);
  wm::DeleteDC(from);
  wm::DeleteDC(to);
  wm::ReleaseDC(nullptr, screen);
  return copy;
}

// A null record skips the size query, so this override sets no new extent then.
void ZwBitmap::SetHandleRecord(GdiHandleRecord* record) {
  ZwPicture::SetHandleRecord(record);
  wm::BITMAP bitmap{};
  if (record && wm::GetObjectA(record->Handle(), sizeof bitmap, &bitmap) == int32_t(sizeof bitmap))
    SetExtent(bitmap.bmWidth, bitmap.bmHeight);
}

// The -1 is returned in every case; the loaders ignore it.
int16_t ZwBitmap::Finish() {
  SetHandleRecord(nullptr);
  return -1;
}

// Compares the address without following it, so a pointer to a deleted picture may be passed.
bool IsListedBitmap(const void* pointer) {
  return BitmapList().Contains(reinterpret_cast<intptr_t>(pointer));
}
