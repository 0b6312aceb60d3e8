/*
 * Splits a stub library's block into the log flag, the optional debug mode and the target's four
 * names. ParseStubBlock works through one view of the text, which NextToken shortens from the
 * front, so the order of the calls decides which field gets which token. BlockAsksForLog looks at
 * the raw text alone.
 */
#include "adapter/stubblock.h"

#include <cstring>

namespace {

// The next token as the standard tokenizer finds it: leading separators
// skipped, then up to the next separator or the end.
std::string NextToken(std::string_view& rest, std::string_view separators) {
  size_t start = rest.find_first_not_of(separators);
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  size_t end = rest.find_first_of(separators);
  std::string token(rest.substr(0, end));
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return token;
}

}  // namespace

bool ParseStubBlock(const char* text, StubBlock* block) {
  // Counting one character past the limit tells a full block of 1023 apart from a text with no NUL
  // in reach.
  size_t length = strnlen(text, kStubBlockCharacters + 1);
  if (length > kStubBlockCharacters) return false;
  std::string_view view(text, length);
  if (!view.empty() && view[0] == '#') view.remove_prefix(1);
  if (view.size() < 2) return false;
  block->logRequested = view[1] == '1';
  size_t target = 2;
  if (view.size() > 2 && view[2] == '!') {
    size_t end = view.find('#', 3);
    if (view.size() < 4 || end == std::string_view::npos || end > kStubBlockDisplayEnd)
      return false;
    block->debugMode = view[3];
    target = end + 1;
  }
  std::string_view rest = view.substr(target);
  block->targetPart.assign(rest);
  block->targetDirectory = NextToken(rest, "#");
  block->entryName = NextToken(rest, "#");
  // In "dir#run#a|b\n#lib" the line end closes the list "a|b"; the next call skips the "#" left in
  // front of "lib".
  block->moduleList = NextToken(rest, "#\n");
  block->libraryName = NextToken(rest, "#");
  return !block->targetDirectory.empty() && !block->entryName.empty() &&
         !block->libraryName.empty();
}

bool BlockAsksForLog(const char* text) {
  return text != nullptr && text[0] != '\0' && text[1] == '1';
}
