#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "window/zwapplication.h"
#include "window/zwcomponent.h"
#include "window/zwerror.h"
#include "window/zwscale.h"
#include "winmodel/winscreen.h"
#include "winmodel/winsystem.h"

// A test application: counts destroyed components through its destroy
// callback and keeps the errors its handler receives.
class TestApplication : public ZwApplication, public ZwErrorHandler {
public:
  TestApplication() {
    SetDestroyCallback(&TestApplication::CountDestroyed, reinterpret_cast<intptr_t>(this));
    SetErrorHandler(this);
  }
  ~TestApplication() override {
    for (ZwError* error : errors) delete error;
  }
  int32_t Test() override { return refuseReports ? 1 : 0; }
  void Report(ZwError* error) override { errors.push_back(error); }

  std::vector<Component*> destroyed;
  std::vector<ZwError*> errors;
  bool refuseReports = false;

private:
  static void CountDestroyed(Component* component, intptr_t context) {
    reinterpret_cast<TestApplication*>(context)->destroyed.push_back(component);
  }
};

// A component that belongs to an application without an owner (as a
// dialog does) and, like every concrete class, runs its destroy listeners
// first when it goes away.
class TestComponent : public Component {
public:
  TestComponent(const char* name, Component* owner, ZwApplication* application = nullptr)
      : Component(name, owner), application_(application) {}
  ~TestComponent() override { RunDestroyListeners(); }
  ZwApplication* GetApplication() override {
    return application_ ? application_ : Component::GetApplication();
  }

private:
  ZwApplication* application_;
};

// A scale container of a ScaleMode on a device of the given density, with
// a user scale of 1000 x 500 units from (-100, 50) over a client area of
// 400 x 300 pixels.
class TestContainer : public TestComponent, public ZwScaleContainer {
public:
  TestContainer(int32_t mode, int32_t dpi) : TestComponent("container", nullptr), mode_(mode) {
    pixelsPerMillimetre_ = static_cast<float>(dpi * 0.03937008);
  }
  const ZwScaleContainer* ScaleContainer() const override { return this; }

  int32_t ScaleMode() const override { return mode_; }
  float ScaleWidth() const override { return 1000.0f; }
  float ScaleHeight() const override { return 500.0f; }
  float ScaleLeft() const override { return -100.0f; }
  float ScaleTop() const override { return 50.0f; }
  float PixelsPerMillimetreX() const override { return pixelsPerMillimetre_; }
  float PixelsPerMillimetreY() const override { return pixelsPerMillimetre_; }
  int32_t ScaleClientWidth() const override { return 400; }
  int32_t ScaleClientHeight() const override { return 300; }

private:
  int32_t mode_;
  float pixelsPerMillimetre_;
};

// Every test starts with the default virtual screen, measured afresh.
class WindowLayerTest : public testing::Test {
protected:
  void SetUp() override { UseScreen(wm::ScreenConfig{}); }
  void TearDown() override {
    wm::ResetModel();
    ZwForgetScreenMetrics();
  }
  static void UseScreen(const wm::ScreenConfig& config) {
    wm::ResetModel();
    wm::SetScreen(config);
    ZwForgetScreenMetrics();
  }
};
