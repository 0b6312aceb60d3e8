#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "winmodel/wingdi.h"

namespace wm {

// Fonts are LOGFONTA records over a list of installed faces; they have no
// glyphs (nothing measures or draws text).

struct InstalledFace {
  std::string name;  // at most 31 bytes are reported
  uint8_t charSet;
  uint8_t pitchAndFamily;
};

// The installed faces, in enumeration order. By default "MS Sans Serif",
// "Arial", "Courier New", "Times New Roman" and "MS Serif"; tests set
// their own (an empty list: no face installed).
void SetInstalledFaces(std::vector<InstalledFace> faces);
const std::vector<InstalledFace>& InstalledFaces();

// Called once per face with its LOGFONTA (height 0, weight 400, its name,
// character set and pitch and family); the metrics are always NULL. 0
// stops the enumeration.
using FONTENUMPROCA = int32_t (*)(const LOGFONTA* logFont, const void* metrics, DWORD fontType,
                                  LPARAM data);
// Enumerates every installed face (family NULL or ""), or the one whose
// name equals the family ignoring ASCII case. Answers the last value the
// procedure returned, 1 when it was not called; 0 for a dead DC.
int32_t EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA procedure, LPARAM data);

// A font of the record; NULL for NULL. DeleteObject deletes it.
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
int32_t LiveFontCount();

}  // namespace wm
