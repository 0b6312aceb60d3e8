// The broker's configuration file "pelland.ini" in the Windows directory:
// lines "adapter NAME LIBRARY" and "log FILE MASK". The file is only read.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "broker/zynbroker.h"
#include "foundation/zulog.h"
#include "foundation/zupath.h"
#include "foundation/zutextreader.h"
#include "platform/profile.h"

namespace {

constexpr char kConfigurationFile[] = "pelland.ini";
constexpr size_t kDirectoryLimit = 260;
constexpr char kSeparators[] = " \t";
// The longest line read; the rest of a longer line is skipped.
constexpr size_t kLineLimit = 255;

// The log is kept open when the mask has one of the bits 8 to 15.
bool KeepsLogOpen(uint32_t mask) { return (mask & 0xFF00u) != 0; }

// Gives an empty path when the directory is unknown or longer than the limit.
ZuPathName ConfigurationPath() {
  std::string directory = PlatformWindowsDirectory();
  if (directory.empty() || directory.size() > kDirectoryLimit) return ZuPathName();
  ZuPathName path = ZuPathName::Verbatim(directory.c_str());
  path.AppendCStr(kConfigurationFile);
  return path;
}

}  // namespace

void ZynBroker::ReadConfiguration() {
  ZuPathName path = ConfigurationPath();
  std::unique_ptr<ZuTextReader> reader = ZuTextReader::Open(path.Text());
  // Without a file the log setup is skipped as well, so PXLOG has no effect then.
  if (!reader) return;
  reader->SetLineLimit(kLineLimit);
  logPath_ = ZuString();
  logMask_ = 0;
  // Warnings are collected because the log they belong in is only set up after the whole file has
  // been read.
  std::vector<std::string> warnings;
  try {
    ReadLines(*reader, warnings);
  } catch (const std::bad_alloc&) {
    // What was read stands; the broker starts without the rest.
    warnings.push_back(std::string(kConfigurationFile) + ": out of memory at line " +
                       std::to_string(reader->LineCount()) + "; the lines after it are ignored");
  }
  ConfigureLog(warnings);
}

// Reads until a line yields no fields. Later lines win: a repeated adapter name replaces the
// library, and a repeated log line replaces both path and mask.
void ZynBroker::ReadLines(ZuTextReader& reader, std::vector<std::string>& warnings) {
  std::string line;
  ZuPtrArray fields;
  for (;;) {
    const int32_t count = reader.ReadFields(fields, line, kSeparators);
    if (reader.LineWasCut()) {
      warnings.push_back(std::string(kConfigurationFile) + ": line " +
                         std::to_string(reader.LineCount()) + " is longer than " +
                         std::to_string(kLineLimit) + " characters; the rest of it is skipped");
    }
    if (count == 0) {
      if (!line.empty()) {  // a line of blanks ends the reading early
        warnings.push_back(std::string(kConfigurationFile) + ": reading stopped at line " +
                           std::to_string(reader.LineCount()) +
                           ", a line of blanks; the lines after it are ignored");
      }
      break;
    }
    // A line with any other number of fields is passed over without a warning, for instance
    // "adapter NAME" with the library left out.
    if (count != 3) continue;
    // Keywords are compared exactly, so "Adapter" or "LOG" is ignored.
    const std::string keyword = static_cast<const char*>(fields.GetAt(0));
    const char* second = static_cast<const char*>(fields.GetAt(1));
    const char* third = static_cast<const char*>(fields.GetAt(2));
    if (keyword == "adapter") {
      ZuAtom* name = ZuIntern(second);
      if (!name) continue;
      ZynConfiguredAdapter* existing = nullptr;
      for (ZynConfiguredAdapter& configured : configured_)
        if (configured.name == name) existing = &configured;
      if (!existing) {
        configured_.push_back(ZynConfiguredAdapter{ZuString(third), name});
        continue;
      }
      // The warning is built before the assignment because it quotes the library that is about to
      // be replaced. The entry keeps its place in the list, and with it its turn in loading.
      warnings.push_back(std::string(kConfigurationFile) + ": adapter " + second +
                         " configured again at line " + std::to_string(reader.LineCount()) +
                         "; library " + third + " replaces " + existing->library.Text());
      existing->library = ZuString(third);
    } else if (keyword == "log") {
      logPath_ = ZuString(second);
      unsigned int mask = 0;
      // The mask is hexadecimal, with or without 0x: "1F00" gives 0x1F00. Text that does not start
      // with a hexadecimal number gives 0.
      logMask_ = std::sscanf(third, "%x", &mask) == 1 ? mask : 0;
    }
  }
}

void ZynBroker::ConfigureLog(const std::vector<std::string>& warnings) {
  const char* variable = std::getenv("PXLOG");
  // A non-empty PXLOG replaces only the path; the mask still comes from the file, or is 0 without
  // a log line.
  ZuString path = variable && *variable ? ZuString(variable) : logPath_;
  if (path.IsEmpty()) {
    // With no path from either place, the collected warnings are dropped.
    ZuLogCloseFile();
    return;
  }
  ZuLogSetLevelMask(logMask_);
  // The last argument is 0 for a log that stays open and 1 otherwise: mask 0x0100 gives 0, mask
  // 0x00FF gives 1.
  ZuLogSetFile(path.Text(), 1, KeepsLogOpen(logMask_) ? 0 : 1);
  const time_t now = time(nullptr);
  char stamp[32];
  if (ctime_r(&now, stamp)) {
    std::string text = stamp;
    // ctime_r ends its text with a newline, which would otherwise end up inside the log entry.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    ZuLog(ZU_LOG_INFO, "%s", text.c_str());
  }
  for (const std::string& warning : warnings) ZuLog(ZU_LOG_WARNING, "%s", warning.c_str());
}
