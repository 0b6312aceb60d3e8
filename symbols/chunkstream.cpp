/*
 * Writes and reads aligned binary values in a list of growable buffers, one of which is current. A
 * write goes through Append, which closes an open bit byte, has MakeRoom align, grow or open a new
 * chunk, and then moves the position; bit fields call MakeRoom themselves and stay on their byte.
 * A read goes through Take and Readable, which may step to a later chunk, and texts and blobs take
 * their body with TakeFollowing. Growth can move a buffer or the chunk array, so pointers into
 * them last only until the next write or push.
 */
#include "symbols/chunkstream.h"

#include <algorithm>
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"

namespace {

constexpr uint32_t kChunkRecordsPerStep = 64;
constexpr uint32_t kGrowthStep = 1024;

const char kTruncated[] = "image data ends inside a value";
const char kNoMemory[] = "no memory for a text or blob of the image";

// Computed in 64 bits so that a position near the 32-bit end cannot wrap; position 5 with
// alignment 4 gives 8.
uint64_t AlignUp(uint64_t position, uint32_t alignment) {
  return (position + alignment - 1) / alignment * alignment;
}

// A chunk short of `end` grows by one step, or to exactly `end` when that
// is a step or more away.
uint64_t GrownCapacity(uint32_t capacity, uint64_t end) {
  if (end <= capacity) return capacity;
  // From 1024 bytes, an end of 1030 gives 2048, while an end of 5000 gives exactly 5000.
  return end - capacity < kGrowthStep ? uint64_t{capacity} + kGrowthStep : end;
}

void CheckBitCount(uint32_t n) {
  if (n < 1 || n > 8) InternalError(-1, __LINE__, "chunkstream");
}

// A ZuMalloc copy of n bytes with `terminator` zero bytes after them. The
// read fails when the copy cannot be made.
void* CopyOut(const uint8_t* bytes, uint32_t n, uint32_t terminator) {
  auto* copy = static_cast<uint8_t*>(ZuMalloc(n + terminator));
  if (!copy) {
    CompileError(kInsufficientMemory);
    throw ZuReadFailure{kNoMemory};
  }
  if (n) std::memcpy(copy, bytes, n);
  if (terminator) copy[n] = 0;
  return copy;
}

}  // namespace

// The limit is at least one growth step because even a 1-byte value gives an empty chunk 1024
// bytes.
ChunkStream::ChunkStream(uint32_t chunkLimit) : chunkLimit_(std::max(chunkLimit, kGrowthStep)) {}

ChunkStream::~ChunkStream() {
  for (uint32_t i = 0; i < count_; ++i) {
    if (chunks_[i].owned) ZuFree(chunks_[i].buffer);
  }
  ZuFree(chunks_);
}

// The chunk array doubles (from 64 records), so pushing n chunks copies
// O(n) records in all.
void ChunkStream::PushChunk(char* buffer, uint32_t capacity) {
  if (count_ == capacity_) {
    const uint64_t records = std::max<uint64_t>(uint64_t{capacity_} * 2, kChunkRecordsPerStep);
    const uint64_t bytes = records * sizeof(Chunk);
    // ZuRealloc is given a 32-bit size, so a larger array counts as out of memory instead of being
    // cut short.
    void* grown = bytes <= UINT32_MAX ? ZuRealloc(chunks_, static_cast<uint32_t>(bytes)) : nullptr;
    if (!grown) FatalError(kInsufficientMemory);
    chunks_ = static_cast<Chunk*>(grown);
    std::memset(chunks_ + capacity_, 0, (records - capacity_) * sizeof(Chunk));
    capacity_ = static_cast<uint32_t>(records);
  }
  // A NULL buffer gets capacity 0 whatever was passed, so the first write has to go through Grow,
  // which also sets owned.
  chunks_[count_] = {reinterpret_cast<uint8_t*>(buffer), 0, buffer ? capacity : 0, 0, 0, false};
  current_ = count_++;
}

int32_t ChunkStream::SelectChunk(uint32_t index) {
  if (index >= count_) return -1;
  current_ = index;
  return 0;
}

char* ChunkStream::ChunkBuffer(uint32_t index) const {
  return index < count_ ? reinterpret_cast<char*>(chunks_[index].buffer) : nullptr;
}

uint32_t ChunkStream::ChunkLength(uint32_t index) const {
  if (index >= count_) return 0;
  const Chunk& chunk = chunks_[index];
  return std::max(chunk.written, chunk.position + (chunk.bitsUsed ? 1 : 0));
}

void ChunkStream::Shrink() {
  Chunk* chunk = Current();
  if (!chunk) return;
  CloseBits();
  const uint32_t length = ChunkLength(current_);
  // A pushed buffer is the caller's and keeps its size.
  if (!chunk->owned || length == chunk->capacity) return;
  // Should the smaller block not come, the larger one serves as well.
  if (void* cut = ZuRealloc(chunk->buffer, length)) chunk->buffer = static_cast<uint8_t*>(cut);
  // Set even if the block stayed larger, since Seek and the read checks take capacity as the end
  // of the data.
  chunk->capacity = length;
}

