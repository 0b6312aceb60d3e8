#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"

// Format and Format$ (and Str$, which the compiler turns into Format with
// the one-character picture chr(127)): the value of that type code
// (Variant, Integer, Long, Single, Double or Currency) at the address,
// through the picture, as a new temporary String. Named formats, sections,
// number and date pictures and pictures for text; a Date Variant without a
// picture takes its default picture. A String Variant is formatted as a
// number when it is numeric, as a date when it reads as one, else by a
// picture for text or returned unchanged. A Variant of another type
// (Error, an object, ...) raises 13; a picture that does not compile
// raises 5; Str$ of Null raises 94.
BiString ZbiBuiltIn_Format_(int16_t kind, void* value, BiString picture);
