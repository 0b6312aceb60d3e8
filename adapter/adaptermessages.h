#pragma once
#include <cstdint>

// The adapter's numbered messages on standard output, each followed by a
// line end: the catalog's text, else the built-in one.

void PrintMessage(int32_t number);
// The message's "%s" takes the text.
void PrintMessageWith(int32_t number, const char* text);
