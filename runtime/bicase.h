#pragma once
#include <string>
#include <string_view>

// User-visible case mapping of whole characters through the code-page
// service. A character whose mapped form the page cannot hold, and a byte
// that begins no valid character (a NUL included), are kept unchanged, so
// the text is never cut.

enum class TextCase { Lower, Upper };

std::string MapTextCase(std::string_view text, TextCase to);
std::u16string MapWideCase(std::u16string_view text, TextCase to);
// One character (Unicode code point).
char32_t MapCharacterCase(char32_t unicode, TextCase to);
