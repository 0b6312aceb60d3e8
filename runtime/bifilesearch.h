#pragma once
#include <string>
#include <vector>

// A search for the names in one directory that match a pattern, as Dir$
// and Kill make it: the directory part of the pattern ("." when none) is
// read once, its names sorted.
struct FileSearchPattern {
  std::string directory;    // as the pattern gives it, "" when none
  std::string filePattern;  // the part after the directory
};

// Splits a slash path, without a drive, into directory and file pattern.
FileSearchPattern SplitSearchPattern(const std::string& pattern);

// The matching names; directories (and "." and "..") only with
// withDirectories. The errno of a directory that cannot be read, else 0.
int FindMatchingNames(const FileSearchPattern& pattern, bool withDirectories,
                      std::vector<std::string>* names);
