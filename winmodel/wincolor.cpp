#include "winmodel/wincolor.h"

#include <memory>
#include <unordered_map>

#include "winmodel/winhandle.h"

namespace wm {
namespace {

// The model's own system colours, a plain light scheme.
constexpr COLORREF kSystemColors[SystemColorCount] = {
    0xC8D0D4, 0x3A6EA5, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000,
    0x000000, 0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A,
    0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF,
};

struct BrushRecord {
  COLORREF color;
};

std::unordered_map<uint64_t, std::unique_ptr<BrushRecord>>& Brushes() {
  static auto* brushes = new std::unordered_map<uint64_t, std::unique_ptr<BrushRecord>>;
  return *brushes;
}

BrushRecord* FindBrush(HBRUSH brush) {
  return static_cast<BrushRecord*>(FindHandle(HandleValue(brush), HandleKind::Brush));
}

}  // namespace

COLORREF GetSysColor(int32_t index) {
  return index >= 0 && index < SystemColorCount ? kSystemColors[index] : 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto record = std::make_unique<BrushRecord>(BrushRecord{color & 0xFFFFFF});
  const uint64_t handle = NewHandle(HandleKind::Brush, record.get());
  Brushes()[handle] = std::move(record);
  return HandleOf<HBRUSH>(handle);
}

int32_t DeleteObject(HGDIOBJ object) {
  HBRUSH brush = static_cast<HBRUSH>(object);
  if (!FindBrush(brush)) return 0;
  ReleaseHandle(HandleValue(brush));
  Brushes().erase(HandleValue(brush));
  return 1;
}

COLORREF BrushColor(HBRUSH brush) {
  BrushRecord* record = FindBrush(brush);
  return record ? record->color : 0;
}

int32_t LiveBrushCount() { return static_cast<int32_t>(Brushes().size()); }

}  // namespace wm
