/*
 * Keeps the window classes and the tree of windows, and carries out the window calls on them. A
 * handle leads through FindWindowRecord to a record, whose rectangle is relative to its parent and
 * whose children are listed in z-order, top first. Calls that change a window update the record
 * first and then send the message, so a window procedure sees the new state. That procedure may
 * destroy the very window it serves, so after SendMessageA a record pointer must not be used again
 * without a fresh lookup.
 */
#include "winmodel/winwindow.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "winmodel/winhandle.h"
#include "winmodel/winmessage.h"
#include "winmodel/winwindow_internal.h"

namespace wm {
namespace {

struct ClassRecord {
  std::string name;
  WNDPROC procedure;
  int32_t extraBytes;
};

struct WindowTree {
  std::vector<ClassRecord> classes;
  // Owns the records. Each sits in its own allocation, so pointers to it stay valid while the map
  // grows, until DestroyWindow erases it.
  std::unordered_map<uint64_t, std::unique_ptr<WindowRecord>> windows;
  std::vector<HWND> topLevel;  // z-order, top first
  uint16_t nextAtom = 0xC000;
};

WindowTree& Tree() {
  static auto* tree = new WindowTree{
      {{"BUTTON", DefWindowProcA, 0}, {"EDIT", DefWindowProcA, 0}, {"STATIC", DefWindowProcA, 0}},
      {},
      {},
  };
  return *tree;
}

// Names compare without regard to case. The pointer goes into the vector and is invalid after a
// class is registered or unregistered.
ClassRecord* FindClass(LPCSTR name) {
  if (!name) return nullptr;
  for (ClassRecord& record : Tree().classes) {
    if (strcasecmp(record.name.c_str(), name) == 0) return &record;
  }
  return nullptr;
}

// The sibling list the window sits in.
std::vector<HWND>& SiblingsOf(const WindowRecord& record) {
  // A window without a live parent belongs to the top-level list.
  if (WindowRecord* parent = FindWindowRecord(record.parent)) return parent->children;
  return Tree().topLevel;
}

void Unlink(std::vector<HWND>& list, HWND window) {
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// Places the window in its siblings' z-order after insertAfter (HWND_TOP:
// first, HWND_BOTTOM: last).
void PlaceInZOrder(WindowRecord& record, HWND insertAfter) {
  std::vector<HWND>& siblings = SiblingsOf(record);
  Unlink(siblings, record.handle);
  if (insertAfter == HWND_TOP) {
    siblings.insert(siblings.begin(), record.handle);
    return;
  }
  // HWND_BOTTOM is never in the list, so it falls to the end, as does a window that is no sibling.
  // With siblings A, B, C, placing C after A gives A, C, B.
  auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
  siblings.insert(after == siblings.end() ? siblings.end() : after + 1, record.handle);
}

// Screen position of the window's client origin.
POINT ClientOrigin(const WindowRecord& record) {
  POINT origin{record.rect.left, record.rect.top};
  for (WindowRecord* parent = FindWindowRecord(record.parent); parent;
       parent = FindWindowRecord(parent->parent)) {
    origin.x += parent->rect.left;
    origin.y += parent->rect.top;
  }
  return origin;
}

bool Visible(const WindowRecord& record) { return (record.style & WS_VISIBLE) != 0; }

// Sets the rectangle and tells the window of what changed.
void Place(WindowRecord& record, RECT rect) {
  const RECT old = record.rect;
  record.rect = rect;
  // Copied because WM_MOVE may destroy the window and its record; from there on only the handle
  // and the rect argument are used.
  HWND window = record.handle;
  if (old.left != rect.left || old.top != rect.top) {
    // x goes in the low 16 bits and y in the next 16: (10, 20) is sent as 0x0014000A.
    SendMessageA(window, WM_MOVE, 0,
                 static_cast<LPARAM>((rect.left & 0xFFFF) | ((rect.top & 0xFFFF) << 16)));
  }
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (IsWindow(window) && (old.right - old.left != width || old.bottom - old.top != height)) {
    SendMessageA(window, WM_SIZE, 0,
                 static_cast<LPARAM>((width & 0xFFFF) | ((height & 0xFFFF) << 16)));
  }
}

// Destroys the window and its descendants (parent first), then forgets them.
void DestroyTree(HWND window, std::vector<HWND>* gone) {
  SendMessageA(window, WM_DESTROY, 0, 0);
  // Looked up only after WM_DESTROY, whose handler may already have destroyed the window.
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  // A copy, since handlers may create or destroy children during the loop; the IsWindow test skips
  // those that died meanwhile.
  const std::vector<HWND> children = record->children;
  for (HWND child : children) {
    if (IsWindow(child)) DestroyTree(child, gone);
  }
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  // Added after the children, so the list runs from the leaves up to the root, the order in which
  // DestroyWindow needs it.
  gone->push_back(window);
}

// Takes the first visible window in z-order that holds the point, then looks among its children
// with its corner as their origin. Lower siblings are not tried after a hit, and a child is found
// only where its parent also covers the point. Disabled windows count too.
HWND FindDeepest(const std::vector<HWND>& windows, POINT point, POINT origin) {
  for (HWND window : windows) {
    const WindowRecord* record = FindWindowRecord(window);
    if (!record || !Visible(*record)) continue;
    RECT screen{origin.x + record->rect.left, origin.y + record->rect.top,
                origin.x + record->rect.right, origin.y + record->rect.bottom};
    if (!PtInRect(&screen, point)) continue;
    HWND child = FindDeepest(record->children, point, POINT{screen.left, screen.top});
    return child ? child : window;
  }
  return nullptr;
}

}  // namespace

WindowRecord* FindWindowRecord(HWND window) {
  return static_cast<WindowRecord*>(FindHandle(HandleValue(window), HandleKind::Window));
}

uint16_t RegisterClassA(const WNDCLASSA* windowClass) {
  // A name already in use is refused in any case of letters, which includes the built-in BUTTON,
  // EDIT and STATIC.
  if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName ||
      !windowClass->lpfnWndProc || FindClass(windowClass->lpszClassName)) {
    return 0;
  }
  WindowTree& tree = Tree();
  tree.classes.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc,
                          std::max(windowClass->cbWndExtra, 0)});
  return tree.nextAtom++;
}

