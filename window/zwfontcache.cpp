/*
 * Shares fonts of equal description through two maps with the same text key: the cache of fonts
 * handed out and the free list of released ones. FindOrCreateFont looks in the cache, then takes a
 * match back from the free list, then makes a new font; RetireFont moves a cached font the other
 * way when its count reaches 0. The maps hold plain pointers and add no reference, so a font has
 * to leave them before it is deleted.
 */
#include <cstdio>

#include "foundation/zuformat.h"
#include "foundation/zumap.h"
#include "window/zwfont.h"
#include "window/zwgdifont.h"

namespace {

// The fonts by key, and the released ones kept for reuse; each with its
// count. Both live until the process ends.
struct FontMap {
  ZuStringMap fonts;
  int32_t count = 0;

  void Enter(const ZuString& key, ZwFont* font) {
    if (fonts.SetByString(key, font)) ++count;
  }
  // The key is copied first: it may be the entry's own.
  ZwFont* Take(const char* key) {
    const ZuString copy(key);
    void* font = fonts.Remove(copy.Text());
    if (font) --count;
    return static_cast<ZwFont*>(font);
  }
};

FontMap& Cache() {
  static auto* cache = new FontMap;
  return *cache;
}

FontMap& FreeList() {
  static auto* free = new FontMap;
  return *free;
}

}  // namespace

ZuString FontCacheKey(const ZuString& qualifier, const ZuString& name, float size, int16_t bold,
                      int16_t italic, int16_t strikethru, int16_t underline) {
  // Size 12 with bold -1 and the other flags 0 gives "   12.00|-1| 0| 0| 0".
  char tail[96];
  ZuSnprintf(tail, sizeof tail, "%8.2f|%2d|%2d|%2d|%2d", double(size), bold, italic, strikethru,
             underline);
  ZuString key(qualifier);
  key.AppendCStr("|");
  key.Append(name);
  key.AppendCStr("|");
  key.AppendCStr(tail);
  return key;
}

ZwFont* FindOrCreateFont(ZuString qualifier, ZuString name, float size, int16_t bold,
                         int16_t italic, int16_t strikethru, int16_t underline) {
  if (!IsFontSize(size)) return nullptr;
  const ZuString key = FontCacheKey(qualifier, name, size, bold, italic, strikethru, underline);
  void* cached = nullptr;
  if (Cache().fonts.LookupByString(key, &cached)) return static_cast<ZwFont*>(cached);
  ZwFont* font = FreeList().Take(key.Text());
  if (!font) {
    font = new ZwFont(qualifier, name, size, bold, italic, strikethru, underline);
    if (!font->GetRecord()) {  // not realised: nobody could count or free it
      delete font;
      return nullptr;
    }
  }
  // At the limit the font is handed out uncached, so its last Release destroys it.
  if (Cache().count < kFontCacheLimit) Cache().Enter(key, font);
  return font;
}

int32_t CachedFontCount() { return Cache().count; }

int32_t FreeFontCount() { return FreeList().count; }

const char* CachedFontKey(const ZwFont* font) { return Cache().fonts.FindKeyOfValue(font); }

void LeaveFontCache(const ZwFont* font) {
  // The search goes by pointer, since Change has already stored the new property when it calls
  // here and a key rebuilt from the font would miss.
  if (const char* key = CachedFontKey(font)) Cache().Take(key);
  if (const char* key = FreeList().fonts.FindKeyOfValue(font)) FreeList().Take(key);
}

bool RetireFont(ZwFont* font) {
  const char* found = CachedFontKey(font);
  if (!found) return false;
  const ZuString key(found);
  Cache().Take(found);
  // The cache entry is already gone at this point, so on false the caller can delete the font at
  // once.
  if (FreeList().count >= kFreeFontLimit) return false;
  FreeList().Enter(key, font);
  return true;
}

void ZwDrainFreeFonts() {
  // Each font is off the list before its destructor runs, which also lets FirstKey move on to the
  // next one.
  FontMap& free = FreeList();
  while (const char* key = free.fonts.FirstKey()) delete free.Take(key);
}
