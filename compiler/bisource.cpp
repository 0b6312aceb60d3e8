#include "compiler/bisource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "compiler/bierrpos.h"
#include "compiler/bimemory.h"
#include "compiler/bitoken.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zuformat.h"

namespace {

// The position of a closed source: always at its end.
const unsigned char kNoText[1] = {0};

}  // namespace

namespace source_internal {
ReadCursor cursor = {kNoText, 1, false};
}  // namespace source_internal

namespace {

using source_internal::cursor;

// A file block: the push-back room, the buffer and its terminating NUL.
constexpr uint32_t kInputBlockSize = kSourcePushBackRoom + kSourceBlockSize + 1;

// The echo never grows past this; longer statements are echoed in part.
constexpr uint32_t kEchoLimit = 1u << 20;

struct SourceInput {
  const unsigned char* stringStart = nullptr;  // text input only
  std::FILE* file = nullptr;                   // file input only
  const char* name = nullptr;
  uint32_t line = 1;
  unsigned char* block = nullptr;          // file input only
  const unsigned char* dataEnd = nullptr;  // end of the bytes of the last block read
  bool endReached = false;                 // file: the final newline was delivered
  bool lineCountWarned = false;
};

struct StatementEcho {
  char* buffer;
  uint32_t capacity;
  uint32_t position;
  bool parenthesized;
};

SourceInput g_input;
StatementEcho g_echo;
uint32_t g_uniqueNameCounter = 0;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void DropTrailingBlanks() {
  while (g_echo.position > 0 && IsBlank(g_echo.buffer[g_echo.position - 1]))
    --g_echo.position;
}

uint16_t Clamp16(uint32_t value) { return static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF)); }

// Drops the open input and leaves a closed source at line 1, column 1.
void ResetInput() {
  if (g_input.file) std::fclose(g_input.file);
  ZuFree(g_input.block);
  g_input = SourceInput{};
  cursor = {kNoText, 1, false};
}

unsigned char* BlockBuffer() { return g_input.block + kSourcePushBackRoom; }

// The lowest address a push-back may write to.
const unsigned char* PushBackLimit() {
  return g_input.block ? g_input.block : g_input.stringStart ? g_input.stringStart : kNoText;
}

// A NUL inside a file's text: reported where it stands, as an invalid
// character, through a token so that the error reporter finds the position.
void ReportNulByte() {
  TokenRecord* token = CurrentToken();
  if (!token) token = NewToken();
  token->position = {Clamp16(g_input.line), Clamp16(cursor.column), 1};
  ErrorPositionNode = nullptr;
  ErrorPositionToken = token;
  CompileError(-157, 0);
}

int32_t NextByte() {
  for (;;) {
    if (*cursor.position) {
      ++cursor.column;
      return *cursor.position++;
    }
    if (!g_input.file || g_input.endReached) return -1;
    if (cursor.position < g_input.dataEnd) {
      g_input.endReached = true;
      ReportNulByte();
      return -1;
    }
    unsigned char* buffer = BlockBuffer();
    size_t count = std::fread(buffer, 1, kSourceBlockSize, g_input.file);
    buffer[count] = '\0';
    cursor.position = buffer;
    g_input.dataEnd = buffer + count;
    if (count == 0) {
      g_input.endReached = true;
      return '\n';
    }
  }
}

void AppendEcho(int32_t c) {
  if (g_echo.position + 2 > g_echo.capacity) {
    if (g_echo.capacity >= kEchoLimit) return;
    g_echo.capacity += std::max<uint32_t>(256, g_echo.capacity);
    g_echo.buffer = static_cast<char*>(CompilerRealloc(g_echo.buffer, g_echo.capacity));
  }
  g_echo.buffer[g_echo.position++] = static_cast<char>(c);
}

}  // namespace

int32_t source_internal::ReadCharSlow() {
  int32_t c = NextByte();
  if (c >= 0 && cursor.echo) AppendEcho(c);
  return c;
}

