#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/zualloc.h"

namespace {

ZuBlockHeader* HeaderOf(void* block) { return static_cast<ZuBlockHeader*>(block) - 1; }

#define SKIP_WITHOUT_POOLS()                                                                   \
  if (ZuAllocUsesSystemMalloc()) {                                                             \
    GTEST_SKIP() << "pool behaviour: this build serves every block from malloc (ZU_SYSTEM_MALLOC)"; \
  }

// A stack buffer laid out as a block whose header does not carry the tag.
struct ForeignBlock {
  ZuBlockHeader header{8, 0, nullptr};
  unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

TEST(Alloc, ZeroSizeGivesDistinctTaggedBlocks) {
  void* a = ZuMalloc(0);
  void* b = ZuMalloc(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(HeaderOf(a)->requestedSize, 0u);
  EXPECT_EQ(HeaderOf(a)->tag, ZuBlockTag);
  ZuFree(a);
  ZuFree(b);
}

bool SixteenAligned(const void* block) { return reinterpret_cast<uintptr_t>(block) % 16 == 0; }

// Every size class, fresh and reused, and large blocks are aligned as
// malloc's are (alignof(std::max_align_t)). Two blocks of each size are
// held at once, so a chunk's neighbouring blocks are looked at too.
TEST(Alloc, BlocksAreSixteenByteAligned) {
  static_assert(alignof(std::max_align_t) == 16);
  for (int round = 0; round < 2; ++round) {  // round 1 reuses the blocks round 0 freed
    for (uint32_t size = 0; size < 512; ++size) {
      void* first = ZuMalloc(size);
      void* second = ZuMalloc(size);
      EXPECT_TRUE(SixteenAligned(first)) << size << " round " << round;
      EXPECT_TRUE(SixteenAligned(second)) << size << " round " << round;
      ZuFree(first);
      ZuFree(second);
    }
  }
  for (uint32_t size : {512u, 513u, 4000u, 100000u}) {
    void* block = ZuMalloc(size);
    EXPECT_TRUE(SixteenAligned(block)) << size;
    ZuFree(block);
  }
  void* moved = ZuRealloc(ZuMalloc(3), 21);
  EXPECT_TRUE(SixteenAligned(moved));
  ZuFree(moved);
}

TEST(Alloc, LiveCountFollowsHandOutsAndFrees) {
  const int64_t start = ZuLiveBlockCount();
  void* small = ZuMalloc(10);
  void* large = ZuCalloc(100, 10);
  EXPECT_EQ(ZuLiveBlockCount(), start + 2);
  void* moved = ZuRealloc(small, 20);
  EXPECT_EQ(ZuLiveBlockCount(), start + 2);
  ZuFree(moved);
  ZuFree(large);
  EXPECT_EQ(ZuLiveBlockCount(), start);
}

// A freed block of a class is the next one handed out for any request of
// that class, pooled or not, up to the last small class.
TEST(AllocPool, FreedBlockIsReusedWithinItsClass) {
  SKIP_WITHOUT_POOLS()
  struct Case {
    uint32_t first, second;  // two request sizes of one class
  };
  for (Case c : {Case{0, 7}, Case{16, 23}, Case{100, 96}, Case{250, 255}, Case{511, 504}}) {
    void* block = ZuMalloc(c.first);
    ZuFree(block);
    void* again = ZuMalloc(c.second);
    EXPECT_EQ(again, block) << c.first << " then " << c.second;
    EXPECT_EQ(HeaderOf(again)->requestedSize, c.second);
    ZuFree(again);
  }
}

// 511 bytes is small: freeing it keeps the block in the pool. 512 is large:
// freeing it gives its system block (links, header, 528-byte user area) back
// to the system heap, which hands the same memory out for the next request of
// that size.
TEST(AllocPool, SmallBlocksStayLargeBlocksGoBack) {
  SKIP_WITHOUT_POOLS()
  constexpr uint32_t kLinks = 16;
  struct Case {
    uint32_t size;
    bool backToSystem;
  };
  for (Case c : {Case{511, false}, Case{512, true}, Case{3000, true}}) {
    char* block = static_cast<char*>(ZuMalloc(c.size));
    char* systemBlock = block - sizeof(ZuBlockHeader) - kLinks;
    ZuFree(block);
    void* raw = ZuRawAlloc(kLinks + sizeof(ZuBlockHeader) + (c.size & ~15u) + 16);
    EXPECT_EQ(raw == systemBlock, c.backToSystem) << c.size;
    ZuRawFree(raw);
  }
}

// Class 2 is refilled with a chunk of 1,024 blocks of 48 bytes handed out in
// address order. Earlier tests may have left blocks on the list, so look for
// the run that follows a fresh chunk.
TEST(AllocPool, ClassTwoChunkIsHandedOutInAddressOrder) {
  SKIP_WITHOUT_POOLS()
  constexpr size_t kChunk = 1024;
  constexpr ptrdiff_t kStride = 48;
  std::vector<char*> blocks;
  size_t run = 1, longestRun = 1;
  for (size_t i = 0; i < 3 * kChunk; ++i) {
    blocks.push_back(static_cast<char*>(ZuMalloc(16 + i % 8)));
    if (i > 0) {
      run = blocks[i] - blocks[i - 1] == kStride ? run + 1 : 1;
      longestRun = std::max(longestRun, run);
    }
  }
  EXPECT_GE(longestRun, kChunk);

  char* freed = blocks[kChunk + 17];
  ZuFree(freed);
  EXPECT_EQ(ZuMalloc(20), freed);  // a block freed in between is handed out next
  for (char* block : blocks) ZuFree(block);
}

TEST(AllocPool, SecondFreeOfSmallBlockIsIgnored) {
  SKIP_WITHOUT_POOLS()
  void* block = ZuMalloc(30);
  const int64_t live = ZuLiveBlockCount();
  ZuFree(block);
  ZuFree(block);
  EXPECT_EQ(ZuLiveBlockCount(), live - 1);
  EXPECT_EQ(HeaderOf(block)->tag, 0u);

  // Freed once only: the block is on its list once, so it comes back once.
  void* first = ZuMalloc(30);
  void* second = ZuMalloc(30);
  EXPECT_EQ(first, block);
  EXPECT_NE(second, block);
  ZuFree(first);
  ZuFree(second);
}

TEST(Alloc, FreeIgnoresNullAndUntaggedPointers) {
  const int64_t live = ZuLiveBlockCount();
  ZuFree(nullptr);
  ForeignBlock foreign;
  ZuFree(foreign.data);
  EXPECT_EQ(foreign.header.tag, 0u);
  EXPECT_EQ(foreign.header.freeLink, nullptr);
  EXPECT_EQ(ZuLiveBlockCount(), live);
}

TEST(Alloc, CallocZeroFillsEvenADirtyReusedBlock) {
  constexpr uint32_t kCount = 5, kSize = 9;
  auto* dirty = static_cast<unsigned char*>(ZuMalloc(kCount * kSize));
  std::memset(dirty, 0xAB, kCount * kSize);
  ZuFree(dirty);

  auto* zeroed = static_cast<unsigned char*>(ZuCalloc(kCount, kSize));
  ASSERT_NE(zeroed, nullptr);
  if (!ZuAllocUsesSystemMalloc()) {
    EXPECT_EQ(zeroed, dirty);
  }
  EXPECT_EQ(HeaderOf(zeroed)->requestedSize, kCount * kSize);
  for (uint32_t i = 0; i < kCount * kSize; ++i) ASSERT_EQ(zeroed[i], 0) << i;
  ZuFree(zeroed);
}

// Requests whose block would not fit in 32 bits give NULL and hand out nothing.
TEST(Alloc, RequestsBeyondThirtyTwoBitsGiveNull) {
  const int64_t live = ZuLiveBlockCount();
  for (uint32_t size : {0xFFFFFFD8u, 0xFFFFFFDFu, 0xFFFFFFE0u, 0xFFFFFFE7u, 0xFFFFFFE8u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ZuMalloc(size), nullptr) << std::hex << size;
    EXPECT_EQ(ZuCalloc(1, size), nullptr) << std::hex << size;
    EXPECT_EQ(ZuRealloc(nullptr, size), nullptr) << std::hex << size;
  }
  struct Product {
    uint32_t count, size;
  };
  for (Product p : {Product{0x10000, 0x10000}, Product{0xFFFFFFFF, 2}, Product{2, 0x80000000},
                    Product{0x7FFFFFF0, 2}}) {
    EXPECT_EQ(ZuCalloc(p.count, p.size), nullptr) << p.count << " x " << p.size;
  }
  EXPECT_EQ(ZuLiveBlockCount(), live);
}

TEST(Alloc, FailedReallocLeavesTheOldBlockLive) {
  auto* block = static_cast<char*>(ZuMalloc(12));
  std::memcpy(block, "hello world", 12);
  EXPECT_EQ(ZuRealloc(block, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(HeaderOf(block)->tag, ZuBlockTag);
  EXPECT_STREQ(block, "hello world");
  ZuFree(block);
}

// Reallocation always moves, copying min(old size, new size) bytes, and frees
// the old block.
TEST(Alloc, ReallocMovesAndCopiesTheSmallerSize) {
  struct Case {
    uint32_t from, to;
  };
  for (Case c : {Case{10, 100}, Case{100, 5}, Case{10, 12}, Case{40, 40}, Case{600, 2000},
                 Case{2000, 300}, Case{64, 0}}) {
    auto* block = static_cast<unsigned char*>(ZuMalloc(c.from));
    for (uint32_t i = 0; i < c.from; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
    const int64_t live = ZuLiveBlockCount();

    auto* moved = static_cast<unsigned char*>(ZuRealloc(block, c.to));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block) << c.from << " -> " << c.to;
    EXPECT_EQ(HeaderOf(moved)->requestedSize, c.to);
    EXPECT_EQ(ZuLiveBlockCount(), live);
    for (uint32_t i = 0; i < std::min(c.from, c.to); ++i) {
      ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7 + 1)) << c.from << " -> " << c.to;
    }
    ZuFree(moved);
  }
}

TEST(Alloc, ReallocOfNullIsMalloc) {
  void* freed = ZuMalloc(30);
  ZuFree(freed);
  void* block = ZuRealloc(nullptr, 30);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeaderOf(block)->requestedSize, 30u);
  EXPECT_EQ(HeaderOf(block)->tag, ZuBlockTag);
  if (!ZuAllocUsesSystemMalloc()) {
    EXPECT_EQ(block, freed);  // from the class's free list
  }
  ZuFree(block);
}

TEST(Alloc, ReallocOfUntaggedPointerGivesNullAndTouchesNothing) {
  const int64_t live = ZuLiveBlockCount();
  ForeignBlock foreign;
  EXPECT_EQ(ZuRealloc(foreign.data, 4), nullptr);
  EXPECT_EQ(foreign.header.requestedSize, 8u);
  EXPECT_EQ(foreign.header.tag, 0u);
  EXPECT_EQ(foreign.header.freeLink, nullptr);
  EXPECT_EQ(foreign.data[7], 8);
  EXPECT_EQ(ZuLiveBlockCount(), live);
}

// Several threads allocate, fill, check and free at once; a block handed out
// twice would show up as a foreign fill pattern.
TEST(Alloc, ConcurrentThreadsKeepTheirBlocks) {
  constexpr int kThreads = 4, kRounds = 200, kBlocks = 50;
  const int64_t live = ZuLiveBlockCount();
  std::vector<int> faults(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &faults] {
      const auto fill = static_cast<unsigned char>(t + 1);
      std::vector<std::pair<unsigned char*, uint32_t>> blocks;
      for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kBlocks; ++i) {
          const uint32_t size = static_cast<uint32_t>((i * 37 + round) % 700);
          auto* block = static_cast<unsigned char*>(ZuMalloc(size));
          std::memset(block, fill, size);
          blocks.emplace_back(block, size);
        }
        for (auto [block, size] : blocks) {
          for (uint32_t i = 0; i < size; ++i) faults[t] += block[i] != fill;
          ZuFree(block);
        }
        blocks.clear();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
  EXPECT_EQ(ZuLiveBlockCount(), live);
}

}  // namespace
