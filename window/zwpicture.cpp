/*
 * Holds what the picture formats have in common: handles shared by count and the file handling
 * around each format's stream code. A picture's count tells how many hold the picture, a record's
 * count how many pictures hold its handle. Cloning can share the record, so the handle is freed
 * when the last of them gives it up.
 */
#include "window/zwpicture.h"

#include "foundation/zumap.h"
#include "winmodel/wingdiobject.h"
#include "winmodel/winicon.h"
#include "winmodel/winmetafile.h"

namespace {

// The live pictures, keyed by address.
ZuIntMap& PictureSet() {
  // The set is not deleted at exit, so pictures destroyed that late can still leave it.
  static auto* pictures = new ZuIntMap;
  return *pictures;
}

intptr_t KeyOf(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

}  // namespace

GdiHandleRecord::~GdiHandleRecord() {
  if (count != 0) return;
  if (deleter_ && handle_) deleter_(handle_);
  if (palette_) wm::DeleteObject(palette_);
}

int16_t DeleteBitmapHandle(void* handle) {
  return handle && wm::DeleteObject(handle) ? -1 : 0;
}

int16_t DeleteMetafileHandle(void* handle) {
  return handle && wm::DeleteMetaFile(static_cast<wm::HMETAFILE>(handle)) ? -1 : 0;
}

int16_t DestroyIconHandle(void* handle) {
  return handle && wm::DestroyIcon(static_cast<wm::HICON>(handle)) ? -1 : 0;
}

ZwPicture::ZwPicture() { PictureSet().Set(KeyOf(this), this); }

ZwPicture::~ZwPicture() { PictureSet().Remove(KeyOf(this)); }

void ZwPicture::Reset() {
  originX_ = originY_ = 0;
  width_ = height_ = 0;
  header_.clear();
  // The record is forgotten without lowering its count; SetHandleRecord(nullptr) is what gives the
  // reference back.
  record_ = nullptr;
  count_ = 0;
  flags_ &= ~kStretched;
}

void ZwPicture::SetHandleRecord(GdiHandleRecord* record) {
  if (record_ && --record_->count <= 0) {
    record_->count = 0;
    if (record_->deleter_ && record_->handle_) record_->deleter_(record_->handle_);
    // The handle is already freed, so clearing the deleter keeps the destructor from freeing it
    // twice. The destructor, which needs the count of 0 set above, then deletes just the palette.
    record_->deleter_ = nullptr;
    delete record_;
  }
  record_ = record;
  if (record_) ++record_->count;
}

int32_t ZwPicture::Release() {
  // Counts 0 and 1 both end here, so a picture nobody held can be released too; a count of 2
  // answers 1.
  if (count_ < 2) {
    delete this;
    return 0;
  }
  return --count_;
}

int32_t ZwPicture::GetExtent(int32_t* width, int32_t* height) const {
  *width = width_;
  *height = height_;
  return 0;
}

void ZwPicture::SetExtent(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
}

int32_t ZwPicture::GetOrigin(int32_t* x, int32_t* y) const {
  *x = originX_;
  *y = originY_;
  return 0;
}

void ZwPicture::SetOrigin(int32_t x, int32_t y) {
  originX_ = x;
  originY_ = y;
}

void ZwPicture::SetStretched(int16_t stretched) {
  if (stretched == -1)
    flags_ |= kStretched;
  else
    flags_ &= ~kStretched;
}

std::vector<uint8_t> ZwPicture::ExchangeHeader(std::vector<uint8_t> header) {
  header_.swap(header);
  return header;
}

ZwPicture* ZwPicture::ShareInto(ZwPicture* copy) {
  copy->SetHandleRecord(record_);
  copy->SetExtent(width_, height_);
  copy->SetOrigin(originX_, originY_);
  copy->header_ = header_;
  copy->flags_ = flags_;
  copy->AddRef();
  return copy;
}

int32_t ZwPicture::ReadFileAt(const char* name, int64_t offset) {
  const ZuString stored = fileName_;
  ZwFile file = ZwOpenFile(name ? name : stored.Text(), "rb");
  if (!file || std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return -1;
  const int32_t result = ReadStream(file.get());
  if (result == 0 && name) SetFileName(name);
  return result;
}

int32_t ZwPicture::WriteFileNamed(const char* name) {
  ZwFile file = ZwOpenFile(name, "w+b");
  if (!file) return -1;
  const int32_t result = WriteStream(file.get());
  // Buffered bytes may be written only on closing, so a failing fclose fails the save. release()
  // prevents a second close.
  return std::fclose(file.release()) == 0 ? result : -1;
}

int16_t IsRegisteredPicture(const void* pointer) {
  // The pointer is looked up as a number and not followed, so it may point to a picture already
  // deleted.
  return PictureSet().Contains(KeyOf(pointer)) ? -1 : 0;
}

bool ReadExactly(std::FILE* file, void* buffer, size_t size) {
  return std::fread(buffer, 1, size, file) == size;
}

int64_t FileLength(std::FILE* file) {
  const long position = std::ftell(file);
  if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file);
  std::fseek(file, position, SEEK_SET);
  return length;
}
