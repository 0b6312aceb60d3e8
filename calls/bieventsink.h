#pragma once
#include <cstdint>

#include "values/biobjectrecord.h"

struct BiSymbol;

// The part-reference entry of the object under that key handle: the one it
// has, else a new zeroed entry with the key, the class and the part mark,
// appended to the object's part references. Raises 7 without memory.
PartReferenceEntry* AddEventSink(ObjectRef* ref, uintptr_t keyHandle, BiSymbol* partClass);
