#pragma once
#include <cstdint>

#include "foundation/zustring.h"
#include "winmodel/wintypes.h"

class GdiFont;
class ZwDC;
class ZwDropSource;
class ZwDropTarget;

// The wrapper of one native window. Windows of the layer's own class
// "ZKWindow" keep their wrapper in window word 0 and send their messages to
// its message operations; windows of other classes are attached to a
// wrapper through the window map only. Every window made by a wrapper holds
// a drag source and a registered drop target.
//
// The class's window procedure sends WM_COMMAND to ForwardMessage,
// WM_CTLCOLOR* to ReflectA, WM_DRAWITEM to ReflectB, focus messages to
// OnMessageA, keys to OnMessageB, mouse messages to OnMessageC, WM_PAINT to
// OnMessageD, WM_SETCURSOR to OnMessageE, WM_CAPTURECHANGED to OnMessageF
// and the rest to OnMessageG; a 0 answer goes on to DefWindowProcA.
class ZwNativeWindow {
public:
  ZwNativeWindow() = default;
  ZwNativeWindow(const ZwNativeWindow&) = delete;
  ZwNativeWindow& operator=(const ZwNativeWindow&) = delete;
  // Revokes and releases the drop target and releases the drag source; the
  // window is neither destroyed nor unmapped.
  virtual ~ZwNativeWindow();

  // A NULL class name makes a window of the class "ZKWindow".
  virtual wm::HWND Create(const char* className, const char* text, wm::DWORD style,
                          int32_t left, int32_t top, int32_t right, int32_t bottom,
                          ZwNativeWindow* parent, intptr_t idOrMenu);
  // 1 when a window was made, else 0.
  virtual int32_t CreateFor(const char* className, wm::DWORD style, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, ZwNativeWindow* parent, intptr_t id);
  virtual void SetTextString(ZuString text);
  virtual void SetText(const char* text);
  virtual void Move(int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint);
  virtual void SetFont(GdiFont* font, int32_t redraw);
  virtual ZwDC* GetDC();
  virtual int32_t ReleaseDC(ZwDC* dc);
  // Sends the message on to the window in lParam when that is another
  // window; always 1.
  virtual wm::LRESULT ForwardMessage(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                                     wm::LPARAM lParam);
  virtual wm::LRESULT OnMessageA(wm::HWND, wm::UINT, wm::WPARAM, wm::LPARAM) { return 0; }
  virtual wm::LRESULT OnMessageB(wm::HWND, wm::UINT, wm::WPARAM, wm::LPARAM) { return 0; }
  virtual wm::LRESULT OnMessageC(wm::HWND, wm::UINT, wm::WPARAM, wm::LPARAM) { return 0; }
  virtual wm::LRESULT OnMessageD(wm::HWND, wm::UINT, wm::WPARAM, wm::LPARAM) { return 0; }
  virtual wm::LRESULT OnMessageE(wm::HWND, wm::UINT, wm::WPARAM, wm::LPARAM) { return 0; }
  // Hand the message to the wrapper of the window in lParam when that is
  // another window than the first argument and than this wrapper's own:
  // 1 when it answered non-zero.
  virtual wm::LRESULT ReflectA(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                               wm::LPARAM lParam);
  virtual wm::LRESULT ReflectB(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                               wm::LPARAM lParam);
  virtual wm::LRESULT OnMessageF(wm::HWND, wm::UINT, wm::WPARAM, wm::LPARAM) { return 0; }
  virtual wm::LRESULT OnMessageG(wm::HWND, wm::UINT, wm::WPARAM, wm::LPARAM) { return 0; }
  virtual ZwDropTarget* GetDropTarget() const { return dropTarget_; }

  wm::HWND Handle() const { return window_; }
  ZwDropSource* GetDropSource() const { return dropSource_; }
  wm::LRESULT Send(wm::UINT message, wm::WPARAM wParam, wm::LPARAM lParam);
  int32_t Show(int32_t command);
  int32_t Enable(int32_t flag);
  int32_t Invalidate(int32_t erase);
  wm::HWND Focus();
  int32_t IsEnabled() const;
  int32_t IsVisible() const;
  // Destroys the window; the wrapper stays, without a handle.
  void Destroy();
  int32_t SetPos(ZwNativeWindow* insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                 wm::UINT flags);
  int32_t GetWindowRect(int32_t* rect) const;
  int32_t GetClientRect(int32_t* rect) const;
  // Maps the window to this wrapper and brings it to the top; NULL makes
  // the wrapper the one pending for a window the system is creating.
  void Attach(wm::HWND window);
  wm::HWND CreateWindow(const char* className, const char* text, wm::DWORD style, int32_t left,
                        int32_t top, int32_t right, int32_t bottom, wm::HWND parent,
                        intptr_t idOrMenu);

  // Drag and drop through the window: 0 cancel, 1 begin, 2 end.
  void DragAction(int16_t action);
  void DoDrag(int32_t x, int32_t y);

  // The window is gone: its drop target revoked, its map entry removed.
  void WindowGone();

private:
  void ReleaseDropTarget();
  // The wrapper of the window in lParam when that is another window than
  // the first argument and than this wrapper's own.
  ZwNativeWindow* ReflectionTarget(wm::HWND window, wm::LPARAM lParam) const;

  wm::HWND window_ = nullptr;
  ZwDropSource* dropSource_ = nullptr;
  ZwDropTarget* dropTarget_ = nullptr;
};

// The window's wrapper, NULL for NULL or an unmapped window.
ZwNativeWindow* FindNativeWindow(wm::HWND window);
void UnregisterNativeWindow(wm::HWND window);
// How many windows the map holds (for tests).
int32_t NativeWindowCount();
// The wrapper waiting for the first message of a window being made.
ZwNativeWindow* PendingNativeWindow();
// The module instance of the layer's windows.
wm::HINSTANCE GetInstanceHandle();
