/*
 * Answers system colours from a fixed table and keeps solid brushes as records that FillRect looks
 * up by handle.
 */
#include "winmodel/wincolor.h"

#include <memory>

#include "winmodel/wingdi_internal.h"

namespace wm {
namespace {

// The model's own system colours, a plain light scheme.
constexpr COLORREF kSystemColors[SystemColorCount] = {
    0xC8D0D4, 0x3A6EA5, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000,
    0x000000, 0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A,
    0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF,
};

}  // namespace

COLORREF GetSysColor(int32_t index) {
  return index >= 0 && index < SystemColorCount ? kSystemColors[index] : 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  // The high byte is dropped, so 0x01FF0000 is kept as 0xFF0000 and BrushColor answers that.
  return HandleOf<HBRUSH>(Brushes::Add(std::make_unique<BrushRecord>(BrushRecord{color & 0xFFFFFF})));
}

COLORREF BrushColor(HBRUSH brush) {
  BrushRecord* record = Brushes::Find(HandleValue(brush));
  // A live black brush also gives 0, so this does not tell whether a brush exists.
  return record ? record->color : 0;
}

int32_t LiveBrushCount() { return Brushes::Count(); }

}  // namespace wm
