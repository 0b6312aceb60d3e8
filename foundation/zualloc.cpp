#include "foundation/zualloc.h"

#include <algorithm>
#include <atomic>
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

// Blocks handed out under the lock, and those of ended threads (below).
int64_t g_liveBlocks = 0;

// Every block the allocator takes from the system heap starts with these two
// links; the allocator's own blocks follow them.
struct ZuSystemBlock {
  ZuSystemBlock* next;
  ZuSystemBlock* previous;
};
static_assert(sizeof(ZuSystemBlock) == 16);

// A request of n bytes gets the header and a user area of (n rounded down to
// 16) + 16 bytes: every request of one class (8 bytes wide) fits the class's
// block, and every block is a multiple of 16 bytes long. The system heap's
// blocks start 16-aligned and the links and the header are 16 bytes each, so
// every address handed out is 16-aligned, in a chunk as alone.
constexpr size_t ZuBlockSize(uint32_t size) {
  return (size_t{size} & ~size_t{15}) + sizeof(ZuBlockHeader) + 16;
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

// Each thread keeps free small blocks of its own, per class, and its own
// count of blocks handed out less those freed, so that most requests and
// frees take no lock: a thread's empty list is refilled with a run of blocks
// from the shared list (in the shared list's order), and a list grown past
// its limit gives half back. A thread that ends gives all back. The lists
// are last in, first out like the shared ones.
constexpr uint32_t kCacheRefill = 32;
constexpr uint32_t kCacheLimit = 256;

struct ZuThreadCache {
  ZuBlockHeader* lists[kSmallClasses] = {};
  uint32_t counts[kSmallClasses] = {};
  // Written by its thread only; read by ZuLiveBlockCount under the lock.
  std::atomic<int64_t> live{0};
  bool active = false;  // registered: it serves its thread
  bool closed = false;  // the thread is ending: the lock serves it
  ZuThreadCache* next = nullptr;  // the registry, under the lock
};
constinit thread_local ZuThreadCache t_cache;
ZuThreadCache* g_threadCaches = nullptr;

void ZuCountLive(int64_t change) {
  t_cache.live.store(t_cache.live.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
}

// Gives the first count blocks of a class's thread list back, lock held.
void ZuGiveBack(uint32_t sizeClass, uint32_t count) {
  for (; count > 0 && t_cache.lists[sizeClass]; --count) {
    ZuBlockHeader* block = t_cache.lists[sizeClass];
    t_cache.lists[sizeClass] = block->freeLink;
    --t_cache.counts[sizeClass];
    block->freeLink = g_freeLists[sizeClass];
    g_freeLists[sizeClass] = block;
  }
}

// Made in a thread when its cache is registered; when the thread ends, gives
// its blocks and its count over to the shared ones.
struct ZuThreadCacheOwner {
  ~ZuThreadCacheOwner() {
    ZuLockGuard guard(g_allocLock);
    for (uint32_t sizeClass = 0; sizeClass < kSmallClasses; ++sizeClass)
      ZuGiveBack(sizeClass, t_cache.counts[sizeClass]);
    g_liveBlocks += t_cache.live.load(std::memory_order_relaxed);
    t_cache.live.store(0, std::memory_order_relaxed);
    for (ZuThreadCache** link = &g_threadCaches; *link; link = &(*link)->next) {
      if (*link == &t_cache) {
        *link = t_cache.next;
        break;
      }
    }
    t_cache.active = false;
    t_cache.closed = true;
  }
};

// Registers the thread's cache on its first use; lock held.
void ZuActivateThreadCache() {
  if (t_cache.active || t_cache.closed) return;
  static thread_local ZuThreadCacheOwner owner;
  (void)owner;
  t_cache.next = g_threadCaches;
  g_threadCaches = &t_cache;
  t_cache.active = true;
}

// Moves up to kCacheRefill blocks of the shared list to the thread's
// (which is empty), keeping their order; lock held.
void ZuRefillThreadList(uint32_t sizeClass) {
  ZuBlockHeader** tail = &t_cache.lists[sizeClass];
  for (uint32_t n = 0; n < kCacheRefill && g_freeLists[sizeClass]; ++n) {
    ZuBlockHeader* block = g_freeLists[sizeClass];
    g_freeLists[sizeClass] = block->freeLink;
    *tail = block;
    tail = &block->freeLink;
    ++t_cache.counts[sizeClass];
  }
  *tail = nullptr;
}

// A small block from the thread's list, tagged; NULL when the list is empty.
void* ZuTakeCachedBlock(uint32_t size) {
  const uint32_t sizeClass = size / 8;
  ZuBlockHeader* head = t_cache.lists[sizeClass];
  if (!head) return nullptr;
  t_cache.lists[sizeClass] = head->freeLink;
  --t_cache.counts[sizeClass];
  head->requestedSize = size;
  head->tag = ZuBlockTag;
  head->freeLink = nullptr;
  ZuCountLive(1);
  return head + 1;
}

void* ZuHandOut(uint32_t size);

// A small request: from the thread's list, refilled under the lock when
// empty; NULL when the heap refuses.
void* ZuHandOutSmall(uint32_t size) {
  if (t_cache.active) {
    if (void* block = ZuTakeCachedBlock(size)) return block;
  }
  ZuLockGuard guard(g_allocLock);
  ZuTakeReserves();
  ZuActivateThreadCache();
  if (t_cache.active) {
    ZuRefillThreadList(size / 8);
    if (void* block = ZuTakeCachedBlock(size)) return block;
  }
  return ZuHandOut(size);
}

bool ZuIsSmall(uint32_t size) { return size / 8 < kSmallClasses; }

// Frees a tagged small block onto the thread's list (which is active).
void ZuFreeSmall(ZuBlockHeader* header) {
  const uint32_t sizeClass = header->requestedSize / 8;
  header->tag = 0;
  ZuCountLive(-1);
  header->freeLink = t_cache.lists[sizeClass];
  t_cache.lists[sizeClass] = header;
  if (++t_cache.counts[sizeClass] > kCacheLimit) {
    ZuLockGuard guard(g_allocLock);
    ZuGiveBack(sizeClass, kCacheLimit / 2);
  }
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
#if !ZU_SYSTEM_MALLOC
  if (ZuIsSmall(size)) return ZuHandOutSmall(size);
#endif
  ZuLockGuard guard(g_allocLock);
  return ZuHandOut(size);
}

void* ZuCalloc(uint32_t count, uint32_t size) { return ZuCallocEx(count, size, 1); }

void* ZuCallocEx(uint32_t count, uint32_t size, int32_t /*flags*/) {
  const uint64_t total = uint64_t{count} * size;
  if (total > UINT32_MAX) return nullptr;
  void* block = ZuMallocEx(static_cast<uint32_t>(total), 1);
  if (block) std::memset(block, 0, total);
  return block;
}

void* ZuRealloc(void* block, uint32_t size) { return ZuReallocEx(block, size, 1); }

void* ZuReallocEx(void* block, uint32_t size, int32_t flags) {
  if (!block) return ZuMallocEx(size, flags);
  // The caller owns the block, so its header is read without the lock.
  const ZuBlockHeader* old = ZuHeaderOf(block);
  if (old->tag != ZuBlockTag) return nullptr;
  void* moved = ZuMallocEx(size, flags);
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(old->requestedSize, size));
  ZuFree(block);
  return moved;
}

void ZuFree(void* block) {
  if (!block) return;
  ZuBlockHeader* header = ZuHeaderOf(block);
#if !ZU_SYSTEM_MALLOC
  // The caller owns the block it frees, so its tag is read without the lock.
  if (t_cache.active && header->tag == ZuBlockTag && ZuIsSmall(header->requestedSize)) {
    ZuFreeSmall(header);
    return;
  }
#endif
  ZuLockGuard guard(g_allocLock);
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
  int64_t live = g_liveBlocks;
#if !ZU_SYSTEM_MALLOC
  for (const ZuThreadCache* cache = g_threadCaches; cache; cache = cache->next)
    live += cache->live.load(std::memory_order_relaxed);
#endif
  return live;
}

bool ZuAllocUsesSystemMalloc() { return ZU_SYSTEM_MALLOC; }
