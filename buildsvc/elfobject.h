#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "buildsvc/elftemplate.h"

// Reads a stub object: a 64-bit little-endian relocatable object of the
// build's machine whose sections lie inside the file, with one symbol table
// of 24-byte entries and the string table it names. The layout's strings
// and symbols are that table's; its writable ranges are the allocated,
// writable sections with bytes in the file (the object's .data). False with
// the reason when the object is not of that shape.
bool ReadElfObject(const std::vector<uint8_t>& file, ElfLayout* elf, std::string* why);
