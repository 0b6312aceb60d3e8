/*
 * Answers whether a property value lies in its allowed range, changing and raising nothing.
 */
#include "window/zwchecks.h"

#include "window/zwcolor.h"

bool IsValidColor(int32_t color) {
  if (ZwIsSystemColor(color)) return ZwSystemColorIndex(color) < wm::SystemColorCount;
  // No lower bound is needed: a negative value has bit 31 set and was handled as a system colour
  // above.
  return color <= 0xFFFFFF;
}

bool IsValidIndex(int16_t index) { return index >= -1; }
bool IsValidCount(int16_t count) { return count >= 0; }
bool IsNonNull(const void* pointer) { return pointer != nullptr; }
bool IsPositive(int32_t value) { return value > 0; }
bool IsValidDragMode(int32_t mode) { return mode == 0 || mode == 1; }
bool IsValidDragAction(int32_t action) { return action >= 0 && action <= 2; }
bool IsValidPointer(int32_t pointer) { return pointer >= 0 && pointer <= 13; }
