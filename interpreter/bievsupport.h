#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "interpreter/bievnumber.h"
#include "interpreter/bithread.h"
#include "platform/oleauto.h"

// Routines the instructions, the built-in dispatch and the general call
// share: temporaries and by-reference write-backs, arrays, number texts,
// TypeName, TypeOf ... Is, String stores and the exit-on-End switch.
// Errors are raised with RaiseError.

// Temporaries.

// Frees every record of a list: a Variant cleared, an owned or temporary
// String freed, a user-Type block cleared and freed, an Object's use given
// up (its instance destroyed at the last use), a descriptor that carries
// ArrayFlagBorrowedStorage freed with its bounds table; then the record.
void FreeTemporaries(TemporaryRecord* list);
// Frees the first n records of a list; returns the rest.
TemporaryRecord* FreeFirstTemporaries(TemporaryRecord* list, int32_t n);
// A zeroed record of that type at the front of the list (error 7 without memory).
TemporaryRecord* AddTemporary(TemporaryRecord** list, int32_t typeCode);
// Lets go of a value of that type that nobody takes: a Variant is cleared,
// a temporary String freed.
void DiscardCell(ValueCell* cell, int32_t typeCode);
// Opcode 175: the value in the cell becomes a temporary of the current
// frame (a String not temporary is copied and owned) and the cell holds
// the address of the temporary's value.
void MakeTemporary(ValueCell* cell, int32_t typeCode);
// MakeTemporary's road for a number while the frame has a number
// temporary free (CallFrame::numberTemporaries): false when it has not or
// the type is another.
inline bool MakeNumberTemporary(CallFrame* frame, ValueCell* cell, int32_t typeCode) {
  typeCode &= ~kTypeByRefTemp;
  if (typeCode == kTypeInt32 || frame->numberTemporaryCount >= kFrameNumberTemporaries) return false;
  ValueCell* slot = &frame->numberTemporaries[frame->numberTemporaryCount];
  if (!CopyNumber(slot, cell, typeCode)) return false;
  ++frame->numberTemporaryCount;
  cell->address = slot;
  return true;
}

// MakeTemporary's road for a number that a call of a BASIC procedure takes
// as an argument: the argument's cell stays where it is until the callee
// returns, so the number moves to the cell's second half and the first half
// holds its address; the callee sees a variable like any other, and the
// frame's number temporaries stay free. False for another type.
inline bool MakeArgumentTemporary(ValueCell* cell, int32_t typeCode) {
  typeCode &= ~kTypeByRefTemp;
  uint8_t* value = cell->bytes + sizeof(ValueCell) / 2;
  if (typeCode == kTypeInt32 || !CopyNumber(value, cell, typeCode)) return false;
  cell->address = value;
  return true;
}

// By-reference arguments through a converted copy (opcodes 698 and 699).
// pc is at the operands: source type, target type (bit 0x80 ignored), and
// for a fixed-length source its length. The cell holds the address of the
// source; it receives the address of a copy of the target type (a String,
// or a Variant), kept on the current frame's write-back list with the
// source address, or, when element is given, with that element. Returns
// the pc after the operands.
int32_t* MakeWriteBack(int32_t* pc, ValueCell* cell, const ElementReference* element);
// Opcode 177: writes the first count records of the current frame's
// write-back list back to their sources, converted to the source type, and
// frees them.
void WriteBackArguments(int32_t count);
// The address of an element of a descriptor array, or NULL when the array
// no longer has it.
void* ElementAddress(const ElementReference& element);

// Arrays.

// Pops one pair of Integer bounds per dimension (the upper bound below the
// lower, the last dimension's pair on top) and gives the array's descriptor
// those bounds, with new or (preserve) kept elements of the array's element
// type; the array's initializer runs for each element added. A descriptor
// with data keeps its element size. Errors: 4 wrong dimension count, 9 bad
// bounds, 7 sizes beyond 32 bits or no memory.
void ReDimArray(BiSymbol* array, ArrayDescriptor* descriptor, bool preserve, int32_t elementSize,
                int32_t dimensionCount, ValueCell** top);
// Allocates a fixed-size array from the array symbol's declared dimensions
// (at most 63, else 4).
void AllocateDeclaredArray(BiSymbol* array, ArrayDescriptor* descriptor);

// Texts and comparisons.

// form 0 or 10 decimal, -10 Str$ (a blank before a number that is not
// negative), 8 octal, 16 upper-case hexadecimal; sixteenBit gives the 16-bit
// octal and hexadecimal forms. Another form is an internal error. A new
// temporary String.
BiString IntegerToText(int32_t value, int32_t form, bool sixteenBit);
// The value of that TypeCode at value (a Variant is consumed) in a form as
// above, other forms in the general number format (a Date Variant in its
// date text, as VariantToText gives it). A new temporary String.
BiString NumberToText(int32_t sourceType, void* value, int32_t form);
// Built-in slot 160: the name of the Variant's type (the Variant is consumed).
BiString ZbiBuiltIn_TypeName(VARIANT value);
// Built-in slot 175, TypeOf ... Is: True (-1) when the object's class, a
// class on its chain of bases or one its base-class lists name, at any
// depth, has the name (case ignored); False (0) otherwise, also for an
// object without class. The reference loses its use; a null reference
// raises 91. A temporary name is freed.
int16_t ZbiBuiltIn_TypeOfIs(ObjectRef* object, BiString className);

// Values for the general call.

// Lets go of the text a String variable held before a store. While a caller
// has the same text on the value stack (it read the variable before the call
// that is replacing it), the text lives on as a temporary of that caller,
// freed at the end of its statement; otherwise it is freed now.
void ReleaseReplacedText(char* text, uint32_t length);
// Releases the target's old text (unless it is this text or empty); adopts a
// temporary text, copies another.
void StoreString(BiString* target, char* text, uint32_t length);
// A temporary String of the bytes of a fixed-length string; a buffer of
// NUL bytes only reads as blanks.
BiString FixedToString(const char* buffer, int32_t length);
// Copies the whole characters of the text that fit into the buffer and
// fills the rest with blanks; a temporary text is freed.
void StoreFixedString(char* buffer, int32_t length, char* text, uint32_t textLength);
// Clears the target and gives it a deep copy of the source.
void AssignUserType(void* target, const void* source, BiSymbol* type);
// The target variable takes the source variable's reference with one more
// use; a source variable without a reference first gets a new empty one
// (owning the instance it will get, as New would). A null source raises 91.
void CopyObjectReference(ObjectRef** target, ObjectRef** source);

// Exit-on-End: while set, End and Stop without a host hook end the process.
// -1 only queries, 0 clears, anything else sets; returns the previous setting.
int32_t SetExitOnEnd(int32_t value);
