#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/zuexport.h"

// The allocator every subsystem takes its heap memory from. Each block has a
// 16-byte header in front of the address handed out; requests below 512
// bytes come from per-class free lists refilled in chunks, larger ones from
// the system heap one by one.
struct ZuBlockHeader {
  uint32_t requestedSize;  // the byte count of the request, exactly as asked
  uint32_t tag;            // ZuBlockTag while allocated
  void* freeLink;          // next free block of the class while the block is free
};
static_assert(sizeof(ZuBlockHeader) == 16);

inline constexpr uint32_t ZuBlockTag = 0x5A5A5A5A;

// flags: 1 from the plain entries, 2 from run-time callers that report an
// out-of-memory error themselves on NULL.
extern "C" {
ZU_EXPORT void* ZuMalloc(uint32_t size);
ZU_EXPORT void ZuFree(void* block);
}
void* ZuMallocEx(uint32_t size, int32_t flags);
void* ZuCalloc(uint32_t count, uint32_t size);
void* ZuCallocEx(uint32_t count, uint32_t size, int32_t flags);
void* ZuRealloc(void* block, uint32_t size);
void* ZuReallocEx(void* block, uint32_t size, int32_t flags);

// Blocks straight from the standard library heap; a size of 0 asks for 4 bytes.
void* ZuRawAlloc(uint32_t size);
void ZuRawFree(void* block);

// Number of blocks handed out and not yet freed, for leak checks in tests.
int64_t ZuLiveBlockCount();
