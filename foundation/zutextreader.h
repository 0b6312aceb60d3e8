#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"

// Reads a line-oriented configuration file ("pelland.ini"): lines of any
// length unless a limit is set, comment lines starting with '#' or '!',
// blank lines skipped, and fields cut at separators with double quotes and
// backslash escapes. Problems are logged with the file name and line
// number.
class ZuTextReader {
public:
  // A reader over the file, or NULL when it cannot be opened or is no
  // regular file (a device or a pipe may never end).
  static std::unique_ptr<ZuTextReader> Open(const char* path);
  ~ZuTextReader();
  ZuTextReader(const ZuTextReader&) = delete;
  ZuTextReader& operator=(const ZuTextReader&) = delete;

  // Reads the next significant line, whole and without its line end, into
  // line and returns its text; NULL at the end of the file.
  char* NextLine(std::string& line);
  // Reads the next significant line into line and cuts it, in place, into
  // fields that out points at (emptied first); returns the field count, 0
  // at the end of the file. The fields are valid until line changes.
  int32_t ReadFields(ZuPtrArray& out, std::string& line, const char* separators);
  // Logs "<path>.<line>: <message>" at the level; the message is cut to 255
  // bytes.
  void Diagnose(uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Whether the text starts with a backslash followed by a separator.
  static bool IsEscape(const char* text, const char* separators);
  // Closes the file; the reader reads nothing more.
  void Close();
  // Lines are cut after that many bytes, the rest of a longer line up to
  // its end skipped; 0 (the start) reads lines whole.
  void SetLineLimit(size_t limit) { lineLimit_ = limit; }
  // Whether the line read last was cut at the limit.
  bool LineWasCut() const { return lineCut_; }

  const char* Path() const { return path_.Text(); }
  int32_t LineCount() const { return lineCount_; }

private:
  ZuTextReader(const char* path, FILE* file) : path_(path), file_(file) {}
  bool ReadWholeLine(std::string& line);
  // Cuts one field starting at text; returns where the next one may start.
  char* CutField(char* text, const char* separators, ZuPtrArray& out);

  ZuString path_;
  int32_t lineCount_ = 0;
  size_t lineLimit_ = 0;
  bool lineCut_ = false;
  FILE* file_;
};

// The file's modification time; 0 when it cannot be examined.
time_t ZuFileTime(const char* path);
