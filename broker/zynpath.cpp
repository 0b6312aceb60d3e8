/*
 * Parses qualified names into interned components and resolves them to broker objects.
 * ZynParsePath cuts a text at the separators that are not escaped. ResolvePath then finds the
 * first adapter, follows an external name if one comes next, and hands the rest to
 * ZynResolveInAdapter. Both move the same cursor along the path, and an adapter's reference is
 * given back once the lookup inside it is done.
 */
#include "broker/zynpath.h"

#include <algorithm>

#include "broker/zynadapter.h"
#include "broker/zynbroker.h"

namespace {

constexpr size_t kComponentLimit = 254;
const std::u16string kEscaped = u"/.:#";

bool IsSeparator(char16_t c) {
  return c == ZynSeparatorAdapter || c == ZynSeparatorMember || c == ZynSeparatorExternal;
}

std::u16string WideName(const ZuAtom* atom) {
  return atom && atom->WideText() ? std::u16string(atom->WideText()) : std::u16string();
}

ZuAtom* InternWide(const std::u16string& text) { return ZuInternW(text.c_str()); }

// The component without its leading separator, interned.
ZuAtom* Bare(const ZuAtom* component) {
  std::u16string text = WideName(component);
  if (!text.empty() && IsSeparator(text[0])) text.erase(0, 1);
  return InternWide(text);
}

char16_t Leading(const ZuAtom* component) {
  const char16_t* text = component ? component->WideText() : nullptr;
  return text ? text[0] : u'\0';
}

// A nested adapter of that name, depth 1, any version; none otherwise.
ZynAdapter* NestedAdapter(ZynAdapter* adapter, ZuAtom* name, int32_t caseInsensitive,
                          int32_t noLoad) {
  ZynToplevel* found =
      adapter->Lookup(name, caseInsensitive, -1, -1, noLoad, 1, ZynFilterAdapters, nullptr);
  if (found && !found->IsAdapter()) {
    found->Release();
    return nullptr;
  }
  return static_cast<ZynAdapter*>(found);
}

}  // namespace

void ZynEscapeName(std::u16string& text) {
  text = ZynInsertEscapes(text, kEscaped, ZynEscape, u"", u"");
}

std::u16string ZynInsertEscapes(const std::u16string& text, const std::u16string& set,
                                char16_t escape, const std::u16string& from,
                                const std::u16string& to) {
  std::u16string result;
  result.reserve(text.size());
  for (char16_t c : text) {
    if (set.find(c) != std::u16string::npos) {
      result.push_back(escape);
      // Translation applies to characters of the set alone: with a newline in both set and from,
      // and "n" in to, a newline becomes the escape and "n".
      size_t at = from.find(c);
      if (at != std::u16string::npos && at < to.size()) c = to[at];
    }
    result.push_back(c);
  }
  return result;
}

std::u16string ZynRemoveEscapes(const std::u16string& text, char16_t escape,
                                const std::u16string& from, const std::u16string& to) {
  std::u16string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // An escape at the very end has nothing to protect and stays: "a#" remains "a#", while "a#.b"
    // becomes "a.b".
    if (c == escape && i + 1 < text.size()) {
      c = text[++i];
      size_t at = from.find(c);
      if (at != std::u16string::npos && at < to.size()) c = to[at];
    }
    result.push_back(c);
  }
  return result;
}

bool ZynParsePath(const char16_t* text, ZynPath* path) {
  if (!text) return false;
  path->components.clear();
  const std::u16string whole(text);
  // Where components start: the first character, and every separator
  // after it that no escape makes ordinary.
  std::vector<size_t> starts{0};
  // The loop starts at 1, so an escape in first place is noted here; else "#/a" would be cut
  // before the "/".
  bool escaped = !whole.empty() && whole[0] == ZynEscape;
  for (size_t i = 1; i < whole.size(); ++i) {
    if (escaped) {
      escaped = false;
    } else if (whole[i] == ZynEscape) {
      escaped = true;
    } else if (IsSeparator(whole[i])) {
      starts.push_back(i);
    }
  }
  // The end serves as a last start, so a component is the span between two neighbours. "/A/b#.c.d"
  // gives 0, 2, 7 and 9, hence "/A", "/b.c" and ".d".
  starts.push_back(whole.size());
  for (size_t k = 0; k + 1 < starts.size(); ++k) {
    // The limit counts the separator and the escapes too, since the cut comes before they are
    // removed.
    std::u16string component =
        whole.substr(starts[k], std::min(starts[k + 1] - starts[k], kComponentLimit));
    if (component.find(ZynEscape) != std::u16string::npos)
      component = ZynRemoveEscapes(component, ZynEscape, u"", u"");
    path->components.push_back(InternWide(component));
  }
  return true;
}

ZynToplevel* ZynBroker::ResolvePath(ZynPathCursor& cursor, int32_t caseInsensitive,
                                    int32_t major, int32_t minor, int32_t noLoad, uint8_t filter,
                                    ZynToplevel* hint) {
  const int32_t remaining = cursor.Remaining();
  if (remaining <= 0 || (remaining == 1 && filter != ZynFilterAdapters)) return nullptr;
  if (Leading(cursor.Current()) == ZynSeparatorMember) return nullptr;
  ZynAdapter* adapter = FindAdapter(Bare(cursor.Current()), caseInsensitive, 0);
  if (!adapter) return nullptr;
  ++cursor.index;
  if (remaining == 1) return adapter;
  if (Leading(cursor.Current()) != ZynSeparatorExternal)
    return ZynResolveInAdapter(adapter, cursor, caseInsensitive, major, minor, noLoad, filter,
                               hint);
  // For "/A:x/B", "x" is looked up as an external name of A. With nothing after it the result is
  // returned as found, but going on to "B" needs an adapter.
  ZynToplevel* found = adapter->LookupExternal(Bare(cursor.Current())->WideText(), noLoad, filter);
  adapter->Release();
  if (remaining == 2 || !found) return found;
  if (!found->IsAdapter()) {
    found->Release();
    return nullptr;
  }
  ++cursor.index;
  ZynToplevel* result = ZynResolveInAdapter(static_cast<ZynAdapter*>(found), cursor,
                                            caseInsensitive, major, minor, noLoad, filter, hint);
  return result;
}

// Takes over the caller's reference on the adapter.
ZynToplevel* ZynResolveInAdapter(ZynAdapter* adapter, ZynPathCursor& cursor,
                                 int32_t caseInsensitive, int32_t major, int32_t minor,
                                 int32_t noLoad, uint8_t filter, ZynToplevel* hint) {
  while (adapter) {
    if (cursor.Remaining() <= 0) break;
    ZuAtom* name = Bare(cursor.Current());
    // A component is last at the end of the path or before a "." one: in "/A/B/C.m", C is looked
    // up with the filter and the cursor stays on it. The count is tested first, which keeps index
    // + 1 in range.
    const bool last = cursor.Remaining() == 1 ||
                      Leading(cursor.path->components[cursor.index + 1]) == ZynSeparatorMember;
    if (last && filter != ZynFilterAdapters) {
      ZynToplevel* result =
          adapter->Lookup(name, caseInsensitive, major, minor, noLoad, 1, filter, hint);
      adapter->Release();
      return result;
    }
    ZynAdapter* nested = NestedAdapter(adapter, name, caseInsensitive, noLoad);
    // The nested adapter has a reference of its own, so the outer one can go.
    adapter->Release();
    if (last) return nested;
    adapter = nested;
    ++cursor.index;
  }
  // An adapter is still held here when the cursor had nothing left on entry.
  ZynRelease(adapter);
  return nullptr;
}
