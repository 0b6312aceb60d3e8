/*
 * Registers one window class and routes its messages to the ZwNativeWindow tied to each window.
 * The wrapper has to be in the creating slot before the window is made, because WM_CREATE copies
 * it from there into the window's extra bytes and the window map. Later messages read it back from
 * the extra bytes, and Dispatch picks the operation by message number. WM_NCDESTROY breaks the
 * tie.
 */
#include "window/zwwindowclass.h"

#include "window/zwnativewindow.h"
#include "winmodel/winwindow.h"

namespace {

constexpr char kClassName[] = "ZKWindow";
constexpr wm::UINT kDrawItem = 0x002B;

ZwNativeWindow* creatingNativeWindow = nullptr;

wm::LRESULT Dispatch(ZwNativeWindow* wrapper, wm::HWND window, wm::UINT message,
                     wm::WPARAM wParam, wm::LPARAM lParam) {
  if (message == wm::WM_COMMAND) return wrapper->ForwardMessage(window, message, wParam, lParam);
  if (message >= wm::WM_CTLCOLORMSGBOX && message <= wm::WM_CTLCOLORSTATIC)
    return wrapper->ReflectA(window, message, wParam, lParam);
  if (message == kDrawItem) return wrapper->ReflectB(window, message, wParam, lParam);
  if (message == wm::WM_SETFOCUS || message == wm::WM_KILLFOCUS)
    return wrapper->OnMessageA(window, message, wParam, lParam);
  if (message == wm::WM_KEYDOWN || message == wm::WM_KEYUP || message == wm::WM_CHAR)
    return wrapper->OnMessageB(window, message, wParam, lParam);
  if (message >= wm::WM_MOUSEMOVE && message <= wm::WM_MBUTTONDBLCLK)
    return wrapper->OnMessageC(window, message, wParam, lParam);
  if (message == wm::WM_PAINT) return wrapper->OnMessageD(window, message, wParam, lParam);
  if (message == wm::WM_SETCURSOR) return wrapper->OnMessageE(window, message, wParam, lParam);
  if (message == wm::WM_CAPTURECHANGED)
    return wrapper->OnMessageF(window, message, wParam, lParam);
  return wrapper->OnMessageG(window, message, wParam, lParam);
}

wm::LRESULT ZKWindowProcedure(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                              wm::LPARAM lParam) {
  if (message == wm::WM_CREATE && creatingNativeWindow) {
    wm::SetWindowLongPtrA(window, 0, reinterpret_cast<wm::LONG_PTR>(creatingNativeWindow));
    RegisterNativeWindow(window, creatingNativeWindow);
  }
  auto* wrapper = reinterpret_cast<ZwNativeWindow*>(wm::GetWindowLongPtrA(window, 0));
  // Messages that arrive before WM_CREATE, such as WM_NCCREATE, find no wrapper yet and get the
  // default handling.
  if (!wrapper) return wm::DefWindowProcA(window, message, wParam, lParam);
  if (message == wm::WM_NCDESTROY) {
    // The word is cleared first, so a message sent during the cleanup no longer reaches the
    // wrapper.
    wm::SetWindowLongPtrA(window, 0, 0);
    if (wrapper->Handle() == window) {
      wrapper->WindowGone();
    } else {
      UnregisterNativeWindow(window);
    }
    return 0;
  }
  const wm::LRESULT result = Dispatch(wrapper, window, message, wParam, lParam);
  // A result of 0 counts as not handled and brings in the default handling as well.
  return result ? result : wm::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

const char* ZKWindowClass() {
  // The static runs once, so a failed registration is remembered and later calls answer NULL too.
  static const bool registered = [] {
    // The extra bytes reserved here are the ones at offset 0 that hold the wrapper pointer.
    const wm::WNDCLASSA windowClass{ZKWindowProcedure, sizeof(void*), kClassName};
    return wm::RegisterClassA(&windowClass) != 0;
  }();
  return registered ? kClassName : nullptr;
}

void SetCreatingNativeWindow(ZwNativeWindow* wrapper) { creatingNativeWindow = wrapper; }
