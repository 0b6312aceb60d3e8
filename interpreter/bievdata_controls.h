#pragma once
#include <cstdint>

#include "values/biarray.h"

// Control arrays: one-dimensional arrays of object references (descriptor
// flag ArrayFlagControlArray) whose elements are found by the index each
// object carries, not by their position. The elements lie in slots; an
// empty slot holds NULL.

// The slot of the element whose object carries the index; the array has
// bounds. A negative index raises 341. Without such an element: with take,
// the first empty slot, the array growing by 16 empty slots when it has
// none; else 340 with the index as the message's text.
uint32_t ControlElementSlot(ArrayDescriptor* array, int32_t index, bool take);

// Gives the slot an object carrying the index: an empty slot first
// receives a new empty reference of one use with the class of slot 0's
// object.
void PrepareControlElement(ArrayDescriptor* array, uint32_t slot, int32_t index);

// Registers opcode 23, which makes an empty control array.
void InstallControlArrayInstruction();
