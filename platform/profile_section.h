#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

// The entries of one section of a profile file in the "win.ini" form:
// "[section]" headers, "key=value" lines, section and key names without
// regard to case, lines beginning with ';' as comments. Blanks around names
// and values are dropped, and so is one pair of quotes around a value. The
// first entry of a key counts.
class ProfileSection {
public:
  // A file that cannot be read has no entries.
  static ProfileSection Read(const std::string& path, std::string_view section);

  // The value of the key, or NULL when the section has no such key.
  const std::string* Find(std::string_view key) const;

private:
  std::unordered_map<std::string, std::string> entries_;  // by lower-case key
};
