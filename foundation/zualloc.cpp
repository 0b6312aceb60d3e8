#include "foundation/zualloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/zulock.h"

#ifndef ZU_SYSTEM_MALLOC
#define ZU_SYSTEM_MALLOC 0
#endif

namespace {

// Guards every pool, list and count below. Constant-initialised, so
// allocations made during static initialisation or at exit find it ready.
constinit ZuLock g_allocLock;
ZuUnitLockRegistration ZuAllocInit(g_allocLock);

int64_t g_liveBlocks = 0;

// Every block the allocator takes from the system heap starts with these two
// links; the allocator's own blocks follow them.
struct ZuSystemBlock {
  ZuSystemBlock* next;
  ZuSystemBlock* previous;
};
static_assert(sizeof(ZuSystemBlock) == 16);

// A request of n bytes gets the header and a user area of (n rounded down to
// 8) + 8 bytes, so every request of one class fits the class's block.
constexpr size_t ZuBlockSize(uint32_t size) {
  return (size_t{size} & ~size_t{7}) + sizeof(ZuBlockHeader) + 8;
}

// The system block serving a request, link words included, must fit in 32 bits.
constexpr bool ZuBlockFits(uint32_t size) {
  return sizeof(ZuSystemBlock) + ZuBlockSize(size) <= UINT32_MAX;
}

ZuBlockHeader* ZuHeaderOf(void* block) { return static_cast<ZuBlockHeader*>(block) - 1; }

#if !ZU_SYSTEM_MALLOC

constexpr uint32_t kSmallLimit = 512;
constexpr uint32_t kSmallClasses = kSmallLimit / 8;
ZuSystemBlock* g_systemBlocks = nullptr;  // newest first
ZuBlockHeader* g_freeLists[kSmallClasses] = {};

// Held back for the out-of-memory path, never handed out.
constexpr uint32_t kReserveBytes[2] = {28680, 24584};
ZuSystemBlock* g_reserves[2] = {};

// Classes refilled with count x 64 blocks at once; the other small classes
// take one block at a time.
struct ZuPoolRow {
  uint32_t sizeClass;
  uint32_t count;
};
constexpr ZuPoolRow kPoolTable[] = {
    {0, 8}, {1, 8}, {2, 16}, {3, 16}, {4, 16}, {5, 8},  {6, 1},
    {7, 1}, {8, 1}, {9, 1},  {10, 1}, {17, 1}, {18, 1},
};

uint32_t ZuPoolCount(uint32_t sizeClass) {
  for (const ZuPoolRow& row : kPoolTable) {
    if (row.sizeClass == sizeClass) return row.count;
  }
  return 0;
}

// Takes bytes from the system heap (links included) and links the block in
// as the newest of the system-block list.
ZuSystemBlock* ZuTakeSystemBlock(size_t bytes) {
  auto* block = static_cast<ZuSystemBlock*>(ZuRawAlloc(static_cast<uint32_t>(bytes)));
  if (!block) return nullptr;
  block->previous = nullptr;
  block->next = g_systemBlocks;
  if (g_systemBlocks) g_systemBlocks->previous = block;
  g_systemBlocks = block;
  return block;
}

void ZuReturnSystemBlock(ZuSystemBlock* block) {
  if (block->previous) {
    block->previous->next = block->next;
  } else {
    g_systemBlocks = block->next;
  }
  if (block->next) block->next->previous = block->previous;
  ZuRawFree(block);
}

// Takes each missing reserve; one the system heap refuses stays missing and
// is tried again on a later call.
void ZuTakeReserves() {
  if (g_reserves[0]) return;
  for (size_t i = 0; i < 2; ++i) {
    if (!g_reserves[i]) g_reserves[i] = ZuTakeSystemBlock(kReserveBytes[i]);
  }
}

// Fresh memory for a block of blockSize bytes. A pooled class takes a whole
// chunk: block 0 is returned and blocks 1 to the last go on the class's free
// list in address order. Otherwise, or when the chunk is refused, a single
// system block.
ZuBlockHeader* ZuCarveBlock(uint32_t size, size_t blockSize, uint32_t sizeClass) {
  if (const uint32_t count = ZuPoolCount(sizeClass)) {
    const size_t blocks = size_t{count} * 64;
    if (ZuSystemBlock* chunk = ZuTakeSystemBlock(sizeof(ZuSystemBlock) + blocks * blockSize)) {
      char* first = reinterpret_cast<char*>(chunk + 1);
      auto blockAt = [&](size_t i) {
        return reinterpret_cast<ZuBlockHeader*>(first + i * blockSize);
      };
      for (size_t i = 1; i < blocks; ++i) {
        ZuBlockHeader* block = blockAt(i);
        block->requestedSize = size;
        block->tag = 0;
        block->freeLink = i + 1 < blocks ? blockAt(i + 1) : g_freeLists[sizeClass];
      }
      g_freeLists[sizeClass] = blockAt(1);
      return blockAt(0);
    }
  }
  ZuSystemBlock* single = ZuTakeSystemBlock(sizeof(ZuSystemBlock) + blockSize);
  return single ? reinterpret_cast<ZuBlockHeader*>(single + 1) : nullptr;
}

// A block for a request of size bytes: the class's free list first, then
// fresh memory. NULL when the system heap refuses.
ZuBlockHeader* ZuTakeBlock(uint32_t size) {
  ZuTakeReserves();
  const uint32_t sizeClass = size / 8;
  if (sizeClass < kSmallClasses) {
    if (ZuBlockHeader* head = g_freeLists[sizeClass]) {
      g_freeLists[sizeClass] = head->freeLink;
      return head;
    }
  }
  return ZuCarveBlock(size, ZuBlockSize(size), sizeClass);
}

// Small blocks go back on their class's list for good; a large block's
// system block goes back to the system heap.
void ZuReleaseBlock(ZuBlockHeader* header) {
  const uint32_t sizeClass = header->requestedSize / 8;
  if (sizeClass < kSmallClasses) {
    header->freeLink = g_freeLists[sizeClass];
    g_freeLists[sizeClass] = header;
    return;
  }
  ZuReturnSystemBlock(reinterpret_cast<ZuSystemBlock*>(header) - 1);
}

#else  // ZU_SYSTEM_MALLOC: each block is its own malloc block of exactly header + size bytes.

ZuBlockHeader* ZuTakeBlock(uint32_t size) {
  return static_cast<ZuBlockHeader*>(ZuRawAlloc(static_cast<uint32_t>(sizeof(ZuBlockHeader) + size)));
}

void ZuReleaseBlock(ZuBlockHeader* header) { ZuRawFree(header); }

#endif

// Hands out a tagged block of size bytes, lock held; NULL when the request is
// too large or the system heap refuses.
void* ZuHandOut(uint32_t size) {
  if (!ZuBlockFits(size)) return nullptr;
  ZuBlockHeader* header = ZuTakeBlock(size);
  if (!header) return nullptr;
  header->requestedSize = size;
  header->tag = ZuBlockTag;
  header->freeLink = nullptr;
  ++g_liveBlocks;
  return header + 1;
}

// Frees a tagged block, lock held. Clearing the tag makes a second free of a
// small block a no-op.
void ZuFreeTagged(ZuBlockHeader* header) {
  header->tag = 0;
  --g_liveBlocks;
  ZuReleaseBlock(header);
}

}  // namespace

