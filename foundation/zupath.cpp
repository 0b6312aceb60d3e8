/*
 * Turns texts into paths and looks files up in an ordered list of directories. Building a path
 * expands variables first and changes separators second, so a '\' that comes from a variable's
 * value is changed too; Verbatim skips the expansion. ZuSearchPath expands a whole list before
 * splitting it, so one variable can supply several directories, and a lookup joins each directory
 * with the file until one exists.
 */
#include "foundation/zupath.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/zustrutil_walk.h"

namespace {

// Byte length of the character at p (1 for a byte that is no character, so
// walks always move on).
size_t CharLength(const char* p) {
  int length = ZuTextCharLen(p);
  return length > 0 ? static_cast<size_t>(length) : 1;
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The variable's value with one trailing ';' dropped; nothing when unset.
void AppendVariable(std::string& out, const std::string& name) {
  // An empty name counts as unset, so "$()" gives nothing.
  const char* value = name.empty() ? nullptr : getenv(name.c_str());
  if (value == nullptr) return;
  size_t length = strlen(value);
  // With the value "/a;/b;" the list "$NAME;/c" becomes "/a;/b;/c", without an empty entry in the
  // middle.
  if (length > 0 && value[length - 1] == ';') --length;
  out.append(value, length);
}

// Every '\' read as '/', walking whole characters so that a trail byte of a
// double-byte character is never taken for one.
std::string WithSlashes(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0';) {
    size_t length = CharLength(p);
    if (length == 1 && *p == '\\') {
      out.push_back('/');
    } else {
      out.append(p, length);
    }
    p += length;
  }
  return out;
}

bool EndsInSeparator(const char* text) {
  const char* last = nullptr;
  // Keeps the start of the last whole character; looking at the final byte alone could take a
  // trail byte for a separator.
  for (const char* p = text; *p != '\0'; p += CharLength(p)) last = p;
  return last != nullptr && (*last == '/' || *last == '\\');
}

}  // namespace

ZuString ZuPathName::ExpandVariables(const char* text) {
  if (text == nullptr) return ZuString();
  if (strchr(text, '$') == nullptr) return ZuString(text);
  std::string out;
  const char* p = text;
  while (*p != '\0') {
    size_t length = CharLength(p);
    if (length != 1 || *p != '$') {
      out.append(p, length);
      p += length;
      continue;
    }
    ++p;
    if (*p == '(') {
      ++p;
      if (const char* close = strchr(p, ')')) {
        // Between parentheses any character but ')' belongs to the name: "$(A-B)" looks up "A-B",
        // while "$A-B" looks up "A" and keeps "-B".
        AppendVariable(out, std::string(p, close));
        p = close + 1;
        continue;
      }
      // No closing ')': the '(' is dropped and a plain name follows.
    }
    const char* start = p;
    while (IsNameCharacter(*p)) ++p;
    // The name may be empty here, and the '$' then simply disappears: "a$/b" becomes "a/b".
    AppendVariable(out, std::string(start, p));
  }
  return ZuString(out.c_str());
}

ZuPathName::ZuPathName(const char* text) { AssignCStr(text); }

ZuPathName::ZuPathName(const ZuString& text) { Assign(text); }

ZuPathName ZuPathName::Verbatim(const char* text) {
  ZuPathName path;
  // Stored directly, because the constructor from text would expand every '$'.
  if (text != nullptr) path.text_ = ZuString(WithSlashes(text).c_str());
  return path;
}

void ZuPathName::Assign(const ZuString& text) { AssignCStr(text.Text()); }

void ZuPathName::AssignCStr(const char* text) {
  text_ = text == nullptr ? ZuString() : ZuString(WithSlashes(ExpandVariables(text).Text()).c_str());
}

void ZuPathName::AssignPath(const ZuPathName& other) { text_ = other.text_; }

ZuPathName ZuPathName::FileName() const {
  const char* text = Text();
  const char* slash = strrchr(text, '/');
  ZuPathName name;
  // Set without the constructor, so a '$' left in the name is not expanded now.
  name.text_ = slash ? ZuString(slash + 1) : text_;
  return name;
}

ZuString ZuPathName::Extension() const {
  const char* text = Text();
  const char* slash = strrchr(text, '/');
  // The search starts after the last '/', so "a.b/c" has no extension; ".profile" has the
  // extension "profile".
  const char* dot = strrchr(slash ? slash + 1 : text, '.');
  return dot ? ZuString(dot + 1) : ZuString();
}

// F_OK asks only for existence, so a directory passes as well as a file.
bool ZuPathName::Exists() const { return !IsEmpty() && access(Text(), F_OK) == 0; }

bool ZuPathName::IsAbsolute() const { return Text()[0] == '/'; }

ZuPathName& ZuPathName::AppendCStr(const char* component) {
  if (component == nullptr || component[0] == '\0') return *this;
  std::string joined = Text();
  // An empty path gets no separator: appending "b" to it gives "b", not the absolute "/b".
  if (!joined.empty() && component[0] != '/' && component[0] != '\\' &&
      !EndsInSeparator(joined.c_str())) {
    joined.push_back('/');
  }
  joined += component;
  // Only the separators are changed again; a '$' in the component stays.
  text_ = ZuString(WithSlashes(joined.c_str()).c_str());
  return *this;
}

ZuPathName& ZuPathName::Append(const ZuPathName& component) {
  return AppendCStr(component.Text());
}

int32_t ZuSearchPath::Add(const char* list) {
  ZuString expanded = ZuPathName::ExpandVariables(list);
  const char* piece = expanded.Text();
  int32_t index = 0;
  while (*piece != '\0') {
    const char* end = strchr(piece, ';');
    size_t length = end ? static_cast<size_t>(end - piece) : strlen(piece);
    // The rising index keeps the list's order ahead of the old entries: adding "a;b" to [x] gives
    // [a, b, x]. The empty piece in "a;;b" is stored too, and lookups pass over it.
    InsertAt(ZuPathName(std::string(piece, length).c_str()), index++);
    piece += length + (end ? 1 : 0);
  }
  return 0;
}

int32_t ZuSearchPath::InsertAt(const ZuPathName& directory, int32_t index) {
  if (index < 0 || index > Count()) return -1;
  directories_.insert(directories_.begin() + index, directory);
  return 0;
}

ZuPathName ZuSearchPath::Find(const ZuPathName& file) const {
  if (file.IsEmpty()) return ZuPathName();
  if (file.Exists()) return file;
  // Joined to a directory "/lib", an absolute "/x" would name the different file "/lib/x".
  if (file.IsAbsolute()) return ZuPathName();
  return FindInDirectories(file);
}

ZuPathName ZuSearchPath::FindInDirectories(const ZuPathName& file) const {
  if (file.IsEmpty()) return ZuPathName();
  for (const ZuPathName& directory : directories_) {
    // Joining to an empty path would leave the bare file name, which is looked up in the current
    // directory.
    if (directory.IsEmpty()) continue;
    // Append changes its object, so it works on a copy and the list entry stays as it is.
    ZuPathName candidate = directory;
    if (candidate.Append(file).Exists()) return candidate;
  }
  return ZuPathName();
}
