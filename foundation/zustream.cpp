/*
 * Wraps a FILE* so that file operations answer with 32-bit results. The stream owns its file: Open
 * and Attach close the current one before taking another, and Close clears the pointer, so a
 * repeated Close, such as the destructor's, does nothing. Read, Write, Seek and Size need a file
 * that is already open.
 */
#include "foundation/zustream.h"

#include <cstdint>

namespace {

// An offset as the streams report it: -1 when it failed or does not fit.
int32_t StreamOffset(off_t offset) {
  return offset >= 0 && offset <= INT32_MAX ? static_cast<int32_t>(offset) : -1;
}

}  // namespace

int32_t ZuStreamClose(ZuStream* stream) { return stream->Close(); }

ZuFileStream::~ZuFileStream() { Close(); }

ZuFileStream* ZuFileStream::FromFile(FILE* file) {
  auto* stream = new ZuFileStream(ZuPathName());
  stream->file_ = file;
  return stream;
}

void ZuFileStream::Attach(FILE* file) {
  Close();
  file_ = file;
  path_ = ZuPathName();
}

int32_t ZuFileStream::Read(void* buffer, int32_t n) {
  if (n == 0) return 0;
  if (file_ == nullptr || n < 0) return -1;
  // A partial read counts as a failure: asking for 10 bytes with 6 left gives -1, although the 6
  // were consumed.
  return fread(buffer, 1, static_cast<size_t>(n), file_) == static_cast<size_t>(n) ? 0 : -1;
}

int32_t ZuFileStream::Write(const void* buffer, int32_t n) {
  if (n == 0) return 0;
  if (file_ == nullptr || n < 0) return -1;
  return fwrite(buffer, 1, static_cast<size_t>(n), file_) == static_cast<size_t>(n) ? 0 : -1;
}

int32_t ZuFileStream::Seek(int32_t offset, int32_t origin) {
  if (file_ == nullptr) return -1;
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_END : SEEK_CUR;
  return fseeko(file_, offset, whence) == 0 ? 0 : -1;
}

int32_t ZuFileStream::Tell() { return file_ ? StreamOffset(ftello(file_)) : 0; }

int32_t ZuFileStream::Close() {
  if (file_ != nullptr) fclose(file_);
  file_ = nullptr;
  return 0;
}

int32_t ZuFileStream::Remove() {
  Close();
  // A stream made by FromFile, or given its file by Attach, has an empty path and is only closed.
  if (!path_.IsEmpty()) remove(path_.Text());
  return 0;
}

int32_t ZuFileStream::Open(const char* mode) {
  Close();
  if (path_.IsEmpty()) return -1;
  file_ = fopen(path_.Text(), mode);
  return file_ ? 0 : -1;
}

int32_t ZuFileStream::Create() { return Open("w+b"); }

int32_t ZuFileStream::OpenRead() { return Open("rb"); }

int32_t ZuFileStream::Size() {
  if (file_ == nullptr) return -1;
  off_t position = ftello(file_);
  if (position < 0 || fseeko(file_, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(file_);
  // Goes back to where the caller was, since measuring moved the position to the end.
  fseeko(file_, position, SEEK_SET);
  return StreamOffset(end);
}
