/*
 * Turns a face name, a point size and style flags into a GDI font. CreateGdiFont resolves the name
 * against the installed faces, converts the size to a pixel height and lets GdiFont fill the
 * LOGFONTA and create the handle. The installed faces come from EnumFontFaces, which counts them
 * in one pass and copies them in a second, and they stay in a process-wide list until
 * ZwForgetFontMetrics clears it.
 */
#include "window/zwgdifont.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zustrutil.h"
#include "foundation/zutruncate.h"
#include "window/zwdc.h"
#include "window/zwscale.h"
#include "winmodel/winfont.h"
#include "winmodel/wingdiobject.h"
#include "winmodel/winscreen.h"

namespace {

// The installed faces, fetched on first use.
struct FontMetrics {
  bool facesFetched = false;
  std::vector<std::string> faces;
};

FontMetrics& Metrics() {
  static auto* metrics = new FontMetrics;
  return *metrics;
}

const std::vector<std::string>& InstalledFaceNames() {
  FontMetrics& metrics = Metrics();
  if (!metrics.facesFetched) {
    // Set before the fetch, so a fetch that fails or finds nothing is not repeated on every
    // lookup.
    metrics.facesFetched = true;
    int32_t count = 0;
    if (char** faces = EnumFontFaces(nullptr, nullptr, &count)) {
      for (int32_t i = 0; i < count; ++i) metrics.faces.emplace_back(faces[i]);
      FreeFontFaces(faces);
    }
  }
  return metrics.faces;
}

// Printer faces and the screen faces that stand in for them.
constexpr const char* kSubstitutes[][2] = {
    {"helvetica", "ms sans serif"},
    {"times", "times new roman"},
    {"itc avant garde gothic", "ms sans serif"},
    {"itc souvenir", "ms serif"},
    {"new century schoolbook", "times new roman"},
};

// The installed face the name resolves to (its own spelling), or the name
// itself when no face is installed.
ZuString ResolveFace(const char* requested) {
  const std::vector<std::string>& faces = InstalledFaceNames();
  if (faces.empty()) return ZuString(requested);
  // An installed face wins over the table. When "Helvetica" is not installed, the first try turns
  // it into "ms sans serif" and the second returns the installed spelling of that; if that is
  // missing too, the name becomes the first face, which the third try finds.
  ZuString name(requested);
  // A substitute that is not installed falls to the first face, which is.
  for (int32_t tries = 0; tries < 3; ++tries) {
    // The table is compared with strcmp and its names are in lower case, so the name has to be as
    // well.
    name.MakeLower();
    for (const std::string& face : faces)
      if (ZuStrICmp(face.c_str(), name.Text()) == 0) return ZuString(face.c_str());
    const char* substitute = nullptr;
    for (const auto& pair : kSubstitutes)
      if (std::strcmp(pair[0], name.Text()) == 0) substitute = pair[1];
    name = ZuString(substitute ? substitute : faces.front().c_str());
  }
  return ZuString(faces.front().c_str());
}

int32_t CountFontFaceProc(const wm::LOGFONTA*, const void*, wm::DWORD, wm::LPARAM data) {
  // The data argument is the address of the caller's counter; returning non-zero keeps the
  // enumeration going.
  ++*reinterpret_cast<int32_t*>(data);
  return 1;
}

struct FaceList {
  char** faces;
  int32_t capacity;
  int32_t count;
  bool failed;
};

int32_t AddFontFaceProc(const wm::LOGFONTA* logFont, const void*, wm::DWORD, wm::LPARAM data) {
  auto* list = reinterpret_cast<FaceList*>(data);
  // The second pass may report more faces than the first counted; stopping here keeps the last
  // slot free for the closing NULL.
  if (list->count >= list->capacity) return 0;
  char name[wm::LF_FACESIZE];
  std::memcpy(name, logFont->lfFaceName, sizeof name);
  name[sizeof name - 1] = '\0';
  char* copy = ZuStrDup(name);
  if (!copy) {
    list->failed = true;
    return 0;
  }
  list->faces[list->count++] = copy;
  return 1;
}

int32_t CopyLogFontProc(const wm::LOGFONTA* logFont, const void*, wm::DWORD, wm::LPARAM data) {
  *reinterpret_cast<wm::LOGFONTA*>(data) = *logFont;
  // Returning 0 ends the enumeration, so only the first font reported for the face is copied.
  return 0;
}

}  // namespace

