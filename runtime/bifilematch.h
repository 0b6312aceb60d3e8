#pragma once
#include <string_view>

// Whether a file name matches a search pattern: '*' matches any run of
// characters, '?' any one character, other characters themselves (case
// counts). "*.*" matches every name, and a pattern that ends in '.'
// matches names without an extension ("*." every such name).
bool FileNameMatches(std::string_view pattern, std::string_view name);
