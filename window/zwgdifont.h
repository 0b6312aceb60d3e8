#pragma once
#include <cstdint>

#include "foundation/zustring.h"
#include "winmodel/wingdi.h"

// The GDI side of fonts: a LOGFONTA-based font and the record of one
// realised font, made for a face name resolved against the installed faces.

class GdiFont {
public:
  // The name is taken when shorter than 128 bytes and not empty, else
  // "Courier"; a height of 0 is 10 pixels. The face enters the LOGFONTA as
  // at most 31 bytes, cut on a whole character; its character set and
  // pitch and family are those the screen reports for it (1 and 0 when it
  // reports none).
  GdiFont(const char* name, int32_t height, int32_t bold, int32_t italic, int32_t underline,
          int32_t strikeout);
  GdiFont(const GdiFont&) = delete;
  GdiFont& operator=(const GdiFont&) = delete;
  ~GdiFont();

  // NULL when the font could not be made.
  wm::HFONT Handle() const { return font_; }
  // The components that took the font for their windows: while any does,
  // a font that replaced it keeps it alive.
  void Hold() { ++holders_; }
  void Unhold() { --holders_; }
  bool Held() const { return holders_ > 0; }
  const char* FaceName() const { return faceName_; }
  int32_t Height() const { return height_; }

private:
  char faceName_[128];
  int32_t height_;
  int32_t bold_, italic_, underline_, strikeout_;
  wm::HFONT font_ = nullptr;
  int32_t holders_ = 0;
};

// Style bits of a GdiFontRecord.
inline constexpr int32_t kFontBold = 1;
inline constexpr int32_t kFontItalic = 2;
inline constexpr int32_t kFontUnderline = 4;
inline constexpr int32_t kFontStrikeout = 8;

struct GdiFontRecord {
  ZuString faceName;  // the resolved installed face
  float size;
  int32_t style;
  GdiFont* font;  // owned

  GdiFont* GetHandle() const { return font; }
};

// The record of a font of the face (resolved against the installed faces:
// equal ignoring case, else a substitute of the small table, else the
// first installed face), height truncate(screen pixels per inch × size /
// 72). NULL for a size that makes no font (IsFontSize), and when the font
// cannot be made.
GdiFontRecord* CreateGdiFont(const char* name, float size, int16_t bold, int16_t italic,
                             int16_t underline, int16_t strikethru);
// Destroys the font and frees the record; NULL is ignored.
void ReleaseGdiFont(GdiFontRecord* record);
// Whether a size makes a font: a finite value above 0 whose height on the
// screen fits 32 bits. The one test of every place that takes a size.
bool IsFontSize(float size);

// The face names of a DC (NULL: the screen DC) for one family (NULL or "":
// all), a NULL-terminated array of ZuMalloc copies; *count gets their
// number. NULL when memory runs out.
char** EnumFontFaces(wm::HDC dc, const char* family, int32_t* count);
void FreeFontFaces(char** faces);

// Makes the next font fetch the installed faces again (for tests that
// change them); the screen's metrics are forgotten with the scales'.
void ZwForgetFontMetrics();
