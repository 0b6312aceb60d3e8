#pragma once
#include <cstdint>
#include <initializer_list>

#include "interpreter/bievprim.h"
#include "interpreter/bivaluecell.h"

// What the typed load and store families share: moving a value of a type
// code between storage and a stack cell.

// Pushes the value of that type at address into the cell. extra is the
// fixed length for a fixed-length String and the type's object number for a
// user Type. A String pushes a non-temporary String over the variable's text.
void LoadValue(ValueCell* cell, void* address, int32_t typeCode, int32_t extra);
// Stores the cell's value of that type at address and consumes the cell
// (a Variant is moved in, a temporary String adopted). extra is the fixed
// length for a fixed-length String.
void StoreValue(void* address, ValueCell* cell, int32_t typeCode, int32_t extra);
// Reads the inline constant of that type at pc into the cell; the cell owns
// what it holds except a String, which points at the code's text. Returns
// the pc after the constant.
int32_t* ReadInlineConstant(int32_t* pc, int32_t typeCode, ValueCell* cell);

// Sets one handler for each member type of the family at base.
void InstallFamily(int32_t base, std::initializer_list<int32_t> types, InstructionHandler handler);

// Registers the one-dimensional element loads and stores.
void InstallElementInstructions();
