#include "runtime/bifilesearch.h"

#include "platform/file_system.h"
#include "runtime/bifilematch.h"

FileSearchPattern SplitSearchPattern(const std::string& pattern) {
  size_t slash = pattern.rfind('/');
  if (slash == std::string::npos) return {std::string(), pattern};
  return {pattern.substr(0, slash + 1), pattern.substr(slash + 1)};
}

int FindMatchingNames(const FileSearchPattern& pattern, bool withDirectories,
                      std::vector<std::string>* names) {
  const std::string directory = pattern.directory.empty() ? "." : pattern.directory;
  std::vector<std::string> all;
  if (int error = ListDirectory(directory, &all); error != 0) return error;
  // Emptied only once the directory has been read; on an error the caller's list stays as it was.
  names->clear();
  for (const std::string& name : all) {
    if (!FileNameMatches(pattern.filePattern, name)) continue;
    int attributes = 0;
    const std::string path = directory + (directory.back() == '/' ? "" : "/") + name;
    // A name whose attributes cannot be read counts as a file and stays in the result.
    const bool isDirectory = FileAttributesOf(path, &attributes) == 0 &&
                             (attributes & kAttributeDirectory);
    if (isDirectory && !withDirectories) continue;
    names->push_back(name);
  }
  return 0;
}
