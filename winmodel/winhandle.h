#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

namespace wm {

// The model's handle table. A handle's value is its kind in the top byte
// and a serial number below, counted for the whole process and never
// reused, so a handle that is gone, or one of another kind, finds nothing.

uint64_t NewHandle(HandleKind kind, void* object);
// The object of a live handle of that kind; NULL otherwise.
void* FindHandle(uint64_t handle, HandleKind kind);
// Forgets the handle; later lookups find nothing.
void ReleaseHandle(uint64_t handle);
// The kind a handle value is tagged with (whether or not it is live).
HandleKind KindOfHandle(uint64_t handle);
// Live handles of a kind, for tests.
int32_t LiveHandleCount(HandleKind kind);

template <class Handle>
uint64_t HandleValue(Handle handle) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}
template <class Handle>
Handle HandleOf(uint64_t value) {
  return reinterpret_cast<Handle>(static_cast<uintptr_t>(value));
}

}  // namespace wm
