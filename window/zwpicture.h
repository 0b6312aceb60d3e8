#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/zustring.h"
#include "winmodel/wingdi.h"

// What a picture draws on: a device context, or NULL and the window whose
// DC is taken for the drawing.
struct ZwDrawTarget {
  wm::HDC dc;
  wm::HWND window;
};

// An open file, closed when it goes.
using ZwFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
inline ZwFile ZwOpenFile(const char* path, const char* mode) {
  return ZwFile(path ? std::fopen(path, mode) : nullptr, &std::fclose);
}

// Deletes a GDI handle: -1 when it was deleted, else 0.
using ZwHandleDeleter = int16_t (*)(void* handle);

// A GDI handle shared by pictures, with the palette that goes with it.
class GdiHandleRecord {
public:
  GdiHandleRecord(void* handle, ZwHandleDeleter deleter, wm::HPALETTE palette)
      : handle_(handle), deleter_(deleter), palette_(palette) {}
  GdiHandleRecord(const GdiHandleRecord&) = delete;
  GdiHandleRecord& operator=(const GdiHandleRecord&) = delete;
  // Only at count 0: the deleter runs on the handle and the palette is
  // deleted.
  virtual ~GdiHandleRecord();

  void* Handle() const { return handle_; }
  wm::HPALETTE Palette() const { return palette_; }
  int32_t count = 0;

private:
  void* handle_;
  ZwHandleDeleter deleter_;
  wm::HPALETTE palette_;

  friend class ZwPicture;
};

int16_t DeleteBitmapHandle(void* handle);
int16_t DeleteMetafileHandle(void* handle);
int16_t DestroyIconHandle(void* handle);

// The picture base: a reference-counted image with an origin, an extent in
// pixels, a file name and a stretch flag, holding one reference on its
// handle record. Every picture is in the picture set while it lives.
class ZwPicture {
public:
  ZwPicture();
  ZwPicture(const ZwPicture&) = delete;
  ZwPicture& operator=(const ZwPicture&) = delete;
  // Leaves the picture set.
  virtual ~ZwPicture();

  // Origin, extent, header, handle record and count cleared; not stretched.
  virtual void Reset();
  virtual int32_t FromMemory(const uint8_t* data, uint64_t size) = 0;
  // Reads the image at the file's position; a failure leaves the position.
  virtual int32_t ReadStream(std::FILE* file) = 0;
  // Opens the file (NULL: the stored name) and reads at the offset.
  virtual int32_t LoadFile(const char* name, int64_t offset) = 0;
  virtual int32_t Draw(const ZwDrawTarget* target, const wm::RECT& rect) = 0;
  virtual int32_t WriteStream(std::FILE* file) = 0;
  virtual int32_t SaveFile(const char* name) = 0;
  virtual int32_t ClipboardFormat() = 0;
  virtual int32_t GetDataSize() = 0;
  virtual int32_t GetData(uint8_t* buffer) = 0;
  virtual void* DuplicateHandle() = 0;
  virtual ZwPicture* Clone() = 0;
  virtual GdiHandleRecord* GetHandleRecord() const { return record_; }
  // Drops the old record (deleted with its handle when no picture holds it
  // any more) and holds the new one (NULL: none).
  virtual void SetHandleRecord(GdiHandleRecord* record);
  // NULL without a record.
  virtual void* GetHandle() const { return record_ ? record_->Handle() : nullptr; }
  virtual int16_t Finish() { return 0; }
  virtual void AddRef() { ++count_; }
  // Below 2 the picture is deleted: 0; else count - 1, answered.
  virtual int32_t Release();
  virtual int32_t GetRefCount() const { return count_; }

  int32_t GetExtent(int32_t* width, int32_t* height) const;
  void SetExtent(int32_t width, int32_t height);
  int32_t GetOrigin(int32_t* x, int32_t* y) const;
  void SetOrigin(int32_t x, int32_t y);
  ZuString GetFileName() const { return fileName_; }
  void SetFileName(const char* name) { fileName_ = ZuString(name); }
  int16_t IsStretched() const { return (flags_ & kStretched) ? -1 : 0; }
  // -1 sets the flag, any other value clears it.
  void SetStretched(int16_t stretched);
  // The format header (metafiles keep theirs): the old one is answered.
  std::vector<uint8_t> ExchangeHeader(std::vector<uint8_t> header);
  const std::vector<uint8_t>& GetHeader() const { return header_; }

protected:
  // LoadFile's common course: opens the name (NULL: the stored name) with
  // mode "rb", seeks to the offset and runs ReadStream; on success with a
  // name given, the name is stored. -1 when the file does not open.
  int32_t ReadFileAt(const char* name, int64_t offset);
  // SaveFile's common course: opens the name with mode "w+b" and runs
  // WriteStream; -1 when either fails.
  int32_t WriteFileNamed(const char* name);

  // Clone's rule: a picture nobody holds is held and answered itself;
  // otherwise a new Picture shares its handle record, origin, extent,
  // header and stretch flag, and is held once.
  template <class Picture>
  ZwPicture* CloneAs() {
    if (count_ == 0) {
      AddRef();
      return this;
    }
    return ShareInto(new Picture);
  }

  int32_t originX_ = 0, originY_ = 0;
  int32_t width_ = 0, height_ = 0;

private:
  static constexpr int32_t kStretched = 1;
  ZwPicture* ShareInto(ZwPicture* copy);

  std::vector<uint8_t> header_;
  GdiHandleRecord* record_ = nullptr;
  ZuString fileName_;
  int32_t count_ = 0;
  int32_t flags_ = 0;
};

// -1 when the pointer is a live picture, else 0.
int16_t IsRegisteredPicture(const void* pointer);

// Reads a file's bytes at the current position; true only when all came.
bool ReadExactly(std::FILE* file, void* buffer, size_t size);
// The length of an open file (its position kept); -1 when unknown.
int64_t FileLength(std::FILE* file);
