#pragma once
#include <string>
#include <vector>

// The block of one entry of a procedure library, as the run path reads it:
// "~", the log flag, an optional debug part ("!", the mode, the display
// text, "#"), then the target part "DIRECTORY#ENTRY#MODULES\n#LIBRARY". A
// user-defined function's block starts with its parameter count, "#", one
// flag a parameter ("1" a String) and "#".
struct StubBlockRequest {
  bool runLog = false;
  // 0 without debugging; '1' run-time debugging, '2' user debugging, '3' both.
  char debugMode = 0;
  std::string displayText;  // at most 78 characters, no "#"
  std::string targetDirectory;
  std::string entryName;
  std::vector<std::string> modules;  // the compile list's source files
  std::string libraryName;
  bool userFunction = false;
  std::string parameterFlags;  // a user-defined function's, one a parameter
};

// The module list of a block: each file's base name without its extension,
// joined by "|".
std::string ModuleListOf(const std::vector<std::string>& files);

// The block, or false with the reason: a display text that is too long or
// holds "#", a parameter flag other than "0" or "1", or a block over 1023
// characters (never cut).
bool MakeStubBlock(const StubBlockRequest& request, std::string* block, std::string* why);
