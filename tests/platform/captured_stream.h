#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

// Output written to a memory stream, for tests of what a routine prints.
class CapturedStream {
public:
  CapturedStream() : stream_(open_memstream(&buffer_, &size_)) {}
  ~CapturedStream() {
    if (stream_) fclose(stream_);
    free(buffer_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  FILE* Stream() const { return stream_; }
  std::string Text() {
    fflush(stream_);
    return std::string(buffer_, size_);
  }

private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* stream_;
};
