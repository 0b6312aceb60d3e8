/*
 * Splits text by scanning from one separator to the next and keeping the pieces between.
 */
#include "foundation/zunamelist.h"

std::vector<std::string> ZuSplitText(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    // After the last part this is size + 1, which ends the loop.
    start = end + 1;
  }
  return parts;
}

std::vector<std::string> ZuSplitNameList(const std::string& list) { return ZuSplitText(list, '|'); }
