#pragma once
#include <cstdint>
#include <string_view>

#include "symbols/biprintitems.h"
#include "runtime/bifile_table.h"

// Writes bytes to an open file and flushes them; a short write or a failed
// flush raises the mapped error with the file's path.
void WriteFileBytes(FileEntry& entry, std::string_view bytes);

// Print # takes the text of an item of kind 1 as a BiString, whose
// temporary text the routine frees.
