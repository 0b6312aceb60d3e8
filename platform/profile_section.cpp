/*
 * Reads one section of a profile file into a map and looks keys up in it. Read passes over the
 * file once, tracking whether the current line lies in the wanted section. Keys go through the
 * same trimming and lower-casing when stored and when sought, so the two must change together.
 */
#include "platform/profile_section.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string_view Unquote(std::string_view value) {
  // The size test keeps a lone quote as it is; one character cannot be both opening and closing
  // quote.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

ProfileSection ProfileSection::Read(const std::string& path, std::string_view section) {
  ProfileSection result;
  std::ifstream file(path);
  std::string wanted = Lower(section);
  bool inSection = false;
  std::string line;
  while (std::getline(file, line)) {
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';') continue;
    if (text.front() == '[') {
      size_t close = text.find(']');
      // "[ Intl ]" gives "intl". A header without ']' ends the current section, and a section that
      // appears twice adds to the same entries.
      inSection = close != std::string_view::npos && Lower(Trim(text.substr(1, close - 1))) == wanted;
      continue;
    }
    size_t equals = text.find('=');
    if (!inSection || equals == std::string_view::npos) continue;
    // The split is at the first '=', so the value may contain others. Trimming comes before
    // unquoting, which keeps blanks inside quotes. emplace leaves an existing key alone, so its
    // first value stays.
    result.entries_.emplace(Lower(Trim(text.substr(0, equals))),
                            std::string(Unquote(Trim(text.substr(equals + 1)))));
  }
  return result;
}

const std::string* ProfileSection::Find(std::string_view key) const {
  auto found = entries_.find(Lower(Trim(key)));
  // The pointer refers into the map and is valid only while this section exists.
  return found == entries_.end() ? nullptr : &found->second;
}
