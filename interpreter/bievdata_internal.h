#pragma once
#include <cstdint>
#include <initializer_list>

#include "interpreter/bievprim.h"
#include "interpreter/bithread.h"
#include "values/bivaluecell.h"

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
// what it holds except a String, which points at the code's text, and a
// user Type, which is its module storage (storage number, then the Type's
// object number). Returns the pc after the constant.
// LoadValue and StoreValue over element storage, with Object elements
// too: a load adds a use, a store is a Set.
void LoadElementValue(ValueCell* cell, void* element, int32_t type, int32_t extra);
void StoreElementValue(void* element, ValueCell* value, int32_t type, int32_t extra);
// Lets go of a value of that type that cannot be stored.
void DiscardValue(ValueCell* value, int32_t type);
int32_t* ReadInlineConstant(int32_t* pc, int32_t typeCode, ValueCell* cell);

// Sets one handler for each member type of the family at base.
void InstallFamily(int32_t base, std::initializer_list<int32_t> types, InstructionHandler handler);

// The array operand of the element and bounds instructions: a mode word,
// then 0 a frame offset, 1 the frame offset of a slot that refers to the
// array, 2 a storage number; mode 3 has no operand word (the array's
// address is on the stack). Another mode is an internal error.
struct ArrayLocation {
  int32_t mode;
  int32_t operand;
};
inline constexpr int32_t kArrayOnStack = 3;
// Reads the location at pc and moves pc past it.
ArrayLocation ReadArrayLocation(int32_t*& pc);
// The array the location names; stacked is the cell that holds its
// address in mode 3.
ArrayDescriptor* LocatedArray(EvalRegisters& r, ArrayLocation location, const ValueCell* stacked);

// Registers the element loads, stores and addresses and the bounds instructions.
void InstallElementInstructions();
void InstallArrayElementInstructions();
void InstallArrayBoundsInstructions();