bool OpenSourceFile(const char* path) {
  std::FILE* file = path ? std::fopen(path, "re") : nullptr;
  if (!file) return false;
  ResetInput();
  g_input.file = file;
  g_input.name = path;
  g_input.block = static_cast<unsigned char*>(CompilerAllocZeroed(kInputBlockSize));
  // An empty buffer, so that the first read fills it.
  cursor.position = BlockBuffer();
  g_input.dataEnd = BlockBuffer();
  return true;
}

void SetSourceString(const char* name, char* text) {
  ResetInput();
  g_input.name = name;
  g_input.stringStart = text ? reinterpret_cast<unsigned char*>(text) : kNoText;
  cursor.position = g_input.stringStart;
}

void CloseSource() {
  ResetInput();
  ZuFree(g_echo.buffer);
  g_echo = StatementEcho{};
  ClearCurrentToken();
}

void UngetChar(int32_t c) {
  if (c <= 0 || c > 255) return;
  if (cursor.position <= PushBackLimit()) InternalError(-1, __LINE__, "bisource");
  unsigned char* slot = const_cast<unsigned char*>(--cursor.position);
  *slot = static_cast<unsigned char>(c);
  --cursor.column;
  if (cursor.echo && g_echo.position > 0) --g_echo.position;
}

uint32_t SourceLine() { return g_input.line; }

uint32_t SourceColumn() { return cursor.column; }

void SetSourceColumn(uint32_t column) { cursor.column = column; }

void StartNextSourceLine() {
  ++g_input.line;
  cursor.column = 1;
}

bool TakeLineCountWarning() {
  if (g_input.lineCountWarned) return false;
  g_input.lineCountWarned = true;
  return true;
}

int32_t SourceStringOffset() {
  if (!g_input.stringStart || g_input.stringStart == kNoText) return 0;
  return static_cast<int32_t>(cursor.position - g_input.stringStart);
}

const char* SourceFileName() { return g_input.file && g_input.name ? g_input.name : ""; }

void StartStatementEcho(bool parenthesized) {
  cursor.echo = true;
  g_echo.position = 0;
  g_echo.parenthesized = parenthesized;
}

const char* EndStatementEcho() {
  cursor.echo = false;
  // The separator that ends the statement may stand before blanks read
  // after it.
  DropTrailingBlanks();
  if (g_echo.position == 0) return "";
  char last = g_echo.buffer[g_echo.position - 1];
  if (last == ':' || last == '\n') --g_echo.position;
  DropTrailingBlanks();
  uint32_t start = 0;
  if (g_echo.parenthesized) {
    // The call parenthesis opens the echo; its closing one ends it.
    if (g_echo.position > 0) start = 1;
    if (g_echo.position > start && g_echo.buffer[g_echo.position - 1] == ')') --g_echo.position;
    DropTrailingBlanks();
    while (start < g_echo.position && IsBlank(g_echo.buffer[start])) ++start;
  }
  g_echo.buffer[g_echo.position] = '\0';
  g_echo.position = 0;  // the text stays in the buffer until the next echo
  return g_echo.buffer + start;
}

void ForgetEchoed(uint32_t count) {
  if (cursor.echo) g_echo.position -= std::min(count, g_echo.position);
}

void StopStatementEchoAtComment() {
  if (!cursor.echo) return;
  cursor.echo = false;
  if (g_echo.position > 0) --g_echo.position;
  DropTrailingBlanks();
}

char* MakeUniqueName(const char* prefix, const char* suffix) {
  if (!prefix) prefix = "";
  if (!suffix) suffix = "";
  // Counter and time are 32-bit: at most 8 digits each, "Y" and the NUL.
  size_t size = std::strlen(prefix) + std::strlen(suffix) + 22;
  if (size > UINT32_MAX) FatalError(-8);
  auto* name = static_cast<char*>(CompilerAllocZeroed(static_cast<uint32_t>(size)));
  ZuSnprintf(name, size, "%s%XY%X%s", prefix, ++g_uniqueNameCounter,
             static_cast<uint32_t>(std::time(nullptr)), suffix);
  return name;
}