GdiFont::GdiFont(const char* name, int32_t height, int32_t bold, int32_t italic,
                 int32_t underline, int32_t strikeout)
    : height_(height ? height : 10),
      bold_(bold),
      italic_(italic),
      underline_(underline),
      strikeout_(strikeout) {
  const size_t length = name ? std::strlen(name) : 0;
  std::strcpy(faceName_, length > 0 && length < sizeof faceName_ ? name : "Courier");
  ZuString face(faceName_);
  // One byte of lfFaceName stays free for the NUL, which the memcpy below copies along with the
  // text.
  face.Truncate(wm::LF_FACESIZE - 1);
  wm::LOGFONTA logFont{};
  // A negative lfHeight asks GDI for a character height, a positive one for a cell height that
  // includes internal leading.
  logFont.lfHeight = -height_;
  logFont.lfWeight = bold_ ? wm::FW_BOLD : wm::FW_NORMAL;
  logFont.lfItalic = italic_ != 0;
  logFont.lfUnderline = underline_ != 0;
  logFont.lfStrikeOut = strikeout_ != 0;
  logFont.lfCharSet = wm::DEFAULT_CHARSET;
  std::memcpy(logFont.lfFaceName, face.Text(), size_t(face.Length()) + 1);
  wm::LOGFONTA reported{};
  // Stays in force when the enumeration reports nothing and the callback never runs.
  reported.lfCharSet = wm::DEFAULT_CHARSET;
  wm::EnumFontFamiliesA(ZwScreenDC().Handle(), logFont.lfFaceName, &CopyLogFontProc,
                        reinterpret_cast<wm::LPARAM>(&reported));
  logFont.lfCharSet = reported.lfCharSet;
  logFont.lfPitchAndFamily = reported.lfPitchAndFamily;
  font_ = wm::CreateFontIndirectA(&logFont);
}

GdiFont::~GdiFont() {
  if (font_) wm::DeleteObject(font_);
}

namespace {

// A point is 1/72 inch: at 96 pixels per inch, size 12 gives 16 pixels and size 10 gives 13.33,
// later cut to 13.
double FontHeight(float size) { return double(ScreenPixelsPerInchY()) * size / 72; }

}  // namespace

bool IsFontSize(float size) {
  // The upper bound keeps the height within int32_t for the truncation in CreateGdiFont; NaN and
  // infinities fail isfinite.
  return std::isfinite(size) && size > 0 && FontHeight(size) < 2147483647.0;
}

GdiFontRecord* CreateGdiFont(const char* name, float size, int16_t bold, int16_t italic,
                             int16_t underline, int16_t strikethru) {
  // Tested here as well as in FindOrCreateFont, because the ZwFont constructor and SetAll arrive
  // without a check of their own.
  if (!IsFontSize(size)) return nullptr;
  const double height = FontHeight(size);
  const int32_t style = (bold ? kFontBold : 0) | (italic ? kFontItalic : 0) |
                        (underline ? kFontUnderline : 0) | (strikethru ? kFontStrikeout : 0);
  auto* record = new GdiFontRecord{ResolveFace(name ? name : ""), size, style, nullptr};
  // A height under one pixel is cut to 0, which GdiFont replaces with 10: at 96 pixels per inch,
  // size 0.5 gives 0.67 and so a 10-pixel font.
  record->font = new GdiFont(record->faceName.Text(), TruncateToInt32(height), bold, italic,
                             underline, strikethru);
  if (!record->font->Handle()) {
    ReleaseGdiFont(record);
    return nullptr;
  }
  return record;
}

void ReleaseGdiFont(GdiFontRecord* record) {
  if (!record) return;
  delete record->font;
  delete record;
}

char** EnumFontFaces(wm::HDC dc, const char* family, int32_t* count) {
  if (!dc) dc = ZwScreenDC().Handle();
  const char* wanted = family && *family ? family : nullptr;
  int32_t families = 0;
  wm::EnumFontFamiliesA(dc, wanted, &CountFontFaceProc, reinterpret_cast<wm::LPARAM>(&families));
  // The extra slot is for the closing NULL and keeps the request above zero bytes when there are
  // no faces.
  auto** faces = static_cast<char**>(ZuMalloc(uint32_t(families + 1) * sizeof(char*)));
  if (!faces) return nullptr;
  FaceList list{faces, families, 0, false};
  wm::EnumFontFamiliesA(dc, wanted, &AddFontFaceProc, reinterpret_cast<wm::LPARAM>(&list));
  // Closed before the failure test, since FreeFontFaces walks the array up to the NULL.
  faces[list.count] = nullptr;
  if (list.failed) {
    FreeFontFaces(faces);
    return nullptr;
  }
  if (count) *count = list.count;
  return faces;
}

void FreeFontFaces(char** faces) {
  if (!faces) return;
  for (char** face = faces; *face; ++face) ZuFree(*face);
  ZuFree(faces);
}

void ZwForgetFontMetrics() { Metrics() = FontMetrics{}; }
