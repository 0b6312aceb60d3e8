#include "dbclient/bindfile.h"

#include <unistd.h>

#include <cstdio>

namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool WriteBindFile(const std::string& path, const std::string& schema, const std::string& name,
                   const std::string& programId, const std::vector<BindSection>& sections) {
  std::string temporary = path + ".tmp" + std::to_string(getpid());
  FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return false;
  std::fprintf(file, "TQ5BIND 1\npackage %s %s\nprogram %s\n", Escaped(schema).c_str(),
               Escaped(name).c_str(), programId.c_str());
  for (const BindSection& section : sections) {
    std::fprintf(file, "section %d %s\nsql %s\n", section.number,
                 section.hostVariables.empty() ? "-" : section.hostVariables.c_str(),
                 Escaped(section.sql).c_str());
  }
  bool written = std::ferror(file) == 0;
  written = std::fclose(file) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}
