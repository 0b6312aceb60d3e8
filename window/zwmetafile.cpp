/*
 * Loads, draws and saves Windows metafiles, either plain or behind a placeable header. A placeable
 * one goes through TakePlaceable, which sets the handle, the 40-byte header block, the extent, the
 * origin and the flag together; a plain one sets only the handle. Writing and GetData take the
 * metafile's size from that header block, so handle and header have to change together. Finish
 * clears both, and FromMemory and ReadStream call it before they take anything new.
 */
#include "window/zwmetafile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/zuunaligned.h"
#include "foundation/zutruncate.h"
#include "window/zwdc.h"
#include "winmodel/windc.h"
#include "winmodel/winmetafile.h"
#include "winmodel/winscreen.h"

namespace {

constexpr uint32_t kHeaderBlockBytes = kPlaceableHeaderBytes + kMetaHeaderBytes;
constexpr int32_t kDefaultExtent = 200;

// Coordinates are signed: 0xFFFF reads as -1.
int16_t I16At(const uint8_t* p) { return static_cast<int16_t>(ReadLittleU16(p)); }

bool HasKey(const uint8_t* data, uint64_t size) {
  // The size test comes first, so a buffer too short for the header is not read.
  return size >= kPlaceableHeaderBytes && ReadLittleU32(data) == kPlaceableKey;
}

}  // namespace

int32_t MetafileExtentToPixels(const uint8_t* header, int32_t* width, int32_t* height) {
  // The absolute value accepts a box whose sides are swapped. The subtraction is done in int, so
  // even the full 16-bit range, 65535, does not overflow.
  const int32_t boxWidth = std::abs(I16At(header + 10) - I16At(header + 6));
  const int32_t boxHeight = std::abs(I16At(header + 12) - I16At(header + 8));
  const uint16_t unitsPerInch = ReadLittleU16(header + 14);
  const wm::HDC screen = ZwScreenDC().Handle();
  const int32_t dpiX = wm::GetDeviceCaps(screen, wm::LOGPIXELSX);
  const int32_t dpiY = wm::GetDeviceCaps(screen, wm::LOGPIXELSY);
  // A box 2880 units wide at 1440 per inch is 2 inches, or 192 pixels at 96 per inch. One 10 units
  // wide comes to 0.67 and truncates to 0, and then both sides fall back to the default.
  if (unitsPerInch != 0 && dpiX > 0 && dpiY > 0) {
    *width = TruncateToInt32(double(boxWidth) / unitsPerInch * dpiX);
    *height = TruncateToInt32(double(boxHeight) / unitsPerInch * dpiY);
    if (*width != 0 && *height != 0) return 0;
  }
  *width = *height = kDefaultExtent;
  return -1;
}

void ZwMetafile::Reset() {
  ZwPicture::Reset();
  SetHandleRecord(nullptr);
  scaleX_ = scaleY_ = 1.0;
  placeable_ = false;
  SetStretched(-1);
}

uint64_t ZwMetafile::MetafileBytes() const {
  const std::vector<uint8_t>& header = GetHeader();
  // A plain metafile has no header block, so its size is 0 here, which makes WriteData refuse it.
  if (header.size() != kHeaderBlockBytes) return 0;
  return uint64_t{ReadLittleU32(header.data() + kPlaceableHeaderBytes + 6)} * 2;
}

void ZwMetafile::TakePlaceable(const uint8_t* header, wm::HMETAFILE metafile) {
  // From here on the record owns the metafile, so callers hand it over only once it has been
  // created.
  SetHandleRecord(new GdiHandleRecord(metafile, &DeleteMetafileHandle, nullptr));
  ExchangeHeader(std::vector<uint8_t>(header, header + kHeaderBlockBytes));
  int32_t width = 0, height = 0;
  // The result is ignored on purpose of the fallback: an unusable box still gives a 200 x 200
  // extent.
  MetafileExtentToPixels(header, &width, &height);
  SetExtent(width, height);
  SetOrigin(std::abs(I16At(header + 6)), std::abs(I16At(header + 8)));
  placeable_ = true;
}

