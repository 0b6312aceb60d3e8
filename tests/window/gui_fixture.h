#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/window_fixture.h"
#include "window/zwcontainer.h"
#include "window/zwguicomponent.h"
#include "window/zwnativewindow.h"
#include "winmodel/winmessage.h"
#include "winmodel/winwindow.h"

// The application of the component tests: its modal loop pumps the model's
// queue at most a bounded number of times and fails (-1) rather than wait.
class GuiTestApplication : public TestApplication {
public:
  int32_t RunModalLoop() override {
    for (int32_t turn = 0; turn < kTurns; ++turn) {
      if (ModalLoopEnded()) return 0;
      if (wm::PumpMessages(1) == 0) return -1;
    }
    return -1;
  }
  static constexpr int32_t kTurns = 100;
};

// What a test container hears from its children, in order.
using CallLog = std::vector<std::string>;

// A windowless component: it draws in its owner's window.
class TestWindowless : public GuiComponent {
public:
  TestWindowless(const char* name, Component* owner, float left, float top, float width,
                 float height)
      : GuiComponent(name, owner, left, top, width, height, -1) {}
  ~TestWindowless() override { RunDestroyListeners(); }
  int16_t IsWindowless() const override { return -1; }
};

// The window of a test component: focus, key and mouse messages go to the
// component's message operations.
class TestNativeWindow : public ZwNativeWindow {
public:
  wm::LRESULT OnMessageA(wm::HWND, wm::UINT message, wm::WPARAM wParam, wm::LPARAM) override {
    GuiComponent* component = FindComponentOfWrapper(this);
    if (!component) return 0;
    auto* other = FindNativeWindow(reinterpret_cast<wm::HWND>(wParam));
    if (message == wm::WM_SETFOCUS) component->OnSetFocus(other);
    if (message == wm::WM_KILLFOCUS) component->OnKillFocus(other);
    return 1;
  }
  wm::LRESULT OnMessageC(wm::HWND, wm::UINT message, wm::WPARAM wParam,
                         wm::LPARAM lParam) override {
    GuiComponent* component = FindComponentOfWrapper(this);
    if (!component || message == wm::WM_MOUSEMOVE) return 0;
    const int32_t x = static_cast<int16_t>(lParam & 0xFFFF);
    const int32_t y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    const bool up = message == wm::WM_LBUTTONUP;
    if (message == wm::WM_LBUTTONDOWN || up) {
      component->OnMouseButton(up ? -1 : 0, 1, static_cast<uint32_t>(wParam), x, y);
    }
    return 1;
  }
};

// A windowed control: with a parent window it makes a child window of the
// layer's class at its pixel bounds.
class TestControl : public GuiComponent {
public:
  TestControl(const char* name, Component* owner, float left = 0.0f, float top = 0.0f,
              float width = 300.0f, float height = 300.0f)
      : GuiComponent(name, owner, left, top, width, height, -1) {
    SetTabCandidate(-1);
    SetFocusTarget(-1);
  }
  ~TestControl() override { RunDestroyListeners(); }

  // Makes the window: a child of the parent window, or top-level for NULL.
  void MakeWindow(ZwNativeWindow* parent) {
    auto* window = new TestNativeWindow;
    const wm::DWORD style = wm::WS_VISIBLE | (parent ? wm::WS_CHILD : 0);
    window->Create(nullptr, GetCaption(), style, GetPixelLeft(), GetPixelTop(),
                   GetPixelLeft() + GetPixelWidth(), GetPixelTop() + GetPixelHeight(), parent, 0);
    SetNativeWindow(window);
  }
};

// A form: a container of the screen's twips that records what its children
// tell it, keeps their list for its controls collection and the focus groups,
// and belongs to the application it is given.
class TestForm : public Drawable {
public:
  explicit TestForm(ZwApplication* application, const char* name = "form")
      : Drawable(name, nullptr, 0.0f, 0.0f, 12000.0f, 9000.0f, -1), application_(application) {}
  ~TestForm() override { RunDestroyListeners(); }

  ZwApplication* GetApplication() override { return application_; }

  // The form's own window, top-level, at its pixel bounds.
  void MakeWindow() {
    auto* window = new TestNativeWindow;
    window->Create(nullptr, "form", wm::WS_VISIBLE, GetPixelLeft(), GetPixelTop(),
                   GetPixelLeft() + GetPixelWidth(), GetPixelTop() + GetPixelHeight(), nullptr,
                   0);
    SetNativeWindow(window);
  }

  void RemoveChild(GuiComponent* child) override {
    log.push_back("RemoveChild " + std::string(child->GetName()));
    RemoveWindowlessChild(child);
    if (focus == child) focus = nullptr;
  }
  void FocusTargetRemoved() override { log.push_back("FocusTargetRemoved"); }
  void ChildLayoutChanged(void* item, int16_t flag) override {
    log.push_back("ChildLayoutChanged " +
                  std::string(static_cast<GuiComponent*>(item)->GetName()) + " " +
                  std::to_string(flag));
  }
  void ChildGotFocus(int16_t flag) override {
    log.push_back("ChildGotFocus " + std::to_string(flag));
  }
  void ComponentUnavailable(GuiComponent* component) override {
    log.push_back("ComponentUnavailable " + std::string(component->GetName()));
  }
  GuiComponent* GetFocusComponent() override { return focus; }
  void SetFocusComponent(GuiComponent* component) override { focus = component; }
  int16_t HasDefaultButton() override { return hasDefault; }
  int16_t HasCancelButton() override { return hasCancel; }
  void PressDefaultButton() override { log.push_back("PressDefaultButton"); }
  void PressCancelButton() override { log.push_back("PressCancelButton"); }
  int16_t PassesGroupToOwner() override { return 0; }
  void CollectControls(ZuPtrArray* controls) override {
    for (int32_t i = 0; i < TabListCount(); ++i) controls->Append(TabListAt(i));
  }

  // Twips on the screen's density, no user scale.
  int32_t ScaleMode() const override { return 1; }
  float ScaleWidth() const override { return 0.0f; }
  float ScaleHeight() const override { return 0.0f; }
  float ScaleLeft() const override { return 0.0f; }
  float ScaleTop() const override { return 0.0f; }
  float PixelsPerMillimetreX() const override { return ScreenPixelsPerMillimetreX(); }
  float PixelsPerMillimetreY() const override { return ScreenPixelsPerMillimetreY(); }
  int32_t ScaleClientWidth() const override { return 0; }
  int32_t ScaleClientHeight() const override { return 0; }

  CallLog log;
  GuiComponent* focus = nullptr;
  int16_t hasDefault = 0;
  int16_t hasCancel = 0;

private:
  ZwApplication* application_;
};

// Twips of a pixel count on the default 96-dpi screen.
inline float Twips(int32_t pixels) { return static_cast<float>(pixels * 15); }

using GuiTest = WindowLayerTest;