int32_t UnregisterClassA(LPCSTR className) {
  std::vector<ClassRecord>& classes = Tree().classes;
  ClassRecord* record = FindClass(className);
  if (!record) return 0;
  // Existing windows keep working, as each record holds its own procedure pointer.
  classes.erase(classes.begin() + (record - classes.data()));
  return 1;
}

HWND CreateWindowExA(DWORD /*exStyle*/, LPCSTR className, LPCSTR windowName, DWORD style,
                     int32_t x, int32_t y, int32_t width, int32_t height, HWND parent,
                     HMENU menu, HINSTANCE /*instance*/, void* param) {
  const ClassRecord* windowClass = FindClass(className);
  if (!windowClass) return nullptr;
  // A parent, if given, must be alive; without one, the WS_CHILD style is refused.
  if (parent ? !IsWindow(parent) : (style & WS_CHILD) != 0) return nullptr;
  auto record = std::make_unique<WindowRecord>();
  record->procedure = windowClass->procedure;
  record->className = windowClass->name;
  record->text = windowName ? windowName : "";
  record->style = style;
  record->id = reinterpret_cast<intptr_t>(menu);
  // Extra bytes round up to whole 8-byte words: 12 bytes give (12 + 7) / 8 = 2 words, reached by
  // the indexes 0 and 8.
  record->words.assign((static_cast<size_t>(windowClass->extraBytes) + 7) / 8, 0);
  record->parent = parent;
  record->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  HWND window = HandleOf<HWND>(NewHandle(HandleKind::Window, record.get()));
  record->handle = window;
  // The record stays where it is when its owning pointer moves into the map, so this reference
  // remains good.
  WindowRecord& placed = *record;
  Tree().windows[HandleValue(window)] = std::move(record);
  // A new window starts at the bottom of its siblings. It is linked before WM_CREATE so that the
  // handler can already use its handle.
  SiblingsOf(placed).push_back(window);

  CREATESTRUCTA create{param, parent, menu, height, width, y, x, style, windowName, className};
  // An answer of -1 vetoes the creation. The handler may also destroy the window itself, which the
  // last line turns into NULL.
  if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  return IsWindow(window) ? window : nullptr;
}

