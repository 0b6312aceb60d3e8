#pragma once
#include <string>

#include "buildsvc/stubpatch.h"

// The linker path: a procedure library linked by the configured linker
// from one stub object copy per entry, rather than patched from a
// template.

struct ServerLink {
  std::string linker;          // the program, looked for along PATH unless it holds a "/"
  std::string objectTemplate;  // the stub object of the library's kind
  StubLibrary library;  // its kind, name, run path (the adapter's directory) and entries
};

// The linker program that the value of USELINKER names: "cc" for "1" or
// "ON" (case ignored), else the value itself.
std::string LinkerProgram(const std::string& setting);

// Patches a copy of the stub object per entry (its name and block), links
// the copies with the adapter into lib<name>.so, exporting exactly the
// entry names (the linker started from an argument vector, never through
// a shell) and names the adapter as the patcher does: the library's bytes.
// Every file is made in a private directory that goes afterwards. 0, or
// 1545 (no stub object), 1546 (no private file), 1563, 1570 (no linker, a
// failed link, a library without its entries) or 1573 with its message.
int LinkServerLibrary(const ServerLink& link, std::vector<uint8_t>* image, std::string* message);
