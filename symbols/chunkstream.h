#pragma once
#include <bit>
#include <cstdint>

// The byte stream in which module and program images are written and read.
// A stream is a sequence of chunks, each one growable byte buffer that
// becomes one image buffer. Values are little-endian and aligned within
// their chunk, and a value never straddles two chunks:
//   byte                     1 byte, no alignment
//   bit field of 1 to 8 bits inside an open bit byte, most significant bits
//                            first; a field that does not fit starts a new byte
//   16-bit integer           2 bytes, aligned 2
//   32-bit integer, float    4 bytes, aligned 4
//   pair of words, double    8 bytes, aligned 8, first (low) word first
//   string, blob             32-bit length n, aligned 4, then the n bytes
// Bytes skipped by alignment are written as 0. Every operation other than a
// bit-field write closes an open bit byte first, so the next value starts on
// the following byte; a reader calls CloseBits where the writer's next
// non-bit write did.
//
// Reading distrusts the bytes: a value or length that runs past the end of
// its chunk, or past the last chunk, throws ZuReadFailure (foundation/
// zuexcept.h), which the image reader's entry catches and turns into its
// failure result. A read never allocates more than the bytes present hold.
// Running out of memory while writing is fatal error 7.
static_assert(std::endian::native == std::endian::little, "images are little-endian");

class ChunkStream {
public:
  // Seek's argument for the end of the current chunk.
  static constexpr uint32_t SeekEnd = UINT32_MAX;

  // chunkLimit is the largest size a written chunk may reach (at least 1024);
  // a value that would carry a chunk past it starts a new chunk.
  explicit ChunkStream(uint32_t chunkLimit = UINT32_MAX);
  // Frees the chunk array and the buffers the stream allocated and still
  // holds; buffers pushed by the caller are the caller's.
  ~ChunkStream();
  ChunkStream(const ChunkStream&) = delete;
  ChunkStream& operator=(const ChunkStream&) = delete;

  // Chunk management.

  // Appends a chunk {buffer, position 0, capacity} and makes it current.
  // Writers push (NULL, 0) to start an empty chunk; readers push each image
  // buffer with its length.
  void PushChunk(char* buffer, uint32_t capacity);
  // 0, or -1 (nothing changed) when no chunk has that index.
  int32_t SelectChunk(uint32_t index);
  uint32_t ChunkCount() const { return count_; }
  // Chunk records the array holds: it doubles when full, so that a stream
  // of many (small or empty) chunks is built in time linear in their number.
  uint32_t RecordCapacity() const { return capacity_; }
  uint32_t CurrentChunk() const { return current_; }
  // A chunk's bytes and written length: the position, or the end of the
  // furthest value written if that lies beyond (so patching a count in an
  // earlier chunk loses nothing); an open bit byte counts as written. NULL
  // and 0 for an index that has no chunk.
  char* ChunkBuffer(uint32_t index) const;
  uint32_t ChunkLength(uint32_t index) const;
  // Closes an open bit byte and cuts the current chunk's buffer to its
  // written length.
  void Shrink();
  // With the flag, frees every chunk buffer; then frees the chunk array.
  // Writers hand their buffers over to image buffers and free without it.
  void Free(bool freeBuffers);

  // Position within the current chunk, after closing an open bit byte.
  uint32_t Tell();
  // Closes an open bit byte and moves to the position (SeekEnd: the chunk's
  // capacity); -1, nothing moved, when it lies beyond the capacity.
  int32_t Seek(uint32_t position);
  void CloseBits();

  // Writing.

  void PutByte(uint8_t value);
  // The low n bits of the value, n from 1 to 8.
  void PutBits(uint32_t value, uint32_t n);
  void PutInt16(int16_t value);
  // Returns the position the value went to, for patching a count later
  // (Seek there, PutInt32, Seek back).
  uint32_t PutInt32(int32_t value);
  // A pointer-sized word as PutInt32. Only a value that fits in 32 bits
  // (signed or unsigned) is accepted, so no address can enter an image;
  // any other is internal error -1.
  uint32_t PutPointer(intptr_t value);
  void PutFloat(float value);
  void PutPair(uint32_t first, uint32_t second);
  void PutDouble(double value);
  // The string encoding of a NUL-terminated text; NULL is length 0.
  void PutString(const char* text);
  void PutBlob(const void* data, uint32_t length);
  void PutBytes(const void* data, uint32_t length) { PutBlob(data, length); }

  // Reading. Each throws ZuReadFailure when the value is not all there.

  int8_t GetByte();
  // The next n bits (n from 1 to 8) as an unsigned value.
  uint32_t GetBits(uint32_t n);
  int16_t GetInt16();
  int32_t GetInt32();
  float GetFloat();
  void GetPair(uint32_t& first, uint32_t& second);
  double GetDouble();
  // A new NUL-terminated ZuMalloc copy of the text, owned by the caller, or
  // NULL for length 0; the length is stored when asked for.
  char* GetString(uint32_t* length = nullptr);
  // A new ZuMalloc block with the blob's bytes, owned by the caller (a
  // block of 0 bytes for an empty blob); the length is stored when asked for.
  void* GetBlob(uint32_t* length = nullptr);

private:
  struct Chunk {
    uint8_t* buffer;    // NULL for an empty chunk
    uint32_t position;  // next byte to write or read
    uint32_t capacity;  // bytes allocated (writing) or available (reading)
    uint32_t bitsUsed;  // bits used in the open bit byte at position; 0: none
    uint32_t written;   // end of the furthest value written
    bool owned;         // the stream allocated the buffer and frees it
  };

  Chunk* Current() { return count_ ? &chunks_[current_] : nullptr; }
  // Closes any open bit byte, aligns, makes room for n bytes and moves past
  // them; returns where they go.
  uint8_t* Append(uint32_t alignment, uint64_t n);
  // Aligns the current chunk's position and makes room for n bytes there,
  // going on in a new chunk when the current one cannot grow to hold them.
  // The position stays at the room's start.
  uint8_t* MakeRoom(uint32_t alignment, uint64_t n);
  void Grow(Chunk& chunk, uint32_t capacity);
  // Aligns the read position, moves on to the next chunks while it is at the
  // chunk's end, and checks that n bytes follow; the position stays there.
  Chunk& Readable(uint32_t alignment, uint32_t n);
  // Takes n bytes at the aligned read position.
  const uint8_t* Take(uint32_t alignment, uint32_t n);
  // Takes the n bytes that follow in the same chunk (a text's or blob's).
  const uint8_t* TakeFollowing(uint32_t n);

  Chunk* chunks_ = nullptr;
  uint32_t count_ = 0;     // chunks pushed
  uint32_t current_ = 0;
  uint32_t capacity_ = 0;  // chunk records allocated, 64 times a power of two
  uint32_t chunkLimit_;
};
