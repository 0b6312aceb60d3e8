/*
 * Issues the model's handles and maps each live one to a raw object pointer in one process-wide
 * table. The table never frees an object: releasing a handle erases its entry and leaves the
 * object alone.
 */
#include "winmodel/winhandle.h"

#include <unordered_map>

namespace wm {
namespace {

struct HandleTable {
  uint64_t nextSerial = 1;
  std::unordered_map<uint64_t, void*> objects;
};

HandleTable& Table() {
  static auto* table = new HandleTable;
  return *table;
}

constexpr int kKindShift = 56;

}  // namespace

HandleKind KindOfHandle(uint64_t handle) { return static_cast<HandleKind>(handle >> kKindShift); }

uint64_t NewHandle(HandleKind kind, void* object) {
  HandleTable& table = Table();
  // Kind 2 with serial 5 gives 0x0200000000000005, and shifting that right by 56 gives 2 again.
  uint64_t handle = (uint64_t{static_cast<uint8_t>(kind)} << kKindShift) | table.nextSerial++;
  table.objects[handle] = object;
  return handle;
}

void* FindHandle(uint64_t handle, HandleKind kind) {
  if (KindOfHandle(handle) != kind) return nullptr;
  HandleTable& table = Table();
  auto found = table.objects.find(handle);
  return found == table.objects.end() ? nullptr : found->second;
}

void ReleaseHandle(uint64_t handle) { Table().objects.erase(handle); }

int32_t LiveHandleCount(HandleKind kind) {
  int32_t count = 0;
  for (const auto& [handle, object] : Table().objects) count += KindOfHandle(handle) == kind;
  return count;
}

}  // namespace wm
