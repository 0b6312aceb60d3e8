/*
 * Splits one argument into source names, keeping the first 100 and counting the rest for the
 * caller to report.
 */
#include "host/tavrunfiles.h"

#include <cstring>

#include "foundation/zustrutil.h"

namespace {

constexpr const char* kSeparators = "| ";

}  // namespace

SourceFileList SplitSourceFileList(const char* list) {
  SourceFileList files;
  if (list == nullptr) return files;
  // The tokenizer gets a writable copy, ending NUL included.
  std::vector<char> text(list, list + std::strlen(list) + 1);
  for (char* name = ZuStrTok(text.data(), kSeparators); name != nullptr;
       name = ZuStrTok(nullptr, kSeparators)) {
    if (files.names.size() < kMaxSourceFiles) {
      files.names.emplace_back(name);
    } else {
      ++files.dropped;
    }
  }
  return files;
}
