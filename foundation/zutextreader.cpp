/*
 * Turns a text file into lines and fields held in the caller's string. ReadFields takes a line
 * from NextLine, which draws raw lines from ReadWholeLine until one is neither blank nor a
 * comment, and has CutField terminate each field inside that same string. The line counter kept
 * along the way supplies the number in diagnostics.
 */
#include "foundation/zutextreader.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstring>

#include "foundation/zuboundedformat.h"
#include "foundation/zulog.h"
#include "foundation/zustrutil_walk.h"

namespace {

constexpr size_t kDiagnosticSize = 256;

size_t CharLength(const char* p) {
  int length = ZuTextCharLen(p);
  return length > 0 ? static_cast<size_t>(length) : 1;
}

// The terminator needs its own test because strchr also finds the NUL of separators; the length
// test keeps a multibyte character's first byte from matching.
bool IsSeparator(const char* p, const char* separators) {
  return *p != '\0' && CharLength(p) == 1 && strchr(separators, *p) != nullptr;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::unique_ptr<ZuTextReader> ZuTextReader::Open(const char* path) {
  struct stat status;
  // Examined before opening, because fopen on a pipe can block until a writer appears.
  if (path == nullptr || stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  FILE* file = fopen(path, "r");
  if (file == nullptr) return nullptr;
  // The file may have been replaced since it was examined.
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    fclose(file);
    return nullptr;
  }
  return std::unique_ptr<ZuTextReader>(new ZuTextReader(path, file));
}

ZuTextReader::~ZuTextReader() { Close(); }

void ZuTextReader::Close() {
  if (file_ != nullptr) fclose(file_);
  file_ = nullptr;
}

// One line with its line end, cut at the limit when one is set; false at
// the end of the file.
bool ZuTextReader::ReadWholeLine(std::string& line) {
  line.clear();
  lineCut_ = false;
  if (file_ == nullptr) return false;
  int c;
  bool read = false;
  while ((c = getc(file_)) != EOF) {
    read = true;
    if (c == '\n') {
      line.push_back('\n');
      return true;
    }
    // With a limit of 4, "abcdef" is kept as "abcd" plus its line end; reading goes on so that the
    // next call starts on a new line.
    if (lineLimit_ != 0 && line.size() >= lineLimit_) {
      lineCut_ = true;
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  return read;
}

char* ZuTextReader::NextLine(std::string& line) {
  for (;;) {
    // Counted before the skip test, so blank and comment lines keep the number in step with the
    // file.
    ++lineCount_;
    if (!ReadWholeLine(line)) return nullptr;
    for (int i = 0; i < 2 && !line.empty() && IsLineEnd(line.back()); ++i) line.pop_back();
    if (!line.empty() && line[0] != '#' && line[0] != '!') return line.data();
  }
}

bool ZuTextReader::IsEscape(const char* text, const char* separators) {
  return text[0] == '\\' && IsSeparator(text + 1, separators);
}

char* ZuTextReader::CutField(char* text, const char* separators, ZuPtrArray& out) {
  bool quoted = *text == '"';
  char* read = quoted ? text + 1 : text;
  char* field = read;
  char* write = read;
  while (*read != '\0') {
    if (IsEscape(read, separators)) {  // the separator stays as a character
      *write++ = read[1];
      read += 2;
      continue;
    }
    if (quoted ? *read == '"' : IsSeparator(read, separators)) break;
    size_t length = CharLength(read);
    memmove(write, read, length);
    write += length;
    read += length;
  }
  if (quoted && *read != '"') Diagnose(ZU_LOG_WARNING, "Unterminated \"");
  // Taken before the NUL is written: without an escape, write equals read and the NUL would
  // overwrite the character tested here.
  char* next = *read != '\0' ? read + 1 : read;  // pass over what ended the field
  *write = '\0';
  out.Append(field);
  return next;
}

int32_t ZuTextReader::ReadFields(ZuPtrArray& out, std::string& line, const char* separators) {
  out.RemoveAll();
  char* text = NextLine(line);
  if (text == nullptr) return 0;
  for (;;) {
    while (IsSeparator(text, separators)) ++text;
    if (*text == '\0') break;
    text = CutField(text, separators, out);
  }
  return out.Count();
}

void ZuTextReader::Diagnose(uint32_t level, const char* format, ...) {
  char message[kDiagnosticSize];
  va_list args;
  va_start(args, format);
  ZuFormatBounded(message, sizeof(message), format, args);
  va_end(args);
  // The message goes in as an argument, so a percent sign in it is not read as a format.
  ZuLog(level, "%s.%ld: %s", Path(), static_cast<long>(lineCount_), message);
}

time_t ZuFileTime(const char* path) {
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) return 0;
  return status.st_mtime;
}
