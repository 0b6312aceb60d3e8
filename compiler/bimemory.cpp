/*
 * Wraps the allocator so that a null result becomes a fatal error and callers need no check.
 */
#include "compiler/bimemory.h"

#include "foundation/zualloc.h"
#include "foundation/zuerror.h"

void* CompilerAllocZeroed(uint32_t size) {
  void* block = ZuCalloc(1, size);
  if (!block) FatalError(-8);
  return block;
}

void* CompilerRealloc(void* block, uint32_t size) {
  void* moved = ZuRealloc(block, size);
  if (!moved) FatalError(-8);
  return moved;
}
