#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "winmodel/winmessage.h"
#include "winmodel/winsystem.h"
#include "winmodel/winwindow.h"

// Every test starts and ends with the model as it starts.
class ModelTest : public testing::Test {
protected:
  void SetUp() override { wm::ResetModel(); }
  void TearDown() override { wm::ResetModel(); }
};

// A message a test window received.
struct Received {
  wm::HWND window;
  wm::UINT message;
  wm::WPARAM wParam;
  wm::LPARAM lParam;
  bool operator==(const Received&) const = default;
};

// The class "TestWindow": records every message and answers the window's
// GWLP_USERDATA word for WM_USER (and -1 for WM_CREATE when the create
// parameter asks to fail).
inline std::vector<Received>& ReceivedMessages() {
  static std::vector<Received> received;
  return received;
}

inline wm::LRESULT TestWindowProc(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                                  wm::LPARAM lParam) {
  ReceivedMessages().push_back({window, message, wParam, lParam});
  if (message == wm::WM_CREATE) {
    auto* create = reinterpret_cast<const wm::CREATESTRUCTA*>(lParam);
    return create->lpCreateParams ? -1 : 0;
  }
  if (message == wm::WM_USER) return wm::GetWindowLongPtrA(window, wm::GWLP_USERDATA);
  return wm::DefWindowProcA(window, message, wParam, lParam);
}

inline void RegisterTestWindowClass() {
  static const bool registered = [] {
    wm::WNDCLASSA windowClass{TestWindowProc, 16, "TestWindow"};
    return wm::RegisterClassA(&windowClass) != 0;
  }();
  ASSERT_TRUE(registered);
}

inline wm::HWND MakeWindow(wm::HWND parent, int32_t x, int32_t y, int32_t width, int32_t height,
                           wm::DWORD style = wm::WS_VISIBLE) {
  return wm::CreateWindowExA(0, "TestWindow", "", (parent ? wm::WS_CHILD : 0) | style, x, y,
                             width, height, parent, nullptr, nullptr, nullptr);
}

// The messages received with the given number.
inline std::vector<Received> MessagesNumbered(wm::UINT message) {
  std::vector<Received> found;
  for (const Received& r : ReceivedMessages())
    if (r.message == message) found.push_back(r);
  return found;
}

// A model test with the class "TestWindow" and an empty message record.
class TestWindowTest : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    RegisterTestWindowClass();
    ReceivedMessages().clear();
  }
};
