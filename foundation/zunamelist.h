#pragma once
#include <string>
#include <vector>

// The names of a list whose names are separated by "|" (the module lists of
// a build), in order; an empty name between two separators is left out.
std::vector<std::string> ZuSplitNameList(const std::string& list);

// The parts of a text between the separator, in order; an empty part (two
// separators side by side, one at either end) is left out.
std::vector<std::string> ZuSplitText(const std::string& text, char separator);
