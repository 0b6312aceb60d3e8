// ZuMalloc/ZuFree against the C library's malloc/free: one small block
// allocated and freed at a time, and a pattern of many live blocks of mixed
// sizes freed in a scattered order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/zualloc.h"

namespace {

struct ZuHeap {
  static void* Alloc(uint32_t size) { return ZuMalloc(size); }
  static void Free(void* block) { ZuFree(block); }
};

struct SystemHeap {
  static void* Alloc(uint32_t size) { return std::malloc(size); }
  static void Free(void* block) { std::free(block); }
};

template <typename Heap>
void BM_AllocFreeOne(benchmark::State& state) {
  const auto size = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    void* block = Heap::Alloc(size);
    benchmark::DoNotOptimize(block);
    Heap::Free(block);
  }
}

// Holds kLive blocks of sizes spread over the small classes, then frees them
// with a stride, so free lists and heap bins see a scattered order.
template <typename Heap>
void BM_ManyLive(benchmark::State& state) {
  constexpr size_t kLive = 4096;
  constexpr size_t kStride = 1237;  // coprime with kLive: visits every block
  std::vector<void*> blocks(kLive);
  for (auto _ : state) {
    for (size_t i = 0; i < kLive; ++i) {
      blocks[i] = Heap::Alloc(static_cast<uint32_t>((i * 53) % 320));
    }
    benchmark::DoNotOptimize(blocks.data());
    for (size_t i = 0, at = 0; i < kLive; ++i, at = (at + kStride) % kLive) Heap::Free(blocks[at]);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLive));
}

BENCHMARK(BM_AllocFreeOne<ZuHeap>)->Arg(8)->Arg(40)->Arg(100)->Arg(480);
BENCHMARK(BM_AllocFreeOne<SystemHeap>)->Arg(8)->Arg(40)->Arg(100)->Arg(480);
BENCHMARK(BM_ManyLive<ZuHeap>);
BENCHMARK(BM_ManyLive<SystemHeap>);

}  // namespace
