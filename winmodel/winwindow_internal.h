#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "winmodel/wintypes.h"

namespace wm {

// One window of the model, shared by the files of the window model only.
struct WindowRecord {
  HWND handle = nullptr;
  WNDPROC procedure = nullptr;
  std::string className;
  std::string text;
  DWORD style = 0;
  intptr_t id = 0;
  LONG_PTR userData = 0;
  std::vector<LONG_PTR> words;  // the class's window words
  HWND parent = nullptr;
  std::vector<HWND> children;  // z-order, top first
  RECT rect{};                 // in the parent's client coordinates
  void* font = nullptr;        // set by WM_SETFONT, answered by WM_GETFONT
  bool invalid = false;
};

WindowRecord* FindWindowRecord(HWND window);
// The focus and capture forget a window that goes away; its posted
// messages are dropped.
void ForgetWindowInput(HWND window);
void DropQueuedMessages(HWND window);
// Empties the queue, and the input state and script.
void ResetQueue();
void ResetInput();
void ResetWindows();
void ResetScreenDevices();

}  // namespace wm
