#include "winmodel/winscreen.h"

#include <memory>
#include <unordered_map>

#include "winmodel/winhandle.h"
#include "winmodel/winwindow.h"
#include "winmodel/winwindow_internal.h"

namespace wm {
namespace {

struct DeviceContextRecord {
  HWND window;  // NULL: the screen
};

ScreenConfig& Config() {
  static auto* config = new ScreenConfig;
  return *config;
}

std::unordered_map<uint64_t, std::unique_ptr<DeviceContextRecord>>& DeviceContexts() {
  static auto* contexts = new std::unordered_map<uint64_t, std::unique_ptr<DeviceContextRecord>>;
  return *contexts;
}

DeviceContextRecord* FindDeviceContext(HDC dc) {
  return static_cast<DeviceContextRecord*>(
      FindHandle(HandleValue(dc), HandleKind::DeviceContext));
}

}  // namespace

void SetScreen(const ScreenConfig& config) { Config() = config; }

const ScreenConfig& Screen() { return Config(); }

HDC GetDC(HWND window) {
  if (window && !IsWindow(window)) return nullptr;
  auto record = std::make_unique<DeviceContextRecord>(DeviceContextRecord{window});
  const uint64_t handle = NewHandle(HandleKind::DeviceContext, record.get());
  DeviceContexts()[handle] = std::move(record);
  return HandleOf<HDC>(handle);
}

int32_t ReleaseDC(HWND window, HDC dc) {
  DeviceContextRecord* record = FindDeviceContext(dc);
  if (!record || record->window != window) return 0;
  ReleaseHandle(HandleValue(dc));
  DeviceContexts().erase(HandleValue(dc));
  return 1;
}

int32_t GetDeviceCaps(HDC dc, int32_t index) {
  if (!FindDeviceContext(dc)) return 0;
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

void ResetScreenDevices() {
  for (const auto& [handle, record] : DeviceContexts()) ReleaseHandle(handle);
  DeviceContexts().clear();
  Config() = ScreenConfig{};
}

}  // namespace wm