int32_t DestroyWindow(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  std::vector<HWND> gone;
  // Sends all the messages while the tree is still whole; the loop below then takes it apart.
  DestroyTree(window, &gone);
  WindowTree& tree = Tree();
  for (HWND dead : gone) {
    WindowRecord* deadRecord = FindWindowRecord(dead);
    // A handler may have destroyed this window in a nested call.
    if (!deadRecord) continue;
    // Children come first in the list, so the parent's record, which holds their sibling list,
    // still exists here.
    Unlink(SiblingsOf(*deadRecord), dead);
    ForgetWindowInput(dead);
    DropQueuedMessages(dead);
    // The handle is released before the record is freed, so it never leads to freed memory.
    ReleaseHandle(HandleValue(dead));
    tree.windows.erase(HandleValue(dead));
  }
  return 1;
}

int32_t IsWindow(HWND window) { return FindWindowRecord(window) != nullptr; }

HWND GetParent(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record ? record->parent : nullptr;
}

int32_t SetWindowTextA(HWND window, LPCSTR text) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  record->text = text ? text : "";
  return 1;
}

int32_t GetWindowTextA(HWND window, LPSTR buffer, int32_t size) {
  WindowRecord* record = FindWindowRecord(window);
  if (!buffer || size <= 0) return 0;
  // A usable buffer is emptied even when the window is dead. With size 5, the text "Window" is cut
  // to "Wind" and 4 is answered.
  buffer[0] = '\0';
  if (!record) return 0;
  const size_t length = std::min(record->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, record->text.data(), length);
  buffer[length] = '\0';
  return static_cast<int32_t>(length);
}

LONG_PTR SetWindowLongPtrA(HWND window, int32_t index, LONG_PTR value) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  LONG_PTR* slot = nullptr;
  if (index == GWLP_USERDATA) slot = &record->userData;
  if (index == GWLP_ID) slot = &record->id;
  // Extra words are reached by byte offset in multiples of 8; another offset, or one past the end,
  // leaves the slot NULL and answers 0.
  if (index >= 0 && index % 8 == 0 && static_cast<size_t>(index / 8) < record->words.size())
    slot = &record->words[static_cast<size_t>(index / 8)];
  // The style is a DWORD and cannot share the LONG_PTR slot. Changing it here sends no message,
  // unlike ShowWindow and EnableWindow.
  if (index == GWL_STYLE) {
    const LONG_PTR old = record->style;
    record->style = static_cast<DWORD>(value);
    return old;
  }
  if (!slot) return 0;
  const LONG_PTR old = *slot;
  *slot = value;
  return old;
}

LONG_PTR GetWindowLongPtrA(HWND window, int32_t index) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  if (index == GWLP_USERDATA) return record->userData;
  if (index == GWLP_ID) return record->id;
  if (index == GWL_STYLE) return record->style;
  if (index >= 0 && index % 8 == 0 && static_cast<size_t>(index / 8) < record->words.size())
    return record->words[static_cast<size_t>(index / 8)];
  return 0;
}

HWND GetDlgItem(HWND dialog, int32_t id) {
  WindowRecord* record = FindWindowRecord(dialog);
  if (!record) return nullptr;
  for (HWND child : record->children) {
    // Child lists hold only live windows, since DestroyWindow unlinks before it releases, so the
    // lookup needs no test. Only direct children are searched, and the topmost match wins.
    if (FindWindowRecord(child)->id == id) return child;
  }
  return nullptr;
}

int32_t MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t repaint) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  Place(*record, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)});
  // The messages sent by Place may have destroyed the window.
  if (repaint && IsWindow(window)) InvalidateRect(window, nullptr, 1);
  return 1;
}

int32_t SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t cx,
                     int32_t cy, UINT flags) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  RECT rect = record->rect;
  if (!(flags & SWP_NOMOVE)) {
    // Moving keeps the size: {10, 10, 110, 60} moved to (5, 5) becomes {5, 5, 105, 55}.
    rect = {x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};
  }
  if (!(flags & SWP_NOSIZE)) {
    rect.right = rect.left + std::max(cx, 0);
    rect.bottom = rect.top + std::max(cy, 0);
  }
  if (!(flags & SWP_NOZORDER)) PlaceInZOrder(*record, insertAfter);
  if (flags & SWP_SHOWWINDOW) record->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) record->style &= ~WS_VISIBLE;
  // Comes last because its messages may destroy the record; z-order and visibility are settled by
  // then. The style changes above send no WM_SHOWWINDOW.
  Place(*record, rect);
  return 1;
}

