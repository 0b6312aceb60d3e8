// The application's bookkeeping of the components disabled for a modal
// window.
#include "window/zwapplication.h"
#include "window/zwcomponentlist.h"
#include "window/zwguicomponent.h"
#include "window/zwwinroutines.h"
#include "winmodel/winwindow.h"

namespace {

// The top-level component at the index as a GuiComponent; NULL for others.
GuiComponent* TopLevelAt(ComponentList* list, int16_t index) {
  Component* component = ComponentList::Item(list, index);
  if (!component || !component->IsA(GuiComponent::ClassDescriptor())) return nullptr;
  return static_cast<GuiComponent*>(component);
}

wm::HWND TopmostAncestor(wm::HWND window) {
  if (!window) return nullptr;
  while (wm::HWND parent = wm::GetParent(window)) window = parent;
  return window;
}

}  // namespace

void ZwApplication::DisableForModal(wm::HWND owner, int16_t ignoreOwner, Component* spared) {
  ReenableAfterModal();
  // ReenableAfterModal can return early with the list still filled, so it is emptied here in any
  // case.
  disabled_.RemoveAll();
  if (ignoreOwner) owner = nullptr;
  wm::HWND top = TopmostAncestor(owner);
  ComponentList* list = TopLevelComponents();
  for (int16_t i = 0; i < ComponentList::Count(list); ++i) {
    GuiComponent* component = TopLevelAt(list, i);
    // Components that are already disabled stay out of the list; otherwise the end of the modal
    // window would enable them.
    if (!component || component == spared || !component->GetEnabled()) continue;
    wm::HWND window = component->GetWindowHandle();
    // Without an owner every candidate is disabled; with one, only windows below its topmost
    // ancestor, and not the owner itself.
    if (!top || (window != owner && IsDescendantWindow(top, window))) {
      component->SetEnabled(0);
      disabled_.Append(component);
    }
  }
}

void ZwApplication::DisableAllForModal(Component* spared) {
  ReenableAfterModal();
  disabled_.RemoveAll();
  // Components of all applications go into this application's list, so the same object has to
  // re-enable them.
  for (ZwApplication* application = Global(); application;
       application = application->NextApplication()) {
    ComponentList* list = application->TopLevelComponents();
    for (int16_t i = 0; i < ComponentList::Count(list); ++i) {
      GuiComponent* component = TopLevelAt(list, i);
      if (!component || component == spared || !component->GetEnabled()) continue;
      component->SetEnabled(0);
      disabled_.Append(component);
    }
  }
}

void ZwApplication::ReenableAfterModal() {
  // The flag works once: it skips this call and leaves the list for the next one.
  if (skipNextReenable_) {
    skipNextReenable_ = 0;
    return;
  }
  if (disabled_.Count() == 0) return;
  for (ZwApplication* application = Global(); application;
       application = application->NextApplication()) {
    ComponentList* list = application->TopLevelComponents();
    for (int16_t i = 0; i < ComponentList::Count(list); ++i) {
      GuiComponent* component = TopLevelAt(list, i);
      // Live components are looked up in the list, rather than the listed pointers being followed.
      if (component && disabled_.Contains(component)) component->SetEnabled(-1);
    }
  }
  disabled_.RemoveAll();
}
