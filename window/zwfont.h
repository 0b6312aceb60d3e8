#pragma once
#include <cstdint>
#include <vector>

#include "foundation/zustring.h"

struct GdiFontRecord;

// The handle block of a realised font: its reference count and its GDI
// record.
struct ZwFontHandle {
  int32_t count;
  GdiFontRecord* record;  // owned
};

// A font described by qualifier, face name, point size and four style
// flags (non-zero on, -1 by convention), owning the GDI font that realises
// it. Identical descriptions share one font through the font cache
// (FindOrCreateFont); the count lives in the handle block, so a font that
// could not be realised is counted by nobody.
class ZwFont {
public:
  // Stores the properties with deferral off and realises the font; a failed
  // realisation leaves it without a handle block.
  ZwFont(ZuString qualifier, ZuString name, float size, int16_t bold, int16_t italic,
         int16_t strikethru, int16_t underline);
  ZwFont(const ZwFont&) = delete;
  ZwFont& operator=(const ZwFont&) = delete;
  // Frees the handle block with its record and every replaced record kept.
  virtual ~ZwFont();

  // Stores all seven, then Realize; 0.
  virtual int32_t SetAll(ZuString qualifier, ZuString name, float size, int16_t bold,
                         int16_t italic, int16_t strikethru, int16_t underline);
  virtual int16_t GetBold() const { return bold_; }
  // The four style setters: unchanged 0, else the value is stored and the
  // font realised again: 0, or -1 with the value kept as it was.
  virtual int32_t SetBold(int16_t value);
  virtual int16_t GetItalic() const { return italic_; }
  virtual int32_t SetItalic(int16_t value);
  virtual const char* GetQualifier() const { return qualifier_.Text(); }
  // Accepted and ignored: 0, nothing stored.
  virtual int32_t SetQualifier(const char* qualifier);
  virtual const char* GetName() const { return name_.Text(); }
  // NULL -1; the current name 0; else stored and realised as the style
  // setters do.
  virtual int32_t SetName(const char* name);
  virtual float GetSize() const { return size_; }
  // A size that makes no font (IsFontSize): -1, nothing changed; unchanged
  // 0; else stored and realised as the style setters do.
  virtual int32_t SetSize(float size);
  virtual int16_t GetStrikethru() const { return strikethru_; }
  virtual int32_t SetStrikethru(int16_t value);
  virtual int16_t GetUnderline() const { return underline_; }
  virtual int32_t SetUnderline(int16_t value);
  // Count + 1 (nothing without a handle block).
  virtual void AddRef();
  // Count - 1 (nothing without a handle block); at 0 a font still in the
  // cache goes onto the free list while it holds fewer than 50 fonts, and
  // any other is destroyed.
  virtual void Release();
  // NULL when the font has none.
  virtual GdiFontRecord* GetGdiFont() const;
  virtual ZwFontHandle* GetRecord() const { return handle_; }
  // While changes are deferred, 0 and nothing else. Otherwise a new handle
  // block from CreateGdiFont replaces the old one, keeping its count: 0; on
  // failure the old block stays: -1. A replaced record is kept while a
  // component holds its font (its window may still draw with it), and freed
  // by a later Realize or with the font once none does.
  virtual int32_t Realize();
  // Fills the block with a new GDI record (count 0): 0, or -1.
  virtual int32_t CreateGdiFont(ZwFontHandle* handle);
  virtual void DeferChanges() { deferred_ = -1; }
  // Not deferred: 0; else clears the flag and returns Realize's result.
  virtual int32_t ApplyChanges();

private:
  // A font whose properties change leaves the cache: its key no longer
  // describes it.
  void LeaveCache();
  int32_t SetFlag(int16_t ZwFont::*flag, int16_t value);
  // Stores the value and realises the font; on failure the old value is
  // put back. A changed font leaves the cache.
  template <class Value>
  int32_t Change(Value ZwFont::*field, Value value);
  // Keeps the record while a component holds its font, frees it otherwise,
  // and frees the kept records nobody holds any more.
  void Replace(GdiFontRecord* record);

  ZuString qualifier_;
  ZuString name_;
  float size_;
  int16_t bold_, italic_, strikethru_, underline_;
  int16_t deferred_ = 0;
  ZwFontHandle* handle_ = nullptr;
  std::vector<GdiFontRecord*> replaced_;
};

// The shared font of these properties: from the cache, else from the free
// list (entered in the cache again while it holds fewer than 100), else a
// new one (entered likewise). No reference is added: the caller adds its
// own. NULL for a size that makes no font.
ZwFont* FindOrCreateFont(ZuString qualifier, ZuString name, float size, int16_t bold,
                         int16_t italic, int16_t strikethru, int16_t underline);
// qualifier|name|size as "%8.2f"|bold|italic|strikethru|underline as "%2d".
ZuString FontCacheKey(const ZuString& qualifier, const ZuString& name, float size, int16_t bold,
                      int16_t italic, int16_t strikethru, int16_t underline);

// The cache and the free list, for the font's own use and for tests.
inline constexpr int32_t kFontCacheLimit = 100;
inline constexpr int32_t kFreeFontLimit = 50;
int32_t CachedFontCount();
int32_t FreeFontCount();
// The key under which the cache holds the font; NULL when it does not.
const char* CachedFontKey(const ZwFont* font);
void LeaveFontCache(const ZwFont* font);
// At count 0: true when the font went onto the free list.
bool RetireFont(ZwFont* font);
// Destroys every font on the free list (nobody holds them). For tests.
void ZwDrainFreeFonts();
