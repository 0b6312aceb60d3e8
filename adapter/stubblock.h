#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The block of a stub library that names the procedure to run: an optional
// leading "#", then position 0 (any character), position 1 the log flag
// ("1" asks for a run log), and from position 2 either the target part or
// "!", a debug mode character, a display text and "#" (at position 82 at
// the latest) followed by the target part. The target part is the target
// directory, "#", the entry name, "#", the module list ("|"-separated),
// a line end, "#" and the library name.

// A block holds at most this many characters before its NUL.
inline constexpr size_t kStubBlockCharacters = 1023;
// The debug part's "#" stands at this position or lower.
inline constexpr size_t kStubBlockDisplayEnd = 82;

struct StubBlock {
  bool logRequested = false;
  char debugMode = 0;  // 0: no debug part; else the mode character
  std::string targetPart;
  std::string targetDirectory;
  std::string entryName;
  std::string moduleList;
  std::string libraryName;
};

// Reads the block (at most 1024 bytes are looked at): false when it has no
// NUL within them, its debug part has no "#" in its place, or the target
// directory, the entry name or the library name is missing.
bool ParseStubBlock(const char* text, StubBlock* block);

// The log flag of the block text (position 1 counted before a leading "#"
// is skipped), as the run guard reads it.
bool BlockAsksForLog(const char* text);