int32_t GetWindowRect(HWND window, RECT* rect) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !rect) return 0;
  const POINT origin = ClientOrigin(*record);
  *rect = {origin.x, origin.y, origin.x + record->rect.right - record->rect.left,
           origin.y + record->rect.bottom - record->rect.top};
  return 1;
}

int32_t GetClientRect(HWND window, RECT* rect) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !rect) return 0;
  *rect = {0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
  return 1;
}

int32_t GetZOrder(HWND parent, HWND* windows, int32_t capacity) {
  const std::vector<HWND>* list = &Tree().topLevel;
  if (parent) {
    WindowRecord* record = FindWindowRecord(parent);
    if (!record) return 0;
    list = &record->children;
  }
  const int32_t count = static_cast<int32_t>(list->size());
  for (int32_t i = 0; i < count && i < capacity; ++i) windows[i] = (*list)[static_cast<size_t>(i)];
  // Answers the full count even when fewer were copied, so a caller can ask with capacity 0 and
  // then size its array.
  return count;
}

int32_t EnableWindow(HWND window, int32_t enable) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  const bool wasDisabled = (record->style & WS_DISABLED) != 0;
  if (enable) {
    record->style &= ~WS_DISABLED;
  } else {
    record->style |= WS_DISABLED;
  }
  // Equal values mean a change: disabled before and now enabled, or enabled before and now
  // disabled. Otherwise no message is sent.
  if (wasDisabled == (enable != 0)) SendMessageA(window, WM_ENABLE, enable != 0, 0);
  return wasDisabled;
}

int32_t IsWindowEnabled(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record && !(record->style & WS_DISABLED);
}

int32_t ShowWindow(HWND window, int32_t command) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  const bool wasVisible = Visible(*record);
  // Every command but SW_HIDE shows the window, without activating it or changing its z-order.
  const bool show = command != SW_HIDE;
  if (show) {
    record->style |= WS_VISIBLE;
  } else {
    record->style &= ~WS_VISIBLE;
  }
  if (wasVisible != show) SendMessageA(window, WM_SHOWWINDOW, show, 0);
  return wasVisible;
}

// Visible only if the window and all its ancestors have WS_VISIBLE: the walk succeeds on reaching
// a visible window without a parent. A dead handle answers 0.
int32_t IsWindowVisible(HWND window) {
  for (WindowRecord* record = FindWindowRecord(window); record;
       record = FindWindowRecord(record->parent)) {
    if (!Visible(*record)) return 0;
    if (!record->parent) return 1;
  }
  return 0;
}

int32_t InvalidateRect(HWND window, const RECT* /*rect*/, int32_t /*erase*/) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  record->invalid = true;
  return 1;
}

int32_t UpdateWindow(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  if (record->invalid) {
    // Cleared before WM_PAINT, so that an InvalidateRect made by the handler stays pending for the
    // next update.
    record->invalid = false;
    SendMessageA(window, WM_PAINT, 0, 0);
  }
  return 1;
}

int32_t IsInvalid(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record && record->invalid;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) return SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
  WindowRecord* record = FindWindowRecord(window);
  if (record && message == WM_SETFONT) record->font = reinterpret_cast<void*>(wParam);
  if (record && message == WM_GETFONT) return reinterpret_cast<LRESULT>(record->font);
  // Other messages get 0, which for WM_CREATE lets the creation go on.
  return 0;
}

int32_t PtInRect(const RECT* rect, POINT point) {
  // Right and bottom edges are outside: for left 0 and right 100, x = 99 is in and 100 is not.
  // Rectangles that touch therefore share no point.
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
         point.y < rect->bottom;
}

HWND WindowFromPoint(POINT point) { return FindDeepest(Tree().topLevel, point, POINT{0, 0}); }

// Takes the front window anew each time, since DestroyWindow changes the list and handlers may
// destroy or add windows. Registered classes and the atom counter stay.
void ResetWindows() {
  WindowTree& tree = Tree();
  while (!tree.topLevel.empty()) DestroyWindow(tree.topLevel.front());
}

}  // namespace wm
