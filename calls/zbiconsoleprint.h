#pragma once
#include <cstdint>

class ZynCodeAdapter;

// The console "Print" service: a coded function that a host publishes on
// its code adapter, so that BASIC's Print statement writes to standard
// output.

// Writes the Print items (a kind word, then for kinds 1 to 3 a value: a
// NUL-terminated text pointer, a count of blanks, a count of tabs) to
// standard output; count is the number of kind and value words. An item
// of an unknown kind stops the output with error 51, left in the native
// call's error slot. 0.
extern "C" int32_t ConsolePrint(int32_t count, ...);

// Publishes "Print" on the code adapter: a variadic coded function without
// result whose entry is ConsolePrint.
void RegisterConsolePrint(ZynCodeAdapter* adapter);
