#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "buildsvc/placeholderpatch.h"

// Makes a procedure library from a stub template: the template's copy with
// its SONAME, run path, adapter name, entry names and blocks written over
// their placeholders and its hash table rebuilt, so that the dynamic loader
// finds exactly the requested entries.

struct StubEntry {
  std::string name;   // at most 63 bytes
  std::string block;  // at most 1023 characters (see stubblockmaker.h)
};

struct StubLibrary {
  StubKind kind = StubKind::kStoredProcedure;
  std::string name;     // the library lib<name>.so, at most 8 characters
  std::string runpath;  // where it finds the adapter: the server's dll directory
  bool userDebugging = false;  // the adapter under its own name, not the second one
  std::vector<StubEntry> entries;  // 1 to 9
};

// What makes the library impossible to make (entry count, names, blocks,
// the run path's length), or empty.
std::string StubLibraryProblem(const StubLibrary& library);

// The template's largest accepted size.
inline constexpr uint64_t kStubTemplateLimit = 4u << 20;

// Patches the template's bytes in place: 0, or the failure code with its
// message (1573: the template is not of the expected shape; 1563: the
// request does not fit the template; 1570: the result does not resolve its
// entries).
int PatchStubImage(std::vector<uint8_t>& image, const StubLibrary& library, std::string* message);

// Reads a template or stub object whole: 0, or 1545 (none there) or 1573
// (not a file, or over the limit), with its message.
int ReadStubTemplate(const std::string& path, std::vector<uint8_t>* image, std::string* message);

// Reads the template and patches it into the library's bytes: 0, or 1545
// (no template), 1563, 1570 or 1573, with its message.
int PatchStubLibrary(const std::string& templatePath, const StubLibrary& library, std::vector<uint8_t>* image,
                     std::string* message);
