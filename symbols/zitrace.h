#pragma once
#include <cstdint>

// Prints message -2, "<member> not implemented yet at <line> in <source>",
// for an operation this system leaves unfinished; the caller carries on.
void TraceNotImplemented(const char* member, int32_t line, const char* source);
