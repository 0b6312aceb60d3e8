#pragma once
#include <cstdint>
#include <vector>

#include "foundation/zustring.h"

// A path held as a ZuString, normalized when it is built from a text: "$NAME"
// and "$(NAME)" are replaced by the environment variable's value, and every
// '\' is read as the separator '/'. Names that come from outside (BASIC file
// names, build requests) are built with Verbatim, which expands nothing.
class ZuPathName {
public:
  ZuPathName() = default;
  ZuPathName(const char* text);
  ZuPathName(const ZuString& text);
  ZuPathName(const ZuPathName& other) = default;
  ZuPathName& operator=(const ZuPathName& other) = default;

  // The text with '\' read as '/' and no "$" expansion.
  static ZuPathName Verbatim(const char* text);

  void Assign(const ZuString& text);
  void AssignCStr(const char* text);
  // Shares the other path's text; nothing is expanded again.
  void AssignPath(const ZuPathName& other);

  const char* Text() const { return text_.Text(); }
  int32_t Length() const { return text_.Length(); }
  bool IsEmpty() const { return text_.IsEmpty(); }
  const ZuString& String() const { return text_; }

  // The part after the last '/' (the whole path when there is none).
  ZuPathName FileName() const;
  // The text after the last '.' of the file name; empty when there is no
  // '.' or it is the file name's last character.
  ZuString Extension() const;
  bool Exists() const;
  bool IsAbsolute() const;

  // Appends a component, with one '/' between path and component.
  ZuPathName& AppendCStr(const char* component);
  ZuPathName& Append(const ZuPathName& component);

  // The text with "$NAME" and "$(NAME)" replaced by the variables' values
  // (a trailing ';' of a value dropped, an unset variable giving nothing).
  static ZuString ExpandVariables(const char* text);

private:
  ZuString text_;
};

// An ordered list of directories in which a file is looked for.
class ZuSearchPath {
public:
  // Puts the directories of a ';'-separated list (expanded as a path) in
  // front of the existing ones, in their own order. Returns 0.
  int32_t Add(const char* list);
  // Inserts a copy at the index (appends when the index is the count);
  // -1 for an index outside 0 to the count.
  int32_t InsertAt(const ZuPathName& directory, int32_t index);

  int32_t Count() const { return static_cast<int32_t>(directories_.size()); }
  const ZuPathName& At(int32_t index) const { return directories_[index]; }

  // The file as named when it exists; else, for a relative name, the first
  // directory that holds it; else the empty path.
  ZuPathName Find(const ZuPathName& file) const;
  // Only the directories of the list (never the name as it stands, so never
  // the current directory); empty entries are skipped.
  ZuPathName FindInDirectories(const ZuPathName& file) const;

private:
  std::vector<ZuPathName> directories_;
};
