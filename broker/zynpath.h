#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/zuatom.h"

class ZynAdapter;
class ZynToplevel;

// Separators of qualified names: "/" before a name under an adapter or at
// the top, "." before a name under any other object, ":" before an external
// name; "#" escapes the character after it.
inline constexpr char16_t ZynSeparatorAdapter = u'/';
inline constexpr char16_t ZynSeparatorMember = u'.';
inline constexpr char16_t ZynSeparatorExternal = u':';
inline constexpr char16_t ZynEscape = u'#';

// Inserts "#" before every "/", ".", ":" and "#".
void ZynEscapeName(std::u16string& text);
// Inserts the escape before every character of the set; a character of the
// from-list is written as the to-list's character at its position.
std::u16string ZynInsertEscapes(const std::u16string& text, const std::u16string& set,
                                char16_t escape, const std::u16string& from,
                                const std::u16string& to);
// Drops every escape and keeps the character after it, translated through
// the lists when it is in the from-list.
std::u16string ZynRemoveEscapes(const std::u16string& text, char16_t escape,
                                const std::u16string& from, const std::u16string& to);

// A parsed qualified name: interned components, each keeping the separator
// that preceded it (only the first may have none).
struct ZynPath {
  std::vector<ZuAtom*> components;
};

// A position in a path.
struct ZynPathCursor {
  const ZynPath* path;
  uint16_t index = 0;

  int32_t Remaining() const {
    return static_cast<int32_t>(path->components.size()) - index;
  }
  ZuAtom* Current() const { return path->components[index]; }
};

// The path of a text; an empty text is one empty component. False for no
// text.
bool ZynParsePath(const char16_t* text, ZynPath* path);

// Resolves the components from the cursor on inside the adapter (nested
// adapters, then the last component as a member), taking over the caller's
// use reference on the adapter; a new use reference, or none.
ZynToplevel* ZynResolveInAdapter(ZynAdapter* adapter, ZynPathCursor& cursor,
                                 int32_t caseInsensitive, int32_t major, int32_t minor,
                                 int32_t noLoad, uint8_t filter, ZynToplevel* hint);
