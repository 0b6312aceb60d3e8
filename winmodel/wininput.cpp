/*
 * Keeps focus, capture, cursor, pointer position and keys in one process-wide state, and turns
 * queued input steps into changes of that state and posted messages. Playing a step updates the
 * state first and posts afterwards, so the message describes the state after the step. Focus and
 * capture changes made by call instead reach the windows as direct sends, also after the state has
 * changed.
 */
#include "winmodel/wininput.h"

#include <array>
#include <deque>

#include "winmodel/winhandle.h"
#include "winmodel/winmessage.h"
#include "winmodel/winwindow.h"
#include "winmodel/winwindow_internal.h"

namespace wm {
namespace {

struct InputStep {
  enum class Kind { Move, Button, Key } kind;
  int32_t x = 0, y = 0;  // Move
  int32_t key = 0;       // Button, Key
  bool down = false;
};

struct CursorShapeRecord {
  uint16_t shape;
};

constexpr uint16_t kShapes[] = {IDC_ARROW,  IDC_IBEAM,  IDC_WAIT,   IDC_CROSS,   IDC_UPARROW,
                                IDC_SIZEALL, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS,
                                IDC_NO,     IDC_HAND,   IDC_APPSTARTING, IDC_HELP};

struct InputState {
  HWND focus = nullptr;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  POINT position{};
  std::array<uint8_t, 256> keys{};  // bit 7 down, bit 0 toggled
  std::deque<InputStep> script;
  // One cursor per shape, made on first load and kept.
  std::array<HCURSOR, std::size(kShapes)> shapes{};
  // The cursor handles point into this array, which works because the state is allocated once and
  // never moved or destroyed.
  std::array<CursorShapeRecord, std::size(kShapes)> shapeRecords{};
};

InputState& State() {
  static auto* state = new InputState;
  return *state;
}

void SetKey(int32_t key, bool down) {
  // The key number is cut to 8 bits, which keeps the index inside the 256 entries.
  uint8_t& state = State().keys[static_cast<uint8_t>(key)];
  // The toggle flips only when the key goes from up to down, so a repeated press leaves it alone.
  // From 0x00, a press gives 0x81, a repeat 0x81, the release 0x01 and the next press 0x80.
  if (down && !(state & 0x80)) state ^= 1;
  state = static_cast<uint8_t>(down ? (state | 0x80) : (state & ~0x80));
}

LPARAM PackPoint(int32_t x, int32_t y) {
  // Each coordinate keeps its low 16 bits, so x = -1, y = 2 packs to 0x2FFFF. A reader must
  // sign-extend the halves, since a captured pointer can lie left of or above its window.
  return static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
}

// The mouse buttons held, as the mouse messages' wParam gives them.
WPARAM ButtonFlags() {
  const auto& keys = State().keys;
  return (keys[VK_LBUTTON] & 0x80 ? 0x01 : 0) | (keys[VK_RBUTTON] & 0x80 ? 0x02 : 0) |
         (keys[VK_MBUTTON] & 0x80 ? 0x10 : 0);
}

// Posts a mouse message to the capture window, else the window under the
// pointer, in that window's client coordinates.
void PostMouse(UINT message) {
  InputState& state = State();
  HWND target = state.capture ? state.capture : WindowFromPoint(state.position);
  if (!target) return;
  RECT rect;
  GetWindowRect(target, &rect);
  PostMessageA(target, message, ButtonFlags(),
               PackPoint(state.position.x - rect.left, state.position.y - rect.top));
}

UINT ButtonMessage(int32_t button, bool down) {
  switch (button) {
    case VK_RBUTTON: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case VK_MBUTTON: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    // A button number other than the right or middle one gives the left button's messages.
    default: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  }
}

}  // namespace

HWND SetFocus(HWND window) {
  InputState& state = State();
  // NULL passes this test: it takes the focus away from every window.
  if (window && !IsWindow(window)) return nullptr;
  HWND previous = state.focus;
  if (previous == window) return previous;
  // The focus changes before the messages go out, so a procedure that asks GetFocus while handling
  // WM_KILLFOCUS already gets the new value. Each message names the other window in wParam.
  state.focus = window;
  if (previous) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() { return State().focus; }

HWND SetCapture(HWND window) {
  InputState& state = State();
  if (!IsWindow(window)) return nullptr;
  HWND previous = state.capture;
  state.capture = window;
  // The window that loses the capture learns from lParam which one took it; capturing again for
  // the same window sends nothing.
  if (previous && previous != window)
    SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return previous;
}

int32_t ReleaseCapture() {
  InputState& state = State();
  HWND previous = state.capture;
  // Cleared before the send, so the handler of WM_CAPTURECHANGED finds no capture.
  state.capture = nullptr;
  if (previous) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

HWND GetCapture() { return State().capture; }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // The name is compared as a number and never read as text.
  const uintptr_t number = reinterpret_cast<uintptr_t>(name);
  if (instance) return nullptr;
  InputState& state = State();
  for (size_t i = 0; i < std::size(kShapes); ++i) {
    if (kShapes[i] != number) continue;
    // The handle is made on the first load of a shape; later loads answer the same one, so cursors
    // can be compared by handle.
    if (!state.shapes[i]) {
      state.shapeRecords[i].shape = kShapes[i];
      state.shapes[i] = HandleOf<HCURSOR>(NewHandle(HandleKind::Cursor, &state.shapeRecords[i]));
    }
    return state.shapes[i];
  }
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = State().cursor;
  State().cursor = cursor;
  return previous;
}

HCURSOR GetCursor() { return State().cursor; }

uint16_t CursorShape(HCURSOR cursor) {
  auto* record =
      static_cast<CursorShapeRecord*>(FindHandle(HandleValue(cursor), HandleKind::Cursor));
  return record ? record->shape : 0;
}

// Moves the pointer without posting WM_MOUSEMOVE, unlike a scripted move.
int32_t SetCursorPos(int32_t x, int32_t y) {
  State().position = {x, y};
  return 1;
}

int32_t GetCursorPos(POINT* point) {
  if (!point) return 0;
  *point = State().position;
  return 1;
}

SHORT GetKeyState(int32_t key) {
  const uint8_t state = State().keys[static_cast<uint8_t>(key)];
  // Bit 15 is the sign bit of a SHORT, so a held key reads as negative: down and toggled is
  // 0x8001, or -32767.
  return static_cast<SHORT>((state & 0x80 ? 0x8000 : 0) | (state & 1));
}

SHORT GetAsyncKeyState(int32_t key) {
  // Gives the down bit alone; the toggle bit is left out here.
  return static_cast<SHORT>(State().keys[static_cast<uint8_t>(key)] & 0x80 ? 0x8000 : 0);
}

void ScriptMove(int32_t x, int32_t y) {
  State().script.push_back({InputStep::Kind::Move, x, y, 0, false});
}

void ScriptButton(int32_t button, bool down) {
  State().script.push_back({InputStep::Kind::Button, 0, 0, button, down});
}

void ScriptKey(int32_t key, bool down) {
  State().script.push_back({InputStep::Kind::Key, 0, 0, key, down});
}

void ScriptEscape() {
  ScriptKey(VK_ESCAPE, true);
  ScriptKey(VK_ESCAPE, false);
}

bool PlayInputStep() {
  InputState& state = State();
  if (state.script.empty()) return false;
  // Copied, because the pop destroys the queue's own element.
  const InputStep step = state.script.front();
  state.script.pop_front();
  switch (step.kind) {
    case InputStep::Kind::Move:
      state.position = {step.x, step.y};
      PostMouse(WM_MOUSEMOVE);
      break;
    case InputStep::Kind::Button:
      // The key state is set before the message is built, so a button's down message counts that
      // button in wParam and its up message does not.
      SetKey(step.key, step.down);
      PostMouse(ButtonMessage(step.key, step.down));
      break;
    case InputStep::Kind::Key:
      SetKey(step.key, step.down);
      // Without a focus window the key state still changes, but no message is posted.
      if (state.focus) {
        PostMessageA(state.focus, step.down ? WM_KEYDOWN : WM_KEYUP,
                     static_cast<WPARAM>(step.key), 1);
      }
      break;
  }
  return true;
}

int32_t PendingInputSteps() { return static_cast<int32_t>(State().script.size()); }

// Clears the references silently: the window gets neither WM_KILLFOCUS nor WM_CAPTURECHANGED.
void ForgetWindowInput(HWND window) {
  InputState& state = State();
  if (state.focus == window) state.focus = nullptr;
  if (state.capture == window) state.capture = nullptr;
}

// The shape cursors are kept, so handles loaded before a reset stay valid and later loads answer
// the same ones.
void ResetInput() {
  InputState& state = State();
  state.focus = nullptr;
  state.capture = nullptr;
  state.cursor = nullptr;
  state.position = {};
  state.keys = {};
  state.script.clear();
}

}  // namespace wm
