/*
 * Builds the whole text of a bind file in memory, then passes it in one ReplaceFileIn call with a
 * directory descriptor and the bare file name. The descriptor is the one SetBindFileTarget left in
 * the shared bound record, or else one opened for this call, so the target has to be set before
 * the writes it should cover.
 */
#include "dbclient/bindfile.h"

#include <unistd.h>

#include "platform/file_replace.h"

namespace {

// The build's checked target, while one is set.
struct BoundTarget {
  int directory = -1;
  std::string path;
};
BoundTarget bound;

// The backslash is doubled too, so a real line end (written \n) stays distinct from a backslash
// followed by the letter n (written \\n).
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
  std::string text = "TQ5BIND 1\npackage " + Escaped(schema) + " " + Escaped(name) + "\nprogram " +
                     programId + "\n";
  for (const BindSection& section : sections) {
    text += "section " + std::to_string(section.number) + " " +
            (section.hostVariables.empty() ? "-" : section.hostVariables) + "\nsql " +
            Escaped(section.sql) + "\n";
  }
  size_t slash = path.rfind('/');
  // "out/x.bnd" gives "out", "/x.bnd" gives "/", and "x.bnd" gives ".". In the last case slash + 1
  // wraps to 0, so the substr below yields the whole name.
  std::string directoryPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string why;
  const bool inTarget = bound.directory >= 0 && directoryPath == bound.path;
  int directory = inTarget ? bound.directory : OpenTargetDirectory(directoryPath, &why);
  if (directory < 0) return false;
  bool written = ReplaceFileIn(directory, path.substr(slash + 1), text.data(), text.size(), 0644, &why);
  // The bound descriptor stays open, as it belongs to the caller and serves later writes.
  if (!inTarget) close(directory);
  return written;
}

void SetBindFileTarget(int directory, const std::string& path) {
  bound.directory = directory;
  bound.path = directory >= 0 ? path : std::string();
}
