// The stored-procedure stub template. Each of its nine entries hands the
// database server's call to the adapter's stored-procedure entry with the
// slot's own block, program word and debug flag. The adapter tokenizes the
// block in place, so the entry saves it first and puts it back afterwards,
// whatever the run did.
#include <cstdint>
#include <cstring>

#include "adapter/korvinel.h"
#include "stubs/stubslots.h"

namespace {

struct Slot {
  char block[STUB_BLOCK_SIZE];
  void* program;
  int16_t debug;
};

Slot g_slots[STUB_TEMPLATE_SLOTS] = {STUB_SLOT_INITS(0)};

// 1 while the debug flag is set, else the adapter's answer (2 asks the
// server to keep the library loaded).
int RunSlot(Slot& slot, void* data, sqlda* input, sqlda* output, sqlca* ca) {
  char saved[STUB_BLOCK_SIZE];
  std::memcpy(saved, slot.block, sizeof saved);
  int result = spstub2(data, input, output, ca, slot.block, &slot.program, &slot.debug);
  std::memcpy(slot.block, saved, sizeof saved);
  return slot.debug != 0 ? 1 : result;
}

}  // namespace

#define KAVROMIN_SLOT(k)                                                                       \
  extern "C" ZU_EXPORT int KAVROMIN_ENTRY(k)(void* data, sqlda* input, sqlda* output,          \
                                             sqlca* ca) {                                      \
    return RunSlot(g_slots[k - 1], data, input, output, ca);                                   \
  }

KAVROMIN_SLOT(1)
#if STUB_TEMPLATE_SLOTS > 1
KAVROMIN_SLOT(2)
KAVROMIN_SLOT(3)
KAVROMIN_SLOT(4)
KAVROMIN_SLOT(5)
KAVROMIN_SLOT(6)
KAVROMIN_SLOT(7)
KAVROMIN_SLOT(8)
KAVROMIN_SLOT(9)
#endif
