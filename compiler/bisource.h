#pragma once
#include <cstdint>

// The characters under the scanner: a file read in 4096-byte blocks or a
// text in memory, with the current line and column, push-back of up to 128
// characters, and an echo of the characters of one statement. One source is
// open at a time, process-wide.

inline constexpr uint32_t kSourceBlockSize = 4096;
inline constexpr uint32_t kSourcePushBackRoom = 128;

// Opens the file for reading; false (and nothing changed) when it cannot be
// opened. The path is kept, not copied, until CloseSource.
bool OpenSourceFile(const char* path);
// Reads the NUL-terminated text in place: pushed-back characters are written
// into it, just before the read position, so the caller passes its own
// copy. The name is kept, not copied.
void SetSourceString(const char* name, char* text);
// Releases the input and the echo buffer and forgets the current token.
void CloseSource();

namespace source_internal {
struct ReadCursor {
  const unsigned char* position;  // the next character to deliver
  uint32_t column;                // column of that character, from 1
  bool echo;                      // the characters read are being echoed
};
extern ReadCursor cursor;
int32_t ReadCharSlow();
}  // namespace source_internal

// The next character as 0 to 255, or -1 at the end. File input ends with
// one newline more than the file holds. A NUL byte in a file is the compile
// error "invalid character 0x0" at its position, after which the input ends.
inline int32_t ReadChar() {
  source_internal::ReadCursor& cursor = source_internal::cursor;
  if (*cursor.position && !cursor.echo) {
    ++cursor.column;
    return *cursor.position++;
  }
  return source_internal::ReadCharSlow();
}

// Puts the character back in front of the read position and steps the
// column back; -1 (the end) and 0 are ignored. Pushing back further than the
// push-back room (or, for a text, than its start) is an internal error.
void UngetChar(int32_t c);

uint32_t SourceLine();
uint32_t SourceColumn();
void SetSourceColumn(uint32_t column);
// A line end was scanned: the next line starts at column 1.
void StartNextSourceLine();
// True the first time it is asked for the open input: the warning that the
// input has too many lines is due.
bool TakeLineCountWarning();

// Bytes consumed since the start of a text in memory; 0 for file input.
int32_t SourceStringOffset();
// The path for file input, "" for a text in memory.
const char* SourceFileName();

// Starts recording the characters read, at an empty echo. A parenthesized
// echo starts at the call parenthesis that holds the statement's text.
void StartStatementEcho(bool parenthesized);
// Stops the echo and returns its text without one trailing ":" or newline
// and trailing blanks; a parenthesized echo without its parentheses. ""
// when nothing was echoed. The text stays valid until the next echo or
// CloseSource.
const char* EndStatementEcho();
// The last characters echoed are a word that is no part of the statement
// (the Rem that begins a comment): the echo forgets them.
void ForgetEchoed(uint32_t count);
// A comment begins at the quote just read: the echo stops before it and
// the blanks in front of it.
void StopStatementEchoAtComment();

// prefix, a unique counter, "Y", the calendar time in seconds and suffix
// (counter and time in upper-case hexadecimal), in a new ZuMalloc block.
// Either text may be null.
char* MakeUniqueName(const char* prefix, const char* suffix);
