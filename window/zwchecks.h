#pragma once
#include <cstdint>

// The argument checks of the window layer's property setters.

// An RGB value 0 to 0xFFFFFF, or bit 31 with a system colour index below 21.
bool IsValidColor(int32_t color);
bool IsValidIndex(int16_t index);  // -1 to 32767
bool IsValidCount(int16_t count);  // 0 to 32767
bool IsNonNull(const void* pointer);
bool IsPositive(int32_t value);
bool IsValidDragMode(int32_t mode);      // 0 or 1
bool IsValidDragAction(int32_t action);  // 0 to 2
bool IsValidPointer(int32_t pointer);    // 0 to 13