int32_t ZwMetafile::ReadData(std::FILE* file) {
  const long start = std::ftell(file);
  const int64_t length = FileLength(file);
  // The old image is dropped before anything is read, so no result other than 0 leaves a picture
  // behind.
  SetHandleRecord(nullptr);
  if (start < 0 || length < start) return -1;
  uint8_t header[kHeaderBlockBytes];
  if (!ReadExactly(file, header, kPlaceableHeaderBytes) || !HasKey(header, kPlaceableHeaderBytes)) {
    std::fseek(file, start, SEEK_SET);
    return 100;
  }
  auto fail = [&] {
    std::fseek(file, start, SEEK_SET);
    return -1;
  };
  if (!ReadExactly(file, header + kPlaceableHeaderBytes, kMetaHeaderBytes)) return fail();
  const uint64_t size = uint64_t{ReadLittleU32(header + kPlaceableHeaderBytes + 6)} * 2;
  // Cannot wrap, because the placeable header has just been read in full.
  const uint64_t present = uint64_t(length - start) - kPlaceableHeaderBytes;
  // The size is checked against what the file holds before it is used for the allocation.
  if (size < kMetaHeaderBytes || size > present || size > UINT32_MAX) return fail();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // The size in the header counts the 18 header bytes already read, so reading starts again right
  // after the placeable header.
  if (std::fseek(file, start + long{kPlaceableHeaderBytes}, SEEK_SET) != 0 ||
      !ReadExactly(file, bytes.data(), bytes.size()))
    return fail();
  wm::HMETAFILE metafile = wm::SetMetaFileBitsEx(uint32_t(size), bytes.data());
  if (!metafile) return fail();
  TakePlaceable(header, metafile);
  return 0;
}

int32_t ZwMetafile::WriteData(std::FILE* file) {
  wm::HMETAFILE metafile = static_cast<wm::HMETAFILE>(GetHandle());
  const uint64_t size = MetafileBytes();
  if (!metafile || !file || size == 0) return -1;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // The bits must come to exactly the size in the kept header, or nothing is written.
  if (wm::GetMetaFileBitsEx(metafile, uint32_t(size), bytes.data()) != size) return -1;
  const bool written =
      std::fwrite(GetHeader().data(), 1, kPlaceableHeaderBytes, file) == kPlaceableHeaderBytes &&
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return written ? 0 : -1;
}

int32_t ZwMetafile::FromMemory(const uint8_t* data, uint64_t size) {
  Finish();
  if (!data || size > UINT32_MAX) return -1;
  if (!HasKey(data, size)) {
    // Without the key the bytes are tried as a plain metafile; the extent and origin stay as they
    // were.
    wm::HMETAFILE metafile = wm::SetMetaFileBitsEx(uint32_t(size), data);
    if (!metafile) return -1;
    SetHandleRecord(new GdiHandleRecord(metafile, &DeleteMetafileHandle, nullptr));
    return 0;
  }
  if (size < kHeaderBlockBytes) return -1;
  wm::HMETAFILE metafile =
      wm::SetMetaFileBitsEx(uint32_t(size - kPlaceableHeaderBytes), data + kPlaceableHeaderBytes);
  if (!metafile) return -1;
  TakePlaceable(data, metafile);
  return 0;
}

int32_t ZwMetafile::ReadStream(std::FILE* file) {
  Finish();
  if (!file) return -1;
  const long position = std::ftell(file);
  const int32_t result = ReadData(file);
  // After success the file stays just behind the metafile, ready for whatever follows it.
  if (!GetHandle() && position >= 0) std::fseek(file, position, SEEK_SET);
  return result;
}

int32_t ZwMetafile::LoadFile(const char* name, int64_t offset) {
  const ZuString path = name ? ZuString(name) : GetFileName();
  ZwFile file = ZwOpenFile(path.Text(), "rb");
  if (!file) return -1;
  if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) == 0) ReadStream(file.get());
  // A failed ReadStream is not yet an error: GetMetaFileA then tries the named file from its
  // beginning, whatever the offset.
  if (!GetHandle()) {
    if (wm::HMETAFILE metafile = wm::GetMetaFileA(path.Text()))
      SetHandleRecord(new GdiHandleRecord(metafile, &DeleteMetafileHandle, nullptr));
  }
  if (!GetHandle()) return -1;
  // The name is kept only after a successful load.
  if (name) SetFileName(name);
  return 0;
}

