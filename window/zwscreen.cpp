/*
 * Creating the screen object measures the screen afresh and copies the installed face names, so
 * later lookups read its own list.
 */
#include "window/zwscreen.h"

#include "window/zwgdifont.h"
#include "window/zwscale.h"

namespace {

// The face array's growth, and the most faces an i16 count holds.
constexpr size_t kFaceGrowth = 10;
constexpr int32_t kMaxFaces = INT16_MAX;

}  // namespace

ZwScreen::ZwScreen(ZwApplication* application) : application_(application) {
  MeasureScreenMetrics();
  int32_t count = 0;
  char** faces = EnumFontFaces(nullptr, nullptr, &count);
  if (!faces) return;
  for (int32_t i = 0; i < count && i < kMaxFaces; ++i) {
    if (faces_.size() == faces_.capacity()) faces_.reserve(faces_.size() + kFaceGrowth);
    faces_.emplace_back(faces[i]);
  }
  // The whole list is freed here, including faces beyond kMaxFaces that were not copied.
  FreeFontFaces(faces);
}

const char* ZwScreen::FaceName(int32_t index) const {
  return index >= 0 && index < FaceCount() ? faces_[size_t(index)].Text() : nullptr;
}
