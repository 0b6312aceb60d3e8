/*
 * Turns colour values into RGB and shares one solid brush per colour value, with a count of its
 * uses. Each successful GetColorBrush needs one ReleaseColorBrush; the last release deletes the
 * brush.
 */
#include "window/zwcolor.h"

#include <unordered_map>

#include "winmodel/wincolor.h"

namespace {

struct CachedBrush {
  int32_t uses;
  wm::HBRUSH brush;
};

std::unordered_map<int32_t, CachedBrush>& BrushCache() {
  static auto* cache = new std::unordered_map<int32_t, CachedBrush>;
  return *cache;
}

}  // namespace

wm::COLORREF ResolveColor(int32_t color) {
  if (!ZwIsSystemColor(color)) return static_cast<wm::COLORREF>(color);
  const int32_t index = ZwSystemColorIndex(color);
  // A system index out of range gives 0, which is black.
  return index < wm::SystemColorCount ? wm::GetSysColor(index) : 0;
}

wm::HBRUSH GetColorBrush(int32_t color) {
  auto& cache = BrushCache();
  if (auto found = cache.find(color); found != cache.end()) {
    ++found->second.uses;
    return found->second.brush;
  }
  wm::HBRUSH brush = wm::CreateSolidBrush(ResolveColor(color));
  // A failed creation is not cached, so the next call tries again.
  if (brush) cache[color] = CachedBrush{1, brush};
  return brush;
}

void ReleaseColorBrush(int32_t color) {
  auto& cache = BrushCache();
  auto found = cache.find(color);
  // With two uses the first release leaves one and returns; the second reaches zero and deletes.
  if (found == cache.end() || --found->second.uses > 0) return;
  wm::DeleteObject(found->second.brush);
  cache.erase(found);
}

// Counts no use, so the answer lasts only while another holder keeps the brush.
wm::HBRUSH LookupColorBrush(int32_t color) {
  auto& cache = BrushCache();
  auto found = cache.find(color);
  return found == cache.end() ? nullptr : found->second.brush;
}
