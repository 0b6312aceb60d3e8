/*
 * Keeps the screen's settings and pixels, and turns a device context into the surface, clip
 * rectangle and origin that drawing needs. A device context records only its window, so position
 * and clip are worked out afresh in TargetOf each time. The surface is made when first needed and
 * dropped when the settings change, so a pointer to it must not be kept across SetScreen or
 * ResetScreenDevices.
 */
#include "winmodel/winscreen.h"

#include <algorithm>
#include <memory>

#include "winmodel/wingdi_internal.h"
#include "winmodel/winwindow.h"
#include "winmodel/winwindow_internal.h"

namespace wm {
namespace {

ScreenConfig& Config() {
  static auto* config = new ScreenConfig;
  return *config;
}

// The screen's pixels, made on first drawing.
std::unique_ptr<Surface>& ScreenPixels() {
  static auto* surface = new std::unique_ptr<Surface>;
  return *surface;
}

Surface* ScreenSurface() {
  std::unique_ptr<Surface>& surface = ScreenPixels();
  if (!surface) {
    const ScreenConfig& screen = Config();
    surface = std::make_unique<Surface>(screen.width, screen.height, 32);
  }
  return surface.get();
}

}  // namespace

void SetScreen(const ScreenConfig& config) {
  Config() = config;
  // The old surface has the old size; dropping it makes ScreenSurface build one of the new size.
  ScreenPixels().reset();
}

const ScreenConfig& Screen() { return Config(); }

HDC GetDC(HWND window) {
  if (window && !IsWindow(window)) return nullptr;
  auto record = std::make_unique<DeviceContextRecord>();
  record->window = window;
  return HandleOf<HDC>(DeviceContexts::Add(std::move(record)));
}

int32_t ReleaseDC(HWND window, HDC dc) {
  DeviceContextRecord* record = DeviceContexts::Find(HandleValue(dc));
  // A memory DC is refused here, and the window must be the one given to GetDC, NULL for a screen
  // DC.
  if (!record || record->memory || record->window != window) return 0;
  DeviceContexts::Remove(HandleValue(dc));
  return 1;
}

int32_t GetDeviceCaps(HDC dc, int32_t index) {
  if (!DeviceContexts::Find(HandleValue(dc))) return 0;
  const ScreenConfig& screen = Config();
  switch (index) {
    case HORZRES: return screen.width;
    case VERTRES: return screen.height;
    case LOGPIXELSX: return screen.dpiX;
    case LOGPIXELSY: return screen.dpiY;
    case BITSPIXEL: return screen.bitsPerPixel;
    default: return 0;
  }
}

COLORREF GetScreenPixel(int32_t x, int32_t y) {
  Surface* screen = ScreenSurface();
  if (x < 0 || y < 0 || x >= screen->width || y >= screen->height) return 0xFFFFFFFF;
  return screen->At(x, y);
}

DrawTarget TargetOf(HDC dc) {
  DeviceContextRecord* record = DeviceContexts::Find(HandleValue(dc));
  if (!record) return {};
  // A memory DC draws on its selected bitmap, clipped to the whole of it; without a live bitmap
  // the target is empty.
  if (record->memory) {
    BitmapRecord* bitmap = Bitmaps::Find(HandleValue(record->bitmap));
    if (!bitmap) return {};
    return {&bitmap->surface, {0, 0, bitmap->surface.width, bitmap->surface.height}, {0, 0}};
  }
  Surface* screen = ScreenSurface();
  RECT clip{0, 0, screen->width, screen->height};
  if (record->window) {
    RECT window{};
    // Fails once the window is destroyed, so a DC that outlives its window draws nowhere.
    if (!GetWindowRect(record->window, &window)) return {};
    clip = {std::max(window.left, 0), std::max(window.top, 0), std::min(window.right, screen->width),
            std::min(window.bottom, screen->height)};
    // The clip is cut to the screen but the origin is not: a window at left -10 gets clip left 0
    // and origin -10, so its drawing keeps its place.
    return {screen, clip, {window.left, window.top}};
  }
  return {screen, clip, {0, 0}};
}

void ResetScreenDevices() {
  DeviceContexts::RemoveIf([](const DeviceContextRecord& dc) { return !dc.memory; });
  Config() = ScreenConfig{};
  ScreenPixels().reset();
}

}  // namespace wm
