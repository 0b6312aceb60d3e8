/*
 * Ties window handles to wrapper objects and passes window operations on to the system. A wrapper
 * gets its window from CreateWindow, or through Attach when the window is made elsewhere; Attach
 * with NULL parks the wrapper until such a window turns up. Attached windows and those created
 * with a named class are entered in a map, while windows of the layer's own class carry the
 * wrapper in their extra bytes. WindowGone undoes the link and needs the handle to be still set.
 */
#include "window/zwnativewindow.h"

#include "foundation/zumap.h"
#include "window/zwdc.h"
#include "window/zwdropobjects.h"
#include "window/zwgdifont.h"
#include "window/zwwindowclass.h"
#include "winmodel/wininput.h"
#include "winmodel/winole.h"
#include "winmodel/winmessage.h"
#include "winmodel/winwindow.h"

namespace {

// Window handle -> wrapper.
ZuIntMap& NativeWindowMap() {
  // Built on first use, so it is ready even for a call made during static initialisation.
  static ZuIntMap map;
  return map;
}

// A single slot: a second Attach(nullptr) replaces a wrapper that is still waiting.
ZwNativeWindow* pendingNativeWindow = nullptr;

intptr_t Key(wm::HWND window) { return reinterpret_cast<intptr_t>(window); }

void MapWindow(wm::HWND window, ZwNativeWindow* wrapper) {
  NativeWindowMap().Set(Key(window), wrapper);
}

void BringToTop(wm::HWND window) {
  wm::SetWindowPos(window, wm::HWND_TOP, 0, 0, 0, 0,
                   wm::SWP_NOSIZE | wm::SWP_NOMOVE | wm::SWP_NOACTIVATE);
}

void FillRect(const wm::RECT& from, int32_t* rect) {
  rect[0] = from.left;
  rect[1] = from.top;
  rect[2] = from.right;
  rect[3] = from.bottom;
}

}  // namespace

// Neither destroys the window nor removes its map entry, so WindowGone has to run before a mapped
// wrapper is deleted.
ZwNativeWindow::~ZwNativeWindow() {
  if (window_) ReleaseDropTarget();
  if (dropSource_) dropSource_->Release();
}

void ZwNativeWindow::ReleaseDropTarget() {
  if (!dropTarget_) return;
  // OLE may keep the target alive beyond the Release below, so it first loses its pointer to this
  // wrapper. The unlock then undoes the lock taken in CreateWindow, and the Release gives back the
  // wrapper's own reference.
  dropTarget_->ForgetWrapper();
  wm::RevokeDragDrop(window_);
  wm::CoLockObjectExternal(dropTarget_, 0, 1);
  dropTarget_->Release();
  dropTarget_ = nullptr;
}

void ZwNativeWindow::WindowGone() {
  if (!window_) return;
  ReleaseDropTarget();
  // The handle is the map's key, so it is cleared last. A second call finds it NULL and does
  // nothing.
  UnregisterNativeWindow(window_);
  window_ = nullptr;
}

wm::HWND ZwNativeWindow::Create(const char* className, const char* text, wm::DWORD style,
                                int32_t left, int32_t top, int32_t right, int32_t bottom,
                                ZwNativeWindow* parent, intptr_t idOrMenu) {
  return CreateWindow(className, text, style, left, top, right, bottom,
                      parent ? parent->Handle() : nullptr, idOrMenu);
}

int32_t ZwNativeWindow::CreateFor(const char* className, wm::DWORD style, int32_t left,
                                  int32_t top, int32_t right, int32_t bottom,
                                  ZwNativeWindow* parent, intptr_t id) {
  return Create(className, "", style, left, top, right, bottom, parent, id) ? 1 : 0;
}

wm::HWND ZwNativeWindow::CreateWindow(const char* className, const char* text, wm::DWORD style,
                                      int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      wm::HWND parent, intptr_t idOrMenu) {
  const bool ownClass = !className;
  // A NULL class name selects the layer's own class. The wrapper is announced for the length of
  // the call because messages arrive during creation, before the window's extra bytes can be
  // filled.
  if (ownClass) {
    className = ZKWindowClass();
    SetCreatingNativeWindow(this);
  }
  // A wrapper left waiting by Attach(nullptr) is dropped, so it cannot claim the window made here.
  pendingNativeWindow = nullptr;
  // The caller gives edges, not a size: left 10 and right 110 make a window 100 wide.
  window_ = wm::CreateWindowExA(0, className, text, style, left, top, right - left, bottom - top,
                                parent, reinterpret_cast<wm::HMENU>(idOrMenu),
                                GetInstanceHandle(), nullptr);
  if (ownClass) SetCreatingNativeWindow(nullptr);
  // On failure no map entry or drop object exists yet, so there is nothing to undo.
  if (!window_) return nullptr;
  if (ownClass) {
    wm::SetWindowLongPtrA(window_, 0, reinterpret_cast<wm::LONG_PTR>(this));
  } else {
    MapWindow(window_, this);
    BringToTop(window_);
  }
  dropSource_ = new ZwDropSource;
  dropSource_->AddRef();
  dropTarget_ = new ZwDropTarget(window_, this);
  dropTarget_->AddRef();
  // The external lock keeps the drop target alive while it is registered; ReleaseDropTarget has to
  // undo it, or the object is never freed.
  wm::CoLockObjectExternal(dropTarget_, 1, 0);
  wm::RegisterDragDrop(window_, dropTarget_);
  return window_;
}

void ZwNativeWindow::Attach(wm::HWND window) {
  if (!window) {
    pendingNativeWindow = this;
    return;
  }
  MapWindow(window, this);
  pendingNativeWindow = nullptr;
  // A wrapper that already has a window keeps it; the new handle is then only added to the map.
  if (!window_) window_ = window;
  BringToTop(window);
}

