/*
 * Composes the text block that a stub carries for its entry, and the module list inside it.
 * MakeStubBlock appends the parts in a fixed order and checks them as it goes; the caller's block
 * is assigned only once the whole text has passed.
 */
#include "buildsvc/stubblockmaker.h"

#include "adapter/stubblock.h"

namespace {

// The display text ends with its "#" by this position.
constexpr size_t kDisplayCharacters = kStubBlockDisplayEnd - 4;

std::string BaseNameWithoutExtension(const std::string& file) {
  size_t slash = file.find_last_of("/\\");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  // Just the last extension goes: "/src/pay.roll.c" gives "pay.roll". A name whose one dot comes
  // first, such as ".profile", stays whole.
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string ModuleListOf(const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& file : files) {
    if (!list.empty()) list += '|';
    list += BaseNameWithoutExtension(file);
  }
  return list;
}

bool MakeStubBlock(const StubBlockRequest& request, std::string* block, std::string* why) {
  std::string text;
  if (request.userFunction) {
    if (request.parameterFlags.find_first_not_of("01") != std::string::npos) {
      *why = "a parameter flag is neither 0 nor 1";
      return false;
    }
    // A function with flags "01" starts "2#01#"; with the log on, no debugging, directory "/d",
    // entry ADD, source "/s/add.c" and library MATH, the block is "2#01#~1/d#ADD#add\n#MATH".
    text = std::to_string(request.parameterFlags.size()) + "#" + request.parameterFlags + "#";
  }
  text += '~';
  text += request.runLog ? '1' : '0';
  if (request.debugMode != 0) {
    // "#" closes the display text, so one inside it would end it early. Without debugging the text
    // is neither checked nor written.
    if (request.displayText.size() > kDisplayCharacters ||
        request.displayText.find('#') != std::string::npos) {
      *why = "the display text has over " + std::to_string(kDisplayCharacters) +
             " characters or a \"#\"";
      return false;
    }
    text += '!';
    text += request.debugMode;
    text += request.displayText + "#";
  }
  text += request.targetDirectory + "#" + request.entryName + "#" + ModuleListOf(request.modules) +
          "\n#" + request.libraryName;
  if (text.size() > kStubBlockCharacters) {
    *why = "the block of " + request.entryName + " has over " +
           std::to_string(kStubBlockCharacters) + " characters";
    return false;
  }
  *block = std::move(text);
  return true;
}
