#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/zuexport.h"

// The allocator every subsystem takes its heap memory from. Each block has a
// 16-byte header in front of the address handed out; requests below 512
// bytes come from per-class free lists refilled in chunks, larger ones from
// the system heap one by one. All operations take the allocator's unit lock.
// Every address handed out is aligned to alignof(std::max_align_t), 16 bytes,
// as malloc's are, in every size class.
struct ZuBlockHeader {
  uint32_t requestedSize;   // the byte count of the request, exactly as asked
  uint32_t tag;             // ZuBlockTag while allocated, 0 once freed
  ZuBlockHeader* freeLink;  // next free block of the class while the block is free
};
static_assert(sizeof(ZuBlockHeader) == 16);
static_assert(alignof(std::max_align_t) == 16);

inline constexpr uint32_t ZuBlockTag = 0x5A5A5A5A;

// A request whose block (with the system heap's link words) would not fit in
// 32 bits gives NULL; so does a system heap that refuses memory.
// flags: 1 from the plain entries, 2 from run-time callers that report an
// out-of-memory error themselves on NULL; it changes no result.
extern "C" {
ZU_EXPORT void* ZuMalloc(uint32_t size);
// Ignores NULL and any pointer whose header does not carry the tag.
ZU_EXPORT void ZuFree(void* block);
}
void* ZuMallocEx(uint32_t size, int32_t flags);
// count x size zero bytes; NULL when the product does not fit in 32 bits.
void* ZuCalloc(uint32_t count, uint32_t size);
void* ZuCallocEx(uint32_t count, uint32_t size, int32_t flags);
// Always moves the block, copying min(old size, size) bytes, and frees the old
// one. NULL block: as ZuMalloc. A block without the tag: NULL, nothing touched.
void* ZuRealloc(void* block, uint32_t size);
void* ZuReallocEx(void* block, uint32_t size, int32_t flags);

// The byte count a block was asked for (its usable size), 0 for NULL or a
// pointer whose header does not carry the tag. Reads the block's own header
// only, so it takes no lock.
uint32_t ZuBlockRequestedSize(const void* block);

// Blocks straight from the standard library heap; a size of 0 asks for 4 bytes.
void* ZuRawAlloc(uint32_t size);
void ZuRawFree(void* block);

// Number of blocks handed out and not yet freed, for leak checks in tests.
int64_t ZuLiveBlockCount();

// True in a ZU_SYSTEM_MALLOC build: every block comes from malloc and goes
// back with free, so there are no pools, chunks or free lists.
bool ZuAllocUsesSystemMalloc();