int32_t ZwMetafile::Draw(const ZwDrawTarget* target, const wm::RECT& rect) {
  wm::HMETAFILE metafile = static_cast<wm::HMETAFILE>(GetHandle());
  if (!metafile || !target) return -1;
  wm::HDC dc = target->dc ? target->dc : wm::GetDC(target->window);
  if (!dc) return -1;
  // The mode comes first, because the extents set below have no effect in the fixed-scale mapping
  // modes.
  const int32_t mapMode = wm::SetMapMode(dc, wm::MM_ANISOTROPIC);
  wm::POINT origin{}, windowExtent{}, viewportExtent{};
  wm::SetViewportOrgEx(dc, originX_, originY_, &origin);
  if (IsStretched()) {
    wm::SetWindowExtEx(dc, rect.right - rect.left, rect.bottom - rect.top, &windowExtent);
    wm::SetViewportExtEx(dc, rect.right - rect.left, rect.bottom - rect.top, &viewportExtent);
  } else {
    // A scale of 0 counts as 1, and the absolute values below keep a negative one from mirroring.
    // A width of 200 at 1.5 maps 200 units onto 300 pixels.
    const double x = scaleX_ == 0 ? 1.0 : scaleX_, y = scaleY_ == 0 ? 1.0 : scaleY_;
    wm::SetWindowExtEx(dc, width_, height_, &windowExtent);
    wm::SetViewportExtEx(dc, std::abs(TruncateToInt32(width_ * x)),
                         std::abs(TruncateToInt32(height_ * y)), &viewportExtent);
  }
  const int32_t played = wm::PlayMetaFile(dc, metafile);
  wm::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  // The extents are put back while the anisotropic mode still holds, since they would be ignored
  // in most others; the mode itself goes last.
  wm::SetWindowExtEx(dc, windowExtent.x, windowExtent.y, nullptr);
  wm::SetViewportExtEx(dc, viewportExtent.x, viewportExtent.y, nullptr);
  wm::SetMapMode(dc, mapMode);
  if (!target->dc) wm::ReleaseDC(target->window, dc);
  return played ? 0 : -1;
}

int32_t ZwMetafile::WriteStream(std::FILE* file) {
  return GetHandle() && placeable_ ? WriteData(file) : -1;
}

int32_t ZwMetafile::SaveFile(const char* name) {
  if (!GetHandle() || !name) return -1;
  if (placeable_) return WriteFileNamed(name);
  wm::HMETAFILE copy = wm::CopyMetaFileA(static_cast<wm::HMETAFILE>(GetHandle()), name);
  if (!copy) return -1;
  // Deleting the handle frees only the memory; the file that CopyMetaFileA wrote stays on disk.
  wm::DeleteMetaFile(copy);
  return 0;
}

int32_t ZwMetafile::GetDataSize() {
  if (!GetHandle() || GetHeader().empty()) return 0;
  // A metafile of 500 words gives 22 + 1000 = 1022 bytes, the room GetData needs in its buffer.
  return static_cast<int32_t>((placeable_ ? kPlaceableHeaderBytes : 0) + MetafileBytes());
}

int32_t ZwMetafile::GetData(uint8_t* buffer) {
  if (!buffer || !placeable_ || !GetHandle() || GetHeader().empty()) return -1;
  wm::HMETAFILE copy = wm::CopyMetaFileA(static_cast<wm::HMETAFILE>(GetHandle()), nullptr);
  if (!copy) return -1;
  std::copy_n(GetHeader().data(), kPlaceableHeaderBytes, buffer);
  const uint64_t size = MetafileBytes();
  const bool copied =
      wm::GetMetaFileBitsEx(copy, uint32_t(size), buffer + kPlaceableHeaderBytes) == size;
  wm::DeleteMetaFile(copy);
  return copied ? 0 : -1;
}

void* ZwMetafile::DuplicateHandle() {
  // The copy is independent of this picture and belongs to the caller.
  return GetHandle() ? wm::CopyMetaFileA(static_cast<wm::HMETAFILE>(GetHandle()), nullptr)
                     : nullptr;
}

ZwPicture* ZwMetafile::Clone() {
  ZwPicture* clone = CloneAs<ZwMetafile>();
  // CloneAs can hand back this same object, and then there is nothing to carry over.
  if (clone != this) {
    auto* metafile = static_cast<ZwMetafile*>(clone);
    metafile->placeable_ = placeable_;
    metafile->scaleX_ = scaleX_;
    metafile->scaleY_ = scaleY_;
  }
  return clone;
}

int16_t ZwMetafile::Finish() {
  SetHandleRecord(nullptr);
  ExchangeHeader({});
  placeable_ = false;
  return -1;
}
