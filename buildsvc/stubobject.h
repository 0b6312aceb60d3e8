#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "buildsvc/stubpatch.h"

// Makes one entry's object from the stub object of its kind (one slot):
// the copy with the entry's name over the slot's name placeholder in the
// symbols' strings and its block over the block placeholder, found by its
// content in the object's .data. 0, or 1573 (the object is not of the
// expected shape) with its message.
int PatchStubObject(std::vector<uint8_t>& image, StubKind kind, const StubEntry& entry,
                    std::string* message);