// Unlike the destructor, the flag ignores owned and frees pushed buffers too. The reset fields
// leave the destructor no chunks to visit.
void ChunkStream::Free(bool freeBuffers) {
  if (freeBuffers) {
    for (uint32_t i = 0; i < count_; ++i) ZuFree(chunks_[i].buffer);
  }
  ZuFree(chunks_);
  chunks_ = nullptr;
  count_ = current_ = capacity_ = 0;
}

uint32_t ChunkStream::Tell() {
  CloseBits();
  const Chunk* chunk = Current();
  return chunk ? chunk->position : 0;
}

int32_t ChunkStream::Seek(uint32_t position) {
  Chunk* chunk = Current();
  if (!chunk) return -1;
  const uint32_t target = position == SeekEnd ? chunk->capacity : position;
  if (target > chunk->capacity) return -1;
  // This must come before the new position is stored, as closing a bit byte moves the position on
  // by one.
  CloseBits();
  chunk->position = target;
  return 0;
}

void ChunkStream::CloseBits() {
  Chunk* chunk = Current();
  if (!chunk || !chunk->bitsUsed) return;
  chunk->bitsUsed = 0;
  if (chunk->position < chunk->capacity) ++chunk->position;
}

// Writing.

void ChunkStream::Grow(Chunk& chunk, uint32_t capacity) {
  void* grown = ZuRealloc(chunk.buffer, capacity);
  if (!grown) FatalError(kInsufficientMemory);
  chunk.buffer = static_cast<uint8_t*>(grown);
  chunk.owned = true;
  // Zeroed, so that no stale heap bytes can reach an image.
  std::memset(chunk.buffer + chunk.capacity, 0, capacity - chunk.capacity);
  // Updated last, because the zeroing above starts at the old capacity.
  chunk.capacity = capacity;
}

uint8_t* ChunkStream::MakeRoom(uint32_t alignment, uint64_t n) {
  if (!count_) PushChunk(nullptr, 0);
  Chunk* chunk = Current();
  chunk->bitsUsed = 0;
  uint64_t at = AlignUp(chunk->position, alignment);
  uint64_t grown = GrownCapacity(chunk->capacity, at + n);
  // The rounded capacity is compared, not just the value's end, so the allocation itself stays
  // within the limit.
  if (grown > chunkLimit_) {
    if (n > chunkLimit_) FatalError(kInsufficientMemory);  // no chunk could hold it
    // The chunk ends where the value would have started; the value opens a
    // new chunk.
    Shrink();
    PushChunk(nullptr, 0);
    // Fetched again because PushChunk may have moved the chunk array.
    chunk = Current();
    at = 0;
    grown = GrownCapacity(0, n);
  }
  if (grown > chunk->capacity) Grow(*chunk, static_cast<uint32_t>(grown));
  // Grow zeroes only fresh bytes; after a Seek back, the skipped bytes may still hold earlier
  // data.
  std::memset(chunk->buffer + chunk->position, 0, at - chunk->position);
  chunk->position = static_cast<uint32_t>(at);
  return chunk->buffer + at;
}

uint8_t* ChunkStream::Append(uint32_t alignment, uint64_t n) {
  CloseBits();
  uint8_t* room = MakeRoom(alignment, n);
  Chunk* chunk = Current();
  chunk->position += static_cast<uint32_t>(n);
  // The maximum keeps the full length when an earlier count is patched: rewriting bytes 8 to 11 of
  // 100 leaves written at 100.
  chunk->written = std::max(chunk->written, chunk->position);
  return room;
}

void ChunkStream::PutByte(uint8_t value) { *Append(1, 1) = value; }

void ChunkStream::PutBits(uint32_t value, uint32_t n) {
  CheckBitCount(n);
  Chunk* chunk = Current();
  if (!chunk || !chunk->bitsUsed || chunk->bitsUsed + n > 8) {
    CloseBits();
    *MakeRoom(1, 1) = 0;
    chunk = Current();
  }
  const uint32_t field = value & ((1u << n) - 1);
  // Fields fill the byte from the top: 5 in 3 bits gives 0xA0, then 1 in 2 bits adds 0x08, making
  // 0xA8. The OR relies on the byte having been cleared when it was opened.
  chunk->buffer[chunk->position] |= static_cast<uint8_t>(field << (8 - chunk->bitsUsed - n));
  chunk->bitsUsed += n;
  chunk->written = std::max(chunk->written, chunk->position + 1);
}

void ChunkStream::PutInt16(int16_t value) { std::memcpy(Append(2, 2), &value, 2); }

uint32_t ChunkStream::PutInt32(int32_t value) {
  std::memcpy(Append(4, 4), &value, 4);
  // Taken after the write, so padding is included: from position 5 the value goes to 8. The result
  // counts within the chunk now current, which may be a new one.
  return Current()->position - 4;
}