void ZwNativeWindow::SetTextString(ZuString text) { SetText(text.Text()); }

void ZwNativeWindow::SetText(const char* text) { wm::SetWindowTextA(window_, text); }

void ZwNativeWindow::Move(int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint) {
  wm::MoveWindow(window_, x, y, width, height, repaint);
}

void ZwNativeWindow::SetFont(GdiFont* font, int32_t redraw) {
  // WM_SETFONT takes its redraw flag from the low word of lParam. A NULL font sends a NULL handle,
  // which puts the control back to the system font.
  Send(wm::WM_SETFONT, reinterpret_cast<wm::WPARAM>(font ? font->Handle() : nullptr),
       redraw & 0xFFFF);
}

// The caller owns the new object and hands it back through ReleaseDC, which deletes it.
ZwDC* ZwNativeWindow::GetDC() { return new ZwDC(window_); }

int32_t ZwNativeWindow::ReleaseDC(ZwDC* dc) {
  delete dc;
  return 0;
}

wm::LRESULT ZwNativeWindow::ForwardMessage(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                                           wm::LPARAM lParam) {
  auto* other = reinterpret_cast<wm::HWND>(lParam);
  // lParam is taken as the handle of a control that sent a notification. The test against window
  // keeps the message from being sent back to where it came from.
  if (other && other != window) wm::SendMessageA(other, message, wParam, lParam);
  return 1;
}

ZwNativeWindow* ZwNativeWindow::ReflectionTarget(wm::HWND window, wm::LPARAM lParam) const {
  auto* other = reinterpret_cast<wm::HWND>(lParam);
  // ReflectA and ReflectB call the same method on the wrapper found here, with the same lParam.
  // There other equals window_, so the test ends the chain after one step; without it the calls
  // would not stop.
  if (!other || other == window || other == window_) return nullptr;
  return FindNativeWindow(other);
}

wm::LRESULT ZwNativeWindow::ReflectA(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                                     wm::LPARAM lParam) {
  ZwNativeWindow* wrapper = ReflectionTarget(window, lParam);
  return wrapper && wrapper->ReflectA(window, message, wParam, lParam) ? 1 : 0;
}

wm::LRESULT ZwNativeWindow::ReflectB(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                                     wm::LPARAM lParam) {
  ZwNativeWindow* wrapper = ReflectionTarget(window, lParam);
  return wrapper && wrapper->ReflectB(window, message, wParam, lParam) ? 1 : 0;
}

wm::LRESULT ZwNativeWindow::Send(wm::UINT message, wm::WPARAM wParam, wm::LPARAM lParam) {
  return wm::SendMessageA(window_, message, wParam, lParam);
}

int32_t ZwNativeWindow::Show(int32_t command) { return wm::ShowWindow(window_, command); }

int32_t ZwNativeWindow::Enable(int32_t flag) { return wm::EnableWindow(window_, flag != 0); }

int32_t ZwNativeWindow::Invalidate(int32_t erase) {
  return wm::InvalidateRect(window_, nullptr, erase);
}

wm::HWND ZwNativeWindow::Focus() { return wm::SetFocus(window_); }

int32_t ZwNativeWindow::IsEnabled() const { return wm::IsWindowEnabled(window_); }

int32_t ZwNativeWindow::IsVisible() const { return wm::IsWindowVisible(window_); }

void ZwNativeWindow::Destroy() {
  if (!window_) return;
  wm::HWND window = window_;
  wm::DestroyWindow(window);
  WindowGone();
}

int32_t ZwNativeWindow::SetPos(ZwNativeWindow* insertAfter, int32_t x, int32_t y, int32_t cx,
                               int32_t cy, wm::UINT flags) {
  // A NULL insertAfter equals HWND_TOP, so the window is raised unless flags contains
  // SWP_NOZORDER.
  return wm::SetWindowPos(window_, insertAfter ? insertAfter->Handle() : nullptr, x, y, cx, cy,
                          flags);
}

int32_t ZwNativeWindow::GetWindowRect(int32_t* rect) const {
  // Zeroed first, so a failed call gives four zeros along with the result 0. The caller's array
  // has to hold four values.
  wm::RECT found{};
  const int32_t result = wm::GetWindowRect(window_, &found);
  FillRect(found, rect);
  return result;
}

int32_t ZwNativeWindow::GetClientRect(int32_t* rect) const {
  wm::RECT found{};
  const int32_t result = wm::GetClientRect(window_, &found);
  FillRect(found, rect);
  return result;
}

ZwNativeWindow* FindNativeWindow(wm::HWND window) {
  void* wrapper = nullptr;
  if (window) NativeWindowMap().Lookup(Key(window), &wrapper);
  return static_cast<ZwNativeWindow*>(wrapper);
}

void UnregisterNativeWindow(wm::HWND window) {
  if (window) NativeWindowMap().Remove(Key(window));
}

void RegisterNativeWindow(wm::HWND window, ZwNativeWindow* wrapper) { MapWindow(window, wrapper); }

int32_t NativeWindowCount() {
  int32_t count = 0;
  // Key 0 ends the walk, so an entry under a NULL handle would not be counted.
  for (intptr_t key = NativeWindowMap().FirstKey(); key; key = NativeWindowMap().NextKey(key))
    ++count;
  return count;
}

ZwNativeWindow* PendingNativeWindow() { return pendingNativeWindow; }

// With a NULL instance the dialog calls look for their template in the program's executable.
wm::HINSTANCE GetInstanceHandle() { return nullptr; }
