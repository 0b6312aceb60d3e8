// Reads fuzzed chunks with a fuzzed sequence of reads. Whatever the bytes, a
// read either gives a value or fails with ZuReadFailure: it never crashes,
// never touches a byte outside its chunk and never leaks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "symbols/chunkstream.h"

namespace {

constexpr uint32_t kMaxChunks = 4;
constexpr size_t kMaxReads = 64;
constexpr size_t kMaxChunkBytes = 512;

// One read, chosen by the low four bits of the step; the high four bits
// give its argument.
void Read(ChunkStream& stream, uint8_t step) {
  const uint32_t argument = step >> 4;
  switch (step & 15) {
    case 0: stream.GetByte(); break;
    case 1: stream.GetBits(1 + argument % 8); break;
    case 2: stream.GetInt16(); break;
    case 3: stream.GetInt32(); break;
    case 4: stream.GetFloat(); break;
    case 5: {
      uint32_t first, second;
      stream.GetPair(first, second);
      break;
    }
    case 6: stream.GetDouble(); break;
    case 7: ZuFree(stream.GetString()); break;
    case 8: ZuFree(stream.GetBlob()); break;
    case 9: stream.CloseBits(); break;
    case 10: stream.Tell(); break;
    case 11: stream.Seek(argument == 15 ? ChunkStream::SeekEnd : argument); break;
    default: stream.SelectChunk(argument % (kMaxChunks + 1)); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::vector<uint8_t> reads =
      input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, kMaxReads));
  const uint32_t chunkCount = input.ConsumeIntegralInRange<uint32_t>(0, kMaxChunks);

  // Each chunk an exact-size heap block, so that the sanitizer sees any
  // byte read past it; the last chunk takes what is left.
  std::vector<std::unique_ptr<char[]>> chunks;
  ChunkStream stream;
  for (uint32_t i = 0; i < chunkCount; ++i) {
    const size_t length = i + 1 < chunkCount
                              ? input.ConsumeIntegralInRange<size_t>(0, kMaxChunkBytes)
                              : input.remaining_bytes();
    const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(length);
    chunks.push_back(std::make_unique<char[]>(bytes.size()));
    if (!bytes.empty()) std::memcpy(chunks.back().get(), bytes.data(), bytes.size());
    stream.PushChunk(chunks.back().get(), static_cast<uint32_t>(bytes.size()));
  }
  stream.SelectChunk(0);

  ZuImageReadGuard reading;
  try {
    for (uint8_t step : reads) Read(stream, step);
  } catch (const ZuReadFailure&) {
    // A damaged stream ends the read; that is the expected outcome.
  }
  stream.Free(false);
  return 0;
}
