#pragma once
#include <cstdint>
#include <cstdio>

#include "foundation/zupath.h"

// A byte stream. Operations report failure as -1 and never raise an error.
class ZuStream {
public:
  virtual ~ZuStream() = default;
  // 0 when exactly n bytes were read (written), else -1.
  virtual int32_t Read(void* buffer, int32_t n) = 0;
  virtual int32_t Write(const void* buffer, int32_t n) = 0;
  // Origin 0 counts from the start, 1 from the end, any other value from
  // the current position.
  virtual int32_t Seek(int32_t offset, int32_t origin) = 0;
  virtual int32_t Tell() = 0;
  virtual int32_t Close() = 0;
  virtual bool IsClosed() = 0;
  // Closes, then deletes the file.
  virtual int32_t Remove() = 0;
  // Closes, then opens the file anew, empty, for reading and writing.
  virtual int32_t Create() = 0;
  // Closes, then opens the file for reading.
  virtual int32_t OpenRead() = 0;
  virtual const char* Path() = 0;
  virtual int32_t Size() = 0;
};

// The stream's Close.
int32_t ZuStreamClose(ZuStream* stream);

// A stream over a buffered file. A closed stream (no file) fails every
// operation except Close, IsClosed, Tell (0), Path and a zero-length Read
// or Write.
class ZuFileStream : public ZuStream {
public:
  // A closed stream over the file at the path.
  explicit ZuFileStream(const ZuPathName& path) : path_(path) {}
  ~ZuFileStream() override;
  ZuFileStream(const ZuFileStream&) = delete;
  ZuFileStream& operator=(const ZuFileStream&) = delete;

  // A new stream around an open file, with an empty path.
  static ZuFileStream* FromFile(FILE* file);
  // Closes the current file, takes the given one and empties the path.
  void Attach(FILE* file);
  FILE* File() const { return file_; }

  int32_t Read(void* buffer, int32_t n) override;
  int32_t Write(const void* buffer, int32_t n) override;
  int32_t Seek(int32_t offset, int32_t origin) override;
  int32_t Tell() override;
  int32_t Close() override;
  bool IsClosed() override { return file_ == nullptr; }
  int32_t Remove() override;
  int32_t Create() override;
  int32_t OpenRead() override;
  const char* Path() override { return path_.Text(); }
  int32_t Size() override;

private:
  int32_t Open(const char* mode);

  FILE* file_ = nullptr;
  ZuPathName path_;
};
