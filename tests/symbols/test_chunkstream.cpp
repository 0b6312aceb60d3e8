/*
 * Checks the byte layout, growth, chunking and range checks of ChunkStream, and how ZuLBuffer owns
 * its bytes. The usual path has a writer start from one empty chunk and put values into it, after
 * which its bytes are compared with a hand-written list or copied into an Image, whose reader must
 * return the same values in the same order. Buffer ownership runs through all of it: a stream
 * frees the buffers it allocated, while pushed ones stay with whoever supplied them. The
 * ChunkStreamTest fixture compares the live ZuMalloc block count before and after each test, so a
 * string or blob returned by a read has to be freed by the test, which the Take helpers do.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuclass.h"
#include "foundation/zuexcept.h"
#include "symbols/chunkstream.h"
#include "symbols/zulbuffer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using StreamStep = std::function<void(ChunkStream&)>;

// The result is a copy, so it outlives the stream or a later Free. It covers the bytes written,
// not the allocated size that Capacity reports.
Bytes ChunkBytes(const ChunkStream& stream, uint32_t index) {
  const auto* data = reinterpret_cast<const uint8_t*>(stream.ChunkBuffer(index));
  return Bytes(data, data + stream.ChunkLength(index));
}

// The bytes a fresh writer holds in its first chunk after `write`.
Bytes Written(const StreamStep& write) {
  ChunkStream stream;
  // A null buffer of length 0 gives the writer a chunk to fill; its memory is allocated by the
  // first put.
  stream.PushChunk(nullptr, 0);
  // The stream is local, so what a step needs to keep, such as an offset, must be taken inside the
  // step.
  write(stream);
  return ChunkBytes(stream, 0);
}

// The allocated size of the current chunk, found by seeking to its end.
uint32_t Capacity(ChunkStream& stream) {
  const uint32_t position = stream.Tell();
  stream.Seek(ChunkStream::SeekEnd);
  const uint32_t capacity = stream.Tell();
  // Callers go on writing after asking for the capacity. Without this seek their next value would
  // land at the end of the allocation instead of after the last one.
  stream.Seek(position);
  return capacity;
}

// A reader over exact-size heap copies of the given chunks, so that the
// address sanitizer sees any byte read past a chunk.
class Image {
public:
  explicit Image(const std::vector<Bytes>& chunks) {
    for (const Bytes& chunk : chunks) {
      // Each copy is its own heap block, so the pointers given to the stream stay good when
      // copies_ itself grows. A chunk of size 0 still gets a non-null buffer.
      copies_.push_back(std::make_unique<char[]>(chunk.size()));
      // An empty vector may have a null data pointer, which memcpy must not be given even for zero
      // bytes.
      if (!chunk.empty()) std::memcpy(copies_.back().get(), chunk.data(), chunk.size());
      stream.PushChunk(copies_.back().get(), static_cast<uint32_t>(chunk.size()));
    }
    // Reading has to begin at the first chunk whichever one the pushes left current. With no
    // chunks at all this returns -1, and the stream stays without a current chunk.
    stream.SelectChunk(0);
  }

  // Borrows the buffers in copies_, so it can be read only while the Image lives. copies_ is
  // destroyed first, which works because the stream does not free pushed buffers.
  ChunkStream stream;

private:
  std::vector<std::unique_ptr<char[]>> copies_;
};

// Every test leaves no block behind.
class ChunkStreamTest : public testing::Test {
protected:
  void SetUp() override {
    // This has to come before the count below: blocks the descriptor keeps for the process would
    // otherwise look like a leak of the first test that uses the class.
    ZuLBuffer::ClassDescriptor();  // built once for the process
    liveAtStart_ = ZuLiveBlockCount();
  }
  void TearDown() override { EXPECT_EQ(ZuLiveBlockCount(), liveAtStart_) << "blocks leaked"; }

  int64_t liveAtStart_ = 0;
};

// Reads a string, checks its reported length and frees it. A NULL result becomes the text <NULL>,
// which keeps it distinct from an empty string.
std::string TakeString(ChunkStream& stream, uint32_t expectedLength) {
  // Starts at a nonzero value so that a read of a NULL string which left the length unset would
  // fail against the expected 0.
  uint32_t length = 99;
  char* text = stream.GetString(&length);
  EXPECT_EQ(length, expectedLength);
  std::string out = text ? text : "<NULL>";
  ZuFree(text);
  return out;
}

// The blob is copied before it is freed. For an empty blob the length is 0, so the range is empty
// whether or not a pointer came back.
Bytes TakeBlob(ChunkStream& stream) {
  uint32_t length = 0;
  auto* blob = static_cast<uint8_t*>(stream.GetBlob(&length));
  Bytes out(blob, blob + length);
  ZuFree(blob);
  return out;
}

// Each typed value written after a one-byte marker at offset 0: the bytes
// from offset 1 (alignment padding included) and the read that gives the
// value back.
struct TypedCase {
  const char* name;
  StreamStep put;
  Bytes bytes;
  // Must leave the reader just past the value, bit byte included, because the test then compares
  // the position with the full length.
  StreamStep get;
};

// Multi-byte values are little-endian and padding is zero. As the marker takes offset 0, an int16
// moves to offset 2 after one padding byte, an int32 to offset 4 after three, and a double or pair
// to offset 8 after seven.
const std::vector<TypedCase>& TypedCases() {
  static const std::vector<TypedCase> cases = {
      {"byte reads back signed", [](ChunkStream& s) { s.PutByte(0x80); }, {0x80},
       [](ChunkStream& s) { EXPECT_EQ(s.GetByte(), -128); }},
      {"int16 aligned 2", [](ChunkStream& s) { s.PutInt16(-2); }, {0, 0xFE, 0xFF},
       [](ChunkStream& s) { EXPECT_EQ(s.GetInt16(), -2); }},
      {"int32 aligned 4", [](ChunkStream& s) { s.PutInt32(0x12345678); },
       {0, 0, 0, 0x78, 0x56, 0x34, 0x12},
       [](ChunkStream& s) { EXPECT_EQ(s.GetInt32(), 0x12345678); }},
      {"pointer word of 32 unsigned bits",
       [](ChunkStream& s) { s.PutPointer(intptr_t{UINT32_MAX}); }, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
       [](ChunkStream& s) { EXPECT_EQ(static_cast<uint32_t>(s.GetInt32()), UINT32_MAX); }},
      {"negative pointer word", [](ChunkStream& s) { s.PutPointer(-2); },
       {0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}, [](ChunkStream& s) { EXPECT_EQ(s.GetInt32(), -2); }},
      {"float aligned 4", [](ChunkStream& s) { s.PutFloat(1.5f); }, {0, 0, 0, 0, 0, 0xC0, 0x3F},
       [](ChunkStream& s) { EXPECT_EQ(s.GetFloat(), 1.5f); }},
      {"pair aligned 8, first word first", [](ChunkStream& s) { s.PutPair(1, 0x0A0B0C0D); },
       {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A},
       [](ChunkStream& s) {
         uint32_t first = 0, second = 0;
         s.GetPair(first, second);
         EXPECT_EQ(first, 1u);
         EXPECT_EQ(second, 0x0A0B0C0Du);
       }},
      {"double aligned 8", [](ChunkStream& s) { s.PutDouble(-2.0); },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0},
       [](ChunkStream& s) { EXPECT_EQ(s.GetDouble(), -2.0); }},
      {"string: length aligned 4, text without terminator",
       [](ChunkStream& s) { s.PutString("abc"); }, {0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'},
       [](ChunkStream& s) { EXPECT_EQ(TakeString(s, 3), "abc"); }},
      {"NULL string is length 0 and reads back NULL", [](ChunkStream& s) { s.PutString(nullptr); },
       {0, 0, 0, 0, 0, 0, 0}, [](ChunkStream& s) { EXPECT_EQ(TakeString(s, 0), "<NULL>"); }},
      {"empty string reads back NULL", [](ChunkStream& s) { s.PutString(""); },
       {0, 0, 0, 0, 0, 0, 0}, [](ChunkStream& s) { EXPECT_EQ(TakeString(s, 0), "<NULL>"); }},
      {"blob", [](ChunkStream& s) { s.PutBlob("\x01\x00\x02", 3); },
       {0, 0, 0, 3, 0, 0, 0, 1, 0, 2}, [](ChunkStream& s) { EXPECT_EQ(TakeBlob(s), (Bytes{1, 0, 2})); }},
      {"bytes are a blob", [](ChunkStream& s) { s.PutBytes("\x07", 1); }, {0, 0, 0, 1, 0, 0, 0, 7},
       [](ChunkStream& s) { EXPECT_EQ(TakeBlob(s), (Bytes{7})); }},
      {"empty blob", [](ChunkStream& s) { s.PutBlob(nullptr, 0); }, {0, 0, 0, 0, 0, 0, 0},
       [](ChunkStream& s) { EXPECT_EQ(TakeBlob(s), Bytes{}); }},
      {"bit fields of 5 and 4 bits take two bytes, most significant first",
       [](ChunkStream& s) {
         // 0x16 is 10110, which leaves three free bits in the byte. The 4-bit field 1001 does not
         // fit there and is not split, so it opens a second byte: 10110000 is 0xB0 and 10010000 is
         // 0x90.
         s.PutBits(0x16, 5);
         s.PutBits(0x9, 4);
       },
       {0xB0, 0x90},
       [](ChunkStream& s) {
         EXPECT_EQ(s.GetBits(5), 0x16u);
         EXPECT_EQ(s.GetBits(4), 0x9u);
         s.CloseBits();
       }},
      {"bit fields keep only their low bits and fill a byte exactly",
       [](ChunkStream& s) {
         // The fields become 1, 00 and 11110, and together 10011110, or 0x9E. The high bits of
         // 0xFF and 0xFE are dropped rather than spilling into neighbouring fields.
         s.PutBits(0xFF, 1);
         s.PutBits(0x00, 2);
         s.PutBits(0xFE, 5);
       },
       {0x9E},
       [](ChunkStream& s) {
         EXPECT_EQ(s.GetBits(1), 1u);
         EXPECT_EQ(s.GetBits(2), 0u);
         EXPECT_EQ(s.GetBits(5), 0x1Eu);
         s.CloseBits();
       }},
      {"an int32 after a bit field starts past the bit byte",
       [](ChunkStream& s) {
         s.PutBits(5, 3);
         s.PutInt32(7);
       },
       {0xA0, 0, 0, 7, 0, 0, 0},
       [](ChunkStream& s) {
         EXPECT_EQ(s.GetBits(3), 5u);
         // The writer's PutInt32 ended the bit byte by itself, but the reader is told to leave it
         // before it reads a value that is not a bit field.
         s.CloseBits();
         EXPECT_EQ(s.GetInt32(), 7);
       }},
  };
  return cases;
}

TEST_F(ChunkStreamTest, TypedValuesHaveTheirAlignmentAndBytesAndReadBack) {
  for (const TypedCase& c : TypedCases()) {
    SCOPED_TRACE(c.name);
    // The marker puts the next value at the odd offset 1. At offset 0 every alignment would
    // already hold, and missing padding would go unnoticed.
    Bytes expected = {0xEE};
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Written([&](ChunkStream& s) {
                s.PutByte(0xEE);
                c.put(s);
              }),
              expected);

    Image image({expected});
    EXPECT_EQ(image.stream.GetByte(), static_cast<int8_t>(0xEE));
    c.get(image.stream);
    EXPECT_EQ(image.stream.Tell(), expected.size());
  }
}

TEST_F(ChunkStreamTest, HandBuiltStreamHasTheseBytes) {
  // The items start at offsets 0, 12, 20, 24, 26, 28, 32, 40, 44 and 48, and the stream ends at
  // 52. The byte at 28 needs three padding bytes before the double at 32.
  static const Bytes golden = {
      8,    0,    0,    0,    32,  0,   1,   0,    1, 0, 1, 0,  // header blob
      4,    0,    0,    0,    'M', 'a', 'i', 'n',                // name
      3,    0,    0,    0,                                       // patched count
      0xDF, 0x60,                                                // bits 1|10|11111, 011
      0xFF, 0xFF,                                                // int16 -1
      7,    0,    0,    0,                                       // byte, padding
      0,    0,    0,    0,    0,   0,   0,   0xC0,               // double -2
      0,    0,    0,    0,                                       // NULL string
      0xA0, 0,    0,    0,    9,   0,   0,   0,                  // 3-bit field, int32 at 48
  };
  const uint8_t header[] = {32, 0, 1, 0, 1, 0, 1, 0};
  EXPECT_EQ(Written([&](ChunkStream& s) {
              s.PutBlob(header, sizeof header);
              s.PutString("Main");
              // A put returns the offset where the value itself starts, after any padding. It is
              // kept here so that the placeholder can be overwritten once the count is known.
              const uint32_t count = s.PutInt32(0);
              EXPECT_EQ(count, 20u);
              s.PutBits(1, 1);
              s.PutBits(2, 2);
              s.PutBits(0x1F, 5);
              s.PutBits(3, 3);
              s.PutInt16(-1);
              s.PutByte(7);
              s.PutDouble(-2.0);
              s.PutString(nullptr);
              const uint32_t end = s.Tell();
              ASSERT_EQ(s.Seek(count), 0);
              s.PutInt32(3);
              // Going back to the saved end matters: the next put would otherwise overwrite the
              // bit bytes that follow the count.
              ASSERT_EQ(s.Seek(end), 0);
              s.PutBits(5, 3);
              EXPECT_EQ(s.PutInt32(9), 48u);
            }),
            golden);

  Image image({golden});
  ChunkStream& s = image.stream;
  EXPECT_EQ(TakeBlob(s), Bytes(header, header + sizeof header));
  EXPECT_EQ(TakeString(s, 4), "Main");
  EXPECT_EQ(s.GetInt32(), 3);
  EXPECT_EQ(s.GetBits(1), 1u);
  EXPECT_EQ(s.GetBits(2), 2u);
  EXPECT_EQ(s.GetBits(5), 0x1Fu);
  EXPECT_EQ(s.GetBits(3), 3u);
  s.CloseBits();
  EXPECT_EQ(s.GetInt16(), -1);
  EXPECT_EQ(s.GetByte(), 7);
  EXPECT_EQ(s.GetDouble(), -2.0);
  EXPECT_EQ(TakeString(s, 0), "<NULL>");
  EXPECT_EQ(s.GetBits(3), 5u);
  s.CloseBits();
  EXPECT_EQ(s.GetInt32(), 9);
  EXPECT_THROW(s.GetByte(), ZuReadFailure);
}

TEST_F(ChunkStreamTest, ChunkGrowsByOneStepOrToExactlyWhatIsNeeded) {
  struct Case {
    uint32_t filled;     // bytes already written
    uint32_t blobBytes;  // bytes of the next blob
    uint32_t capacity;   // expected capacity after it
  };
  // A shortfall under 1,024 bytes adds one step of 1,024; a larger one is met exactly. The second
  // case also shows that a blob's length word and bytes are sized together: growing for the length
  // first would give 1,024 and then 2,048, not 2,004.
  const Case cases[] = {
      {0, 0, 1024},          // 4 bytes into an empty chunk: one step
      {0, 2000, 2004},       // a step or more away: exactly the end
      {4096, 6, 5120},       // 10 bytes more than 4,096: one step
      {4096, 2996, 7096},    // 3,000 bytes more: exactly the end
      {1024, 1016, 2048},    // 1,020 bytes more: one step
  };
  const std::vector<uint8_t> data(4096, 0x5A);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.filled << " + " << c.blobBytes);
    ChunkStream stream;
    stream.PushChunk(nullptr, 0);
    // The blob's own length word takes 4 bytes, so this fills exactly c.filled bytes. With 0 the
    // subtraction would wrap, so that case writes nothing.
    if (c.filled) stream.PutBlob(data.data(), c.filled - 4);
    // The chunk must be full to the last byte here, or the slack would absorb part of the next
    // blob and the growth would not be the one listed.
    ASSERT_EQ(Capacity(stream), c.filled);
    stream.PutBlob(data.data(), c.blobBytes);
    EXPECT_EQ(Capacity(stream), c.capacity);
    EXPECT_EQ(stream.ChunkLength(0), c.filled + 4 + c.blobBytes);
    stream.Free(true);
  }
}

TEST_F(ChunkStreamTest, ValueThatWouldPassTheChunkLimitOpensANewChunk) {
  const std::vector<uint8_t> data(1500, 0x33);
  ChunkStream writer(2048);
  writer.PushChunk(nullptr, 0);
  const uint32_t count = writer.PutInt32(0);
  writer.PutBlob(data.data(), 1500);
  writer.PutByte(1);
  writer.PutDouble(0.5);  // would end at 1520: fits
  // The blob needs 4 + 1000 bytes, so it would end at 2524, past the limit of 2048. It goes whole
  // into chunk 1 and chunk 0 stays at 1520 bytes.
  writer.PutBlob(data.data(), 1000);
  EXPECT_EQ(writer.ChunkCount(), 2u);
  EXPECT_EQ(writer.CurrentChunk(), 1u);
  EXPECT_EQ(writer.ChunkLength(0), 1520u);
  // Offsets count from the start of the current chunk, so the int32 follows the 1,004 bytes of the
  // blob. Patching a value later therefore takes both its chunk index and its offset.
  EXPECT_EQ(writer.PutInt32(-5), 1004u);

  // The count placeholder in chunk 0 is patched from chunk 1; chunk 0 keeps
  // its length though its position is left at the count.
  const uint32_t end = writer.Tell();
  ASSERT_EQ(writer.SelectChunk(0), 0);
  ASSERT_EQ(writer.Seek(count), 0);
  writer.PutInt32(4);
  ASSERT_EQ(writer.SelectChunk(1), 0);
  ASSERT_EQ(writer.Seek(end), 0);
  // Cuts each allocation to the bytes written, which for chunk 1 is 1004 + 4 = 1008.
  writer.Shrink();
  EXPECT_EQ(ChunkBytes(writer, 0).size(), 1520u);
  EXPECT_EQ(Capacity(writer), 1008u);

  // The image holds copies, so the writer's buffers can be freed before the reading starts.
  Image image({ChunkBytes(writer, 0), ChunkBytes(writer, 1)});
  writer.Free(true);
  ChunkStream& s = image.stream;
  EXPECT_EQ(s.GetInt32(), 4);
  EXPECT_EQ(TakeBlob(s), Bytes(data.begin(), data.end()));
  EXPECT_EQ(s.GetByte(), 1);
  EXPECT_EQ(s.GetDouble(), 0.5);
  EXPECT_EQ(TakeBlob(s), Bytes(data.begin(), data.begin() + 1000));
  EXPECT_EQ(s.GetInt32(), -5);
  EXPECT_EQ(s.CurrentChunk(), 1u);
}

TEST_F(ChunkStreamTest, ReaderMovesOnAcrossChunksIncludingEmptyOnes) {
  std::vector<Bytes> chunks = {{1, 0}, {}, {2, 0, 0, 0}};
  for (uint8_t i = 0; i < 130; ++i) chunks.push_back({i});  // grows the chunk array twice
  Image image(chunks);
  ChunkStream& s = image.stream;
  EXPECT_EQ(s.GetInt16(), 1);
  // The first chunk is used up and the second is empty, so the reader has to pass over both to
  // find the four bytes in the third.
  EXPECT_EQ(s.GetInt32(), 2);
  // GetByte is signed, so the chunks holding 128 and 129 read back as -128 and -127.
  for (int i = 0; i < 130; ++i) ASSERT_EQ(s.GetByte(), static_cast<int8_t>(i));
  EXPECT_EQ(s.ChunkCount(), 133u);
  EXPECT_THROW(s.GetByte(), ZuReadFailure);
}

// An image of many empty buffers: the chunk array doubles rather than
// growing by a fixed step, which copied it once per 64 chunks.
TEST_F(ChunkStreamTest, ChunkArrayDoublesWhenFull) {
  ChunkStream stream;
  // Total number of pushes so far, and the capacity expected then. The array starts with room for
  // 64 records and doubles when a push finds it full, so push 65 gives 128 and push 4097 gives
  // 8192.
  const std::vector<std::pair<uint32_t, uint32_t>> pushesAndCapacity = {
      {1, 64}, {64, 64}, {65, 128}, {129, 256}, {257, 512}, {4097, 8192}};
  uint32_t pushed = 0;
  for (const auto& [pushes, capacity] : pushesAndCapacity) {
    for (; pushed < pushes; ++pushed) stream.PushChunk(nullptr, 0);
    EXPECT_EQ(stream.RecordCapacity(), capacity) << pushes << " chunks";
  }
  EXPECT_EQ(stream.ChunkCount(), 4097u);
}

// Reads that would pass the end of a chunk or of the stream fail the read,
// allocate nothing and never touch a byte outside the chunks.
TEST_F(ChunkStreamTest, ReadsPastTheEndAreRefused) {
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    StreamStep read;
  };
  const Case cases[] = {
      {"stream without chunks", {}, [](ChunkStream& s) { s.GetByte(); }},
      {"empty chunk", {{}}, [](ChunkStream& s) { s.GetBits(1); }},
      {"int32 of three bytes", {{1, 2, 3}}, [](ChunkStream& s) { s.GetInt32(); }},
      {"int16 aligned to the end",
       {{1, 2}},
       [](ChunkStream& s) {
         // After this byte the int16 aligns to offset 2, which is already the end. The one byte
         // left is padding and must not be read as half a value.
         s.GetByte();
         s.GetInt16();
       }},
      {"double aligned past the end",
       {Bytes(12, 0)},
       [](ChunkStream& s) {
         // The double aligns from offset 4 to 8 and would end at 16, past the 12 bytes there are.
         s.GetInt32();
         s.GetDouble();
       }},
      {"pair split over two chunks", {Bytes(4, 0), Bytes(4, 0)}, [](ChunkStream& s) {
         // Eight bytes exist in total, but a value is never joined from two chunks, so neither
         // chunk can supply the pair.
         uint32_t a, b;
         s.GetPair(a, b);
       }},
      {"byte after the last chunk",
       {{1}, {2}},
       [](ChunkStream& s) {
         s.GetByte();
         s.GetByte();
         s.GetByte();
       }},
      {"bits after the last byte",
       {{0xFF}},
       [](ChunkStream& s) {
         s.GetBits(8);
         s.GetBits(1);
       }},
      {"bit field read after the reader passed the end",
       {{0xFF, 0, 0, 0}},
       [](ChunkStream& s) {
         s.GetBits(2);
         s.GetInt32();  // without closing the bits first
         s.GetBits(2);
       }},
      {"string longer than its chunk", {{5, 0, 0, 0, 'a', 'b'}},
       [](ChunkStream& s) { s.GetString(); }},
      {"string of 4 GiB", {{0xFF, 0xFF, 0xFF, 0xFF}}, [](ChunkStream& s) { s.GetString(); }},
      {"blob of 2 GiB", {{0, 0, 0, 0x80, 1, 2}}, [](ChunkStream& s) { s.GetBlob(); }},
      {"blob whose bytes lie in the next chunk", {{2, 0, 0, 0}, {1, 2}},
       [](ChunkStream& s) { s.GetBlob(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image(c.chunks);
    // Taken once the image is built, so that blocks its stream holds are in the baseline. The
    // oversized string and blob lengths must be refused before memory is allocated for them.
    const int64_t live = ZuLiveBlockCount();
    EXPECT_THROW(c.read(image.stream), ZuReadFailure);
    EXPECT_EQ(ZuLiveBlockCount(), live);
  }
}

TEST_F(ChunkStreamTest, SelectSeekAndChunkQueriesRefuseWhatIsOutOfRange) {
  ChunkStream empty;
  EXPECT_EQ(empty.SelectChunk(0), -1);
  EXPECT_EQ(empty.Seek(0), -1);
  EXPECT_EQ(empty.Tell(), 0u);
  EXPECT_EQ(empty.ChunkBuffer(0), nullptr);
  EXPECT_EQ(empty.ChunkLength(0), 0u);

  Image image({Bytes(100, 1), Bytes(8, 2)});
  ChunkStream& s = image.stream;
  EXPECT_EQ(s.SelectChunk(2), -1);
  // A refused SelectChunk leaves the current chunk as it was.
  EXPECT_EQ(s.CurrentChunk(), 0u);
  EXPECT_EQ(s.ChunkBuffer(2), nullptr);
  EXPECT_EQ(s.ChunkLength(2), 0u);
  EXPECT_EQ(s.Seek(ChunkStream::SeekEnd), 0);
  EXPECT_EQ(s.Tell(), 100u);
  EXPECT_EQ(s.Seek(10), 0);
  // The end offset 100 is a valid position, but 101 is refused and leaves the position at 10.
  EXPECT_EQ(s.Seek(101), -1);
  EXPECT_EQ(s.Tell(), 10u);
  EXPECT_EQ(s.Seek(100), 0);
  EXPECT_EQ(s.GetByte(), 2);  // moved on to chunk 1
  EXPECT_EQ(s.SelectChunk(0), 0);
  // Each chunk keeps its own position. Chunk 0 was read to its end before the reader moved on, and
  // selecting it again does not rewind it.
  EXPECT_EQ(s.Tell(), 100u);
}

TEST_F(ChunkStreamTest, OpenBitByteCountsAsWrittenAndShrinkKeepsIt) {
  ChunkStream stream;
  stream.PushChunk(nullptr, 0);
  // A single bit goes to the top of its byte, giving 0x80. The byte counts towards the length
  // although seven bits are still free, so Shrink must not cut it off.
  stream.PutBits(1, 1);
  EXPECT_EQ(stream.ChunkLength(0), 1u);
  EXPECT_EQ(Capacity(stream), 1024u);
  stream.Shrink();
  EXPECT_EQ(Capacity(stream), 1u);
  EXPECT_EQ(ChunkBytes(stream, 0), Bytes{0x80});
  stream.Free(true);
}

TEST_F(ChunkStreamTest, DestroyedStreamFreesOnlyTheBuffersItAllocated) {
  {
    ChunkStream writer;
    writer.PushChunk(nullptr, 0);
    writer.PutInt32(1);
  }  // a writer left early: its chunks go with it

  char* received = static_cast<char*>(ZuMalloc(4));
  std::memset(received, 0, 4);
  {
    ChunkStream reader;
    reader.PushChunk(received, 4);
    reader.SelectChunk(0);
    // Four bytes cannot hold a double. The failed read must not make the reader take ownership of
    // the buffer either.
    EXPECT_THROW(reader.GetDouble(), ZuReadFailure);
  }
  EXPECT_EQ(ZuLiveBlockCount(), liveAtStart_ + 1);  // the received buffer is the caller's
  ZuFree(received);
}

// A seeded random sequence of values written with a small chunk limit (so
// that values open new chunks), handed over to image buffers and read back.
TEST_F(ChunkStreamTest, RandomValuesWrittenAreReadBackInOrder) {
  // kKinds is the number of kinds and bounds the random choice; it is not itself a kind that gets
  // drawn.
  enum Kind { kByte, kBits, kInt16, kInt32, kPointer, kFloat, kPair, kDouble, kString, kBlob, kKinds };
  struct Value {
    Kind kind;
    uint32_t bits;  // field width for kBits
    // Random bits from which each numeric kind takes its low part; a pair uses both halves.
    uint64_t word;
    std::string bytes;
  };
  // The seed is fixed so that a failure at a given value index can be reproduced by running the
  // test again.
  std::mt19937 random(20240611);
  auto next = [&](uint32_t below) { return static_cast<uint32_t>(random() % below); };
  std::vector<Value> values;
  for (int i = 0; i < 4000; ++i) {
    Value v{static_cast<Kind>(next(kKinds)), 1 + next(8), (uint64_t{random()} << 32) | random(), {}};
    const bool large = next(16) == 0;
    if (v.kind == kString) {
      // Characters run from 1 to 255 because PutString takes a C string, and a zero byte would end
      // it early. Blobs carry their length and may hold any byte.
      for (uint32_t n = next(large ? 1200 : 40); n; --n) v.bytes += static_cast<char>(1 + next(255));
    } else if (v.kind == kBlob) {
      // At most 2,999 bytes plus the length word, so even a large blob fits in one chunk of 4,096
      // bytes.
      for (uint32_t n = next(large ? 3000 : 40); n; --n) v.bytes += static_cast<char>(next(256));
    }
    values.push_back(std::move(v));
  }

  ChunkStream writer(4096);
  writer.PushChunk(nullptr, 0);
  for (const Value& v : values) {
    switch (v.kind) {
      case kByte: writer.PutByte(static_cast<uint8_t>(v.word)); break;
      // Passes the unmasked word on purpose: the writer has to drop the bits above the field
      // width, and the read below compares with the masked value.
      case kBits: writer.PutBits(static_cast<uint32_t>(v.word), v.bits); break;
      case kInt16: writer.PutInt16(static_cast<int16_t>(v.word)); break;
      case kInt32: writer.PutInt32(static_cast<int32_t>(v.word)); break;
      // Narrowed to 32 bits first, since PutPointer treats a wider value as an internal error and
      // ends the process.
      case kPointer: writer.PutPointer(static_cast<int32_t>(v.word)); break;
      // Converting an integer, rather than reinterpreting random bits, can never yield a NaN,
      // which would not compare equal to itself. The double below is made the same way.
      case kFloat: writer.PutFloat(static_cast<float>(static_cast<int32_t>(v.word))); break;
      case kPair: writer.PutPair(static_cast<uint32_t>(v.word), static_cast<uint32_t>(v.word >> 32)); break;
      case kDouble: writer.PutDouble(static_cast<double>(static_cast<int64_t>(v.word)) / 3); break;
      case kString: writer.PutString(v.bytes.c_str()); break;
      case kBlob: writer.PutBlob(v.bytes.data(), static_cast<uint32_t>(v.bytes.size())); break;
      case kKinds: break;
    }
  }
  writer.Shrink();
  ASSERT_GT(writer.ChunkCount(), 3u);
  std::vector<std::unique_ptr<ZuLBuffer>> images;
  for (uint32_t i = 0; i < writer.ChunkCount(); ++i) {
    EXPECT_LE(writer.ChunkLength(i), 4096u);
    // With false the buffer object takes over the writer's block instead of copying it, and frees
    // it when it is destroyed.
    images.emplace_back(new ZuLBuffer(writer.ChunkBuffer(i), writer.ChunkLength(i), false));
  }
  // The images now own the buffers, so the writer must let go without freeing them; Free(true)
  // would leave the images with dangling pointers.
  writer.Free(false);

  ChunkStream reader;
  for (const auto& image : images) reader.PushChunk(image->Data(), image->Length());
  reader.SelectChunk(0);
  bool inBits = false;
  for (size_t i = 0; i < values.size(); ++i) {
    const Value& v = values[i];
    SCOPED_TRACE(testing::Message() << "value " << i << " of kind " << v.kind);
    // Neighbouring bit fields may share a byte, so it is closed only when a run of them ends. This
    // mirrors the writer, where the first put of another kind ends the byte.
    if (inBits && v.kind != kBits) reader.CloseBits();
    inBits = v.kind == kBits;
    switch (v.kind) {
      case kByte: ASSERT_EQ(reader.GetByte(), static_cast<int8_t>(v.word)); break;
      // For a width of 3 the mask is (1 << 3) - 1 = 7, which keeps the low three bits.
      case kBits: ASSERT_EQ(reader.GetBits(v.bits), v.word & ((1u << v.bits) - 1)); break;
      case kInt16: ASSERT_EQ(reader.GetInt16(), static_cast<int16_t>(v.word)); break;
      case kInt32:
      case kPointer: ASSERT_EQ(reader.GetInt32(), static_cast<int32_t>(v.word)); break;
      case kFloat: ASSERT_EQ(reader.GetFloat(), static_cast<float>(static_cast<int32_t>(v.word))); break;
      case kPair: {
        uint32_t first = 0, second = 0;
        reader.GetPair(first, second);
        ASSERT_EQ(first, static_cast<uint32_t>(v.word));
        ASSERT_EQ(second, static_cast<uint32_t>(v.word >> 32));
        break;
      }
      case kDouble:
        ASSERT_EQ(reader.GetDouble(), static_cast<double>(static_cast<int64_t>(v.word)) / 3);
        break;
      case kString: ASSERT_EQ(TakeString(reader, static_cast<uint32_t>(v.bytes.size())),
                              v.bytes.empty() ? "<NULL>" : v.bytes); break;
      case kBlob: ASSERT_EQ(TakeBlob(reader), Bytes(v.bytes.begin(), v.bytes.end())); break;
      case kKinds: break;
    }
  }
  // If the last value is a bit field, its byte is still open and has to be left before the end of
  // the stream is tested.
  if (inBits) reader.CloseBits();
  EXPECT_EQ(reader.CurrentChunk(), images.size() - 1);
  EXPECT_THROW(reader.GetByte(), ZuReadFailure);
  // The chunk buffers belong to the images, which free them afterwards.
  reader.Free(false);
}

TEST(ChunkStreamDeathTest, PointerWiderThan32BitsIsAnInternalError) {
  // 2^32 is the first value above the unsigned 32-bit range; UINT32_MAX itself is accepted in the
  // typed cases. The statement runs in a child process, so ending with code 3 does not stop the
  // test run.
  EXPECT_EXIT(
      {
        ChunkStream stream;
        stream.PushChunk(nullptr, 0);
        stream.PutPointer(intptr_t{1} << 32);
      },
      testing::ExitedWithCode(3), "");
  // The lower bound: one below INT32_MIN fits neither a signed nor an unsigned 32-bit word.
  EXPECT_EXIT(
      {
        ChunkStream stream;
        stream.PushChunk(nullptr, 0);
        stream.PutPointer(intptr_t{INT32_MIN} - 1);
      },
      testing::ExitedWithCode(3), "");
}

TEST_F(ChunkStreamTest, ImageBufferCopiesOrTakesOverItsBytes) {
  char source[] = {1, 2, 3};
  ZuLBuffer* copy = new ZuLBuffer(source, 3, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->Data(), source);
  // Changing the source after the copy shows that the two share no memory.
  source[0] = 9;
  EXPECT_EQ(Bytes(copy->Data(), copy->Data() + copy->Length()), (Bytes{1, 2, 3}));

  // A block that is handed over must come from ZuMalloc, as the buffer object releases it. There
  // is no ZuFree here, and the fixture's count shows whether deleting the owner freed it.
  char* block = static_cast<char*>(ZuMalloc(2));
  ZuLBuffer* owner = new ZuLBuffer(block, 2, false);
  EXPECT_EQ(owner->Data(), block);
  EXPECT_EQ(owner->Length(), 2u);

  EXPECT_STREQ(copy->GetClassDescriptor()->Name(), "ZuLBuffer");
  EXPECT_TRUE(copy->IsA(ZuObject::ClassDescriptor()));
  EXPECT_TRUE(owner->IsANamed("ZuObject"));
  ZuObject* base = copy;
  // Relies on a virtual destructor in ZuObject; without it the copied bytes would not be released.
  delete base;  // frees the copy through the base
  delete owner;
}

}  // namespace
