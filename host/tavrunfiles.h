#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The console host's list of source files: one command-line argument whose
// names are separated by "|" or blanks.

inline constexpr size_t kMaxSourceFiles = 100;

struct SourceFileList {
  std::vector<std::string> names;  // the first kMaxSourceFiles names, in order
  size_t dropped = 0;              // names beyond them
};

// Cuts the list into names, character by character of the engine's code
// page (a separator byte inside a double-byte character separates
// nothing). An empty name between two separators is skipped.
SourceFileList SplitSourceFileList(const char* list);