uint32_t ChunkStream::PutPointer(intptr_t value) {
  // Both signed and unsigned 32-bit values pass, so -1 and 4294967295 are stored as the same four
  // bytes.
  if (value < INT32_MIN || value > intptr_t{UINT32_MAX}) InternalError(-1, __LINE__, "chunkstream");
  return PutInt32(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

void ChunkStream::PutFloat(float value) { std::memcpy(Append(4, 4), &value, 4); }

void ChunkStream::PutPair(uint32_t first, uint32_t second) {
  uint8_t* room = Append(8, 8);
  std::memcpy(room, &first, 4);
  std::memcpy(room + 4, &second, 4);
}

void ChunkStream::PutDouble(double value) { std::memcpy(Append(8, 8), &value, 8); }

void ChunkStream::PutString(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  if (length > UINT32_MAX) FatalError(kInsufficientMemory);
  PutBlob(text, static_cast<uint32_t>(length));
}

void ChunkStream::PutBlob(const void* data, uint32_t length) {
  // One Append covers length and body, which keeps them in the same chunk as TakeFollowing
  // requires. The 64-bit sum cannot wrap.
  uint8_t* room = Append(4, uint64_t{4} + length);
  std::memcpy(room, &length, 4);
  if (length) std::memcpy(room + 4, data, length);
}

// Reading.

ChunkStream::Chunk& ChunkStream::Readable(uint32_t alignment, uint32_t n) {
  if (!count_) throw ZuReadFailure{kTruncated};
  Chunk* chunk = Current();
  uint64_t at = AlignUp(chunk->position, alignment);
  // The writer moves a value that does not fit to a new chunk, so an aligned position at or past
  // the end means the value is further on. Empty chunks are passed over the same way.
  while (at >= chunk->capacity && current_ + 1 < count_) {
    chunk = &chunks_[++current_];
    chunk->bitsUsed = 0;
    at = AlignUp(chunk->position, alignment);
  }
  if (at + n > chunk->capacity) throw ZuReadFailure{kTruncated};
  chunk->position = static_cast<uint32_t>(at);
  return *chunk;
}

// An open bit byte is not closed here. With one open at position 4, GetInt32 would read from 4,
// though the writer put the value at 8, unless CloseBits comes first.
const uint8_t* ChunkStream::Take(uint32_t alignment, uint32_t n) {
  Chunk& chunk = Readable(alignment, n);
  const uint8_t* bytes = chunk.buffer + chunk.position;
  chunk.position += n;
  return bytes;
}

const uint8_t* ChunkStream::TakeFollowing(uint32_t n) {
  Chunk& chunk = *Current();
  // Subtracting avoids the wrap that position + n could have with a huge length. The length read
  // just before guarantees a current chunk.
  if (n > chunk.capacity - chunk.position) throw ZuReadFailure{kTruncated};
  const uint8_t* bytes = chunk.buffer + chunk.position;
  chunk.position += n;
  return bytes;
}

int8_t ChunkStream::GetByte() { return static_cast<int8_t>(*Take(1, 1)); }

uint32_t ChunkStream::GetBits(uint32_t n) {
  CheckBitCount(n);
  const Chunk* open = Current();
  // Mirrors PutBits: a field that does not fit in the rest of the byte starts in the next one.
  if (open && open->bitsUsed + n > 8) CloseBits();
  Chunk& chunk = Readable(1, 1);
  const uint32_t byte = chunk.buffer[chunk.position];
  // With byte 0xA8 and 3 bits used, a 2-bit read shifts right by 3 to 0x15 and masks to 1.
  const uint32_t value = (byte >> (8 - chunk.bitsUsed - n)) & ((1u << n) - 1);
  chunk.bitsUsed += n;
  return value;
}

int16_t ChunkStream::GetInt16() {
  int16_t value;
  std::memcpy(&value, Take(2, 2), 2);
  return value;
}

int32_t ChunkStream::GetInt32() {
  int32_t value;
  std::memcpy(&value, Take(4, 4), 4);
  return value;
}

float ChunkStream::GetFloat() {
  float value;
  std::memcpy(&value, Take(4, 4), 4);
  return value;
}

void ChunkStream::GetPair(uint32_t& first, uint32_t& second) {
  const uint8_t* bytes = Take(8, 8);
  std::memcpy(&first, bytes, 4);
  std::memcpy(&second, bytes + 4, 4);
}

double ChunkStream::GetDouble() {
  double value;
  std::memcpy(&value, Take(8, 8), 8);
  return value;
}

char* ChunkStream::GetString(uint32_t* length) {
  // As unsigned, a negative length becomes larger than what can follow, so TakeFollowing throws
  // before anything is allocated.
  const auto n = static_cast<uint32_t>(GetInt32());
  const uint8_t* text = TakeFollowing(n);
  if (length) *length = n;
  return n ? static_cast<char*>(CopyOut(text, n, 1)) : nullptr;
}

void* ChunkStream::GetBlob(uint32_t* length) {
  const auto n = static_cast<uint32_t>(GetInt32());
  const uint8_t* bytes = TakeFollowing(n);
  if (length) *length = n;
  // No NULL shortcut for length 0 here, unlike GetString: an empty blob still yields a block to
  // free.
  return CopyOut(bytes, n, 0);
}
