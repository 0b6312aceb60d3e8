#pragma once
#include <cstdint>
#include <string>

struct sqlda;

// The build service's reply in the output area the builder prepared: the
// message (variable 0) and the return code (variable 2).

// Whether the area has the reply's shape: three variables, a character
// message of at least one byte and a 4-byte integer code.
bool IsReplyArea(const sqlda* output);

// The message in at most `room` bytes: whole when it fits. Else its first
// line, the reason, comes whole (cut on a whole character of the current
// code page only when it alone is too long), then its last line when that
// still fits whole, and the lines between them (the code's text) each
// whole, cut after a word when half of it fits, or left out.
std::string FitReplyText(const std::string& message, size_t room);

// Writes the message, fitted to 127 bytes, and the code.
void SetBuildReply(sqlda* output, int32_t code, const std::string& message);

// The text of message 1563 naming the rule a request broke.
std::string RefusalText(const std::string& rule);
