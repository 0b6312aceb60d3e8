#pragma once
#include <cstdint>
#include <vector>

#include "foundation/zustring.h"

class Component;
class ZwApplication;

// The screen object of an application: the active control and form, the
// screen's mouse pointer, and its own copy of the installed face names.
class ZwScreen {
public:
  // Measures the screen's metrics and copies the installed faces.
  explicit ZwScreen(ZwApplication* application);
  ZwScreen(const ZwScreen&) = delete;
  ZwScreen& operator=(const ZwScreen&) = delete;
  virtual ~ZwScreen() = default;

  ZwApplication* GetApplication() const { return application_; }
  Component* GetActiveControl() const { return activeControl_; }
  int32_t SetActiveControl(Component* component) {
    activeControl_ = component;
    return 0;
  }
  Component* GetActiveForm() const { return activeForm_; }
  int32_t GetMousePointer() const { return mousePointer_; }
  int16_t FaceCount() const { return static_cast<int16_t>(faces_.size()); }
  // NULL outside 0 to FaceCount() - 1.
  const char* FaceName(int32_t index) const;

private:
  ZwApplication* application_;
  Component* activeControl_ = nullptr;
  Component* activeForm_ = nullptr;
  int32_t mousePointer_ = 0;
  std::vector<ZuString> faces_;
};
