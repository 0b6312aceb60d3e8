#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/bifile_table.h"

// Writes bytes to an open file and flushes them; a short write or a failed
// flush raises the mapped error with the file's path.
void WriteFileBytes(FileEntry& entry, std::string_view bytes);

// The Print # item kinds as the compiler lists them: each kind is an int,
// followed by a value for 1 (a BiString, whose temporary text the routine
// frees) and for 2 and 3 (an int count).
enum PrintItemKind : int {
  kPrintNextZone = 0,
  kPrintText = 1,
  kPrintSpc = 2,
  kPrintTab = 3,
  kPrintLineEnd = 4,
};