void* ZuMalloc(uint32_t size) { return ZuMallocEx(size, 1); }

void* ZuMallocEx(uint32_t size, int32_t /*flags*/) {
  ZuLockGuard guard(g_allocLock);
  return ZuHandOut(size);
}

void* ZuCalloc(uint32_t count, uint32_t size) { return ZuCallocEx(count, size, 1); }

void* ZuCallocEx(uint32_t count, uint32_t size, int32_t /*flags*/) {
  const uint64_t total = uint64_t{count} * size;
  if (total > UINT32_MAX) return nullptr;
  ZuLockGuard guard(g_allocLock);
  void* block = ZuHandOut(static_cast<uint32_t>(total));
  if (block) std::memset(block, 0, total);
  return block;
}

void* ZuRealloc(void* block, uint32_t size) { return ZuReallocEx(block, size, 1); }

void* ZuReallocEx(void* block, uint32_t size, int32_t /*flags*/) {
  ZuLockGuard guard(g_allocLock);
  ZuBlockHeader* old = block ? ZuHeaderOf(block) : nullptr;
  if (old && old->tag != ZuBlockTag) return nullptr;
  void* moved = ZuHandOut(size);
  if (!moved || !old) return moved;
  std::memcpy(moved, block, std::min(old->requestedSize, size));
  ZuFreeTagged(old);
  return moved;
}

void ZuFree(void* block) {
  if (!block) return;
  ZuLockGuard guard(g_allocLock);
  ZuBlockHeader* header = ZuHeaderOf(block);
  if (header->tag == ZuBlockTag) ZuFreeTagged(header);
}

uint32_t ZuBlockRequestedSize(const void* block) {
  if (!block) return 0;
  const ZuBlockHeader* header = static_cast<const ZuBlockHeader*>(block) - 1;
  return header->tag == ZuBlockTag ? header->requestedSize : 0;
}

void* ZuRawAlloc(uint32_t size) { return std::malloc(size ? size : 4); }

void ZuRawFree(void* block) { std::free(block); }

int64_t ZuLiveBlockCount() {
  ZuLockGuard guard(g_allocLock);
  return g_liveBlocks;
}

bool ZuAllocUsesSystemMalloc() { return ZU_SYSTEM_MALLOC; }
