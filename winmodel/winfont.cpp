/*
 * Keeps a replaceable list of installed faces, which EnumFontFamiliesA reports as LOGFONTA
 * records, and creates fonts as copies of the caller's LOGFONTA in the Fonts table. The two do not
 * meet: a font may name a face that is not in the list.
 */
#include "winmodel/winfont.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "winmodel/wingdi_internal.h"

namespace wm {
namespace {

std::vector<InstalledFace>& Faces() {
  static auto* faces = new std::vector<InstalledFace>{
      {"MS Sans Serif", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS},
      {"Arial", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS},
      {"Courier New", ANSI_CHARSET, FIXED_PITCH | FF_MODERN},
      {"Times New Roman", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN},
      {"MS Serif", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN},
  };
  return *faces;
}

LOGFONTA LogFontOf(const InstalledFace& face) {
  LOGFONTA logFont{};
  logFont.lfWeight = FW_NORMAL;
  logFont.lfCharSet = face.charSet;
  logFont.lfPitchAndFamily = face.pitchAndFamily;
  // The record starts zeroed and at most 31 bytes are copied, so the name stays terminated.
  std::memcpy(logFont.lfFaceName, face.name.data(), std::min<size_t>(face.name.size(), LF_FACESIZE - 1));
  return logFont;
}

}  // namespace

void SetInstalledFaces(std::vector<InstalledFace> faces) { Faces() = std::move(faces); }

const std::vector<InstalledFace>& InstalledFaces() { return Faces(); }

int32_t EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA procedure, LPARAM data) {
  if (!DeviceContexts::Find(HandleValue(dc)) || !procedure) return 0;
  int32_t result = 1;
  // This walks the live list, so the procedure must not call SetInstalledFaces while it runs.
  for (const InstalledFace& face : Faces()) {
    if (family && *family && strcasecmp(family, face.name.c_str()) != 0) continue;
    const LOGFONTA logFont = LogFontOf(face);
    result = procedure(&logFont, nullptr, TRUETYPE_FONTTYPE, data);
    if (result == 0) break;
  }
  return result;
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (!logFont) return nullptr;
  auto record = std::make_unique<FontRecord>();
  record->logFont = *logFont;
  // The caller's name may fill all 32 bytes; it is then cut to 31.
  record->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  return HandleOf<HFONT>(Fonts::Add(std::move(record)));
}

int32_t LiveFontCount() { return Fonts::Count(); }

}  // namespace wm
