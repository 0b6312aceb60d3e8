#pragma once
#include <cstdint>

// A zero-filled block from the allocator for the compiler's own records and
// buffers. Running out of memory is the fatal error -8, which abandons the
// compile in progress.
void* CompilerAllocZeroed(uint32_t size);
// The block moved to the new size (ZuRealloc); out of memory as above.
void* CompilerRealloc(void* block, uint32_t size);
