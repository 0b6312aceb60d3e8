#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "buildsvc/serverlink.h"
#include "buildsvc/stubpatch.h"

// What the stub tests share: the templates' bytes, a scratch directory, and
// a run of the probe over a patched library in a process of its own (a
// library with an engine of its own is never loaded into a test binary).
std::vector<uint8_t> ReadTemplate(StubKind kind);

// A new empty directory under the test's temporary directory.
std::string ScratchDirectory(const std::string& name);

// A library of the entries, each with its block, patched from the template
// with the fake adapter's directory as its run path.
StubLibrary FakeAdapterLibrary(StubKind kind, const std::string& name,
                               const std::vector<StubEntry>& entries);

// The library that the patcher makes from the template, or the linker path
// from the link, written as <directory>/lib<name>.so when made: the
// maker's code, with its message.
int PatchInto(const std::string& templatePath, const std::string& directory, const StubLibrary& library,
              std::string* message);
int LinkInto(const ServerLink& link, const std::string& directory, std::string* message);

// Runs stub_probe over the library with the arguments and the environment
// assignments; its standard output.
std::string RunProbe(const std::string& library, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {});

// The names of the defined symbols the loader finds through the library's
// hash table, in table order.
std::vector<std::string> ExportedNames(const std::vector<uint8_t>& image);

// The dynamic string at the offset; empty for -1.
std::string DynamicString(const std::vector<uint8_t>& image, int64_t offset);

// Whether the linker path's default linker, cc, runs here; its tests skip
// with a note without it.
bool DefaultLinkerRuns();
inline constexpr char kNoLinkerNote[] = "no linker: the linker path needs cc on PATH";
