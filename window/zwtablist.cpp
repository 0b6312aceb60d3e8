// The tab list, focus groups, controls collection and dialog list that a
// component at the top of an owner chain keeps.
#include "window/zwapplication.h"
#include "window/zwcontainer.h"
#include "window/zwcontrols.h"
#include "window/zwguicomponent.h"
#include "window/zwscreen.h"

namespace {

// The forced flag is tested outside the visible and enabled checks, so a forced focus target
// passes even while hidden or disabled.
bool IsFocusable(GuiComponent* component) {
  return (component->GetFocusTarget() && component->GetVisible() && component->GetEnabled()) ||
         component->GetForcedFocusTarget();
}

// The forced flag replaces only the focus checks; without GetTabCandidate the component is still
// skipped by tabbing.
bool IsTabStop(GuiComponent* component) {
  return component->GetTabCandidate() && IsFocusable(component);
}

// The first owner that does not pass group membership on to its own owner;
// the component itself when there is none.
Component* GroupOwner(GuiComponent* component) {
  // The walk starts at the owner, so the component's own setting is not asked. If C is owned by a
  // container P that passes its group on, and P by F that does not, the answer is F, and C shares
  // a group with F's direct children.
  for (Component* owner = component->GetOwner(); owner; owner = owner->GetOwner()) {
    Container* container = AsContainer(owner);
    if (!container || !container->PassesGroupToOwner()) return owner;
  }
  return component;
}

// The sort hands over the stored pointers themselves, not pointers to array slots as qsort would.
// A negative result puts a first.
int CompareTabIndex(const void* a, const void* b) {
  return static_cast<GuiComponent*>(const_cast<void*>(a))->GetTabIndex() -
         static_cast<GuiComponent*>(const_cast<void*>(b))->GetTabIndex();
}

// The next focusable member of the component's group, walking its group
// owner's controls in tab order by step (1 or -1); the component itself when
// none is; NULL when it is not among them.
GuiComponent* StepInGroup(GuiComponent* component, int32_t step) {
  Component* groupOwner = GroupOwner(component);
  // The cast below relies on this check, since an owner may be a plain Component.
  if (!groupOwner->IsA(GuiComponent::ClassDescriptor())) return nullptr;
  ZuPtrArray controls;
  static_cast<GuiComponent*>(groupOwner)->CollectControls(&controls);
  controls.Sort(CompareTabIndex);
  const int32_t count = controls.Count();
  const int32_t start = controls.IndexOf(component);
  if (start < 0) return nullptr;
  // Adding count keeps the dividend from going negative: from index 0 of 4 with step -1, (0 - 1 +
  // 4) % 4 is 3. The walk ends on its return to start, so the component itself is not tested.
  for (int32_t i = (start + step + count) % count; i != start; i = (i + step + count) % count) {
    auto* candidate = static_cast<GuiComponent*>(controls.GetAt(i));
    // The collected controls can belong to other groups, so each candidate's group owner is
    // compared as well.
    if (IsFocusable(candidate) && GroupOwner(candidate) == groupOwner) return candidate;
  }
  return component;
}

}  // namespace

void GuiComponent::AddToTabList(GuiComponent* component) {
  tabList_.Append(component);
  // Dropping the cached collection makes ControlsCollection rebuild it with the new component on
  // its next call. RemoveFromTabList edits the cache instead.
  delete controls_;
  controls_ = nullptr;
}

void GuiComponent::RemoveFromTabList(GuiComponent* component) {
  tabList_.Remove(component);
  if (controls_) controls_->Remove(component);
  // The container's focus component and the screen's active control are cleared too, so neither
  // keeps pointing at a component that has left.
  if (Container* container = AsContainer(this)) {
    if (container->GetFocusComponent() == component) container->SetFocusComponent(nullptr);
  }
  if (ZwApplication* application = GetApplication()) {
    ZwScreen* screen = application->GetScreen();
    if (screen && screen->GetActiveControl() == component) screen->SetActiveControl(nullptr);
  }
}

int32_t GuiComponent::TabListIndex(const GuiComponent* component) const {
  return tabList_.IndexOf(component);
}

GuiComponent* GuiComponent::TabListAt(int32_t index) const {
  if (index < 0 || index >= tabList_.Count()) return nullptr;
  return static_cast<GuiComponent*>(tabList_.GetAt(index));
}

// An unlisted component, an index out of range or an unchanged place does nothing. Moving A to
// index 2 in A B C D gives B C A D by shifting, or C B A D when tabListSwaps_ is set.
void GuiComponent::MoveInTabList(int16_t index, GuiComponent* component) {
  const int32_t old = tabList_.IndexOf(component);
  if (old < 0 || old == index || index < 0 || index >= tabList_.Count()) return;
  if (tabListSwaps_) {
    tabList_.SetAt(old, tabList_.GetAt(index));
  } else {
    const int32_t step = index > old ? 1 : -1;
    for (int32_t i = old; i != index; i += step) tabList_.SetAt(i, tabList_.GetAt(i + step));
  }
  tabList_.SetAt(index, component);
}

GuiComponent* GuiComponent::NextTabStop(GuiComponent* current, int16_t fallback) {
  const int32_t count = tabList_.Count();
  if (count == 0) return nullptr;
  if (!current && count == 1) return IsTabStop(TabListAt(0)) ? TabListAt(0) : nullptr;
  int32_t start = tabList_.IndexOf(current);
  // A current component that is not listed counts as the last entry, so the search begins at index
  // 0.
  if (start < 0) start = count - 1;
  // n runs up to count, so the current component is tried last and is the answer when it is the
  // sole tab stop.
  for (int32_t n = 1; n <= count; ++n) {
    GuiComponent* candidate = TabListAt((start + n) % count);
    if (IsTabStop(candidate)) return candidate;
  }
  if (!fallback) return nullptr;
  // The second round drops the tab candidate condition and takes the first component that can hold
  // the focus.
  for (int32_t n = 1; n <= count; ++n) {
    GuiComponent* candidate = TabListAt((start + n) % count);
    if (IsFocusable(candidate)) return candidate;
  }
  return nullptr;
}

GuiComponent* GuiComponent::PreviousTabStop(GuiComponent* current) {
  const int32_t count = tabList_.Count();
  if (count == 0) return nullptr;
  if (!current && count == 1) return IsTabStop(TabListAt(0)) ? TabListAt(0) : nullptr;
  int32_t start = tabList_.IndexOf(current);
  // An unlisted current component counts as index 0, so the backward search begins at the last
  // entry.
  if (start < 0) start = 0;
  for (int32_t n = 1; n < count; ++n) {
    GuiComponent* candidate = TabListAt((start - n + count) % count);
    if (IsTabStop(candidate)) return candidate;
  }
  return nullptr;
}

GuiComponent* GuiComponent::NextInGroup(GuiComponent* component) {
  return StepInGroup(component, 1);
}

GuiComponent* GuiComponent::PreviousInGroup(GuiComponent* component) {
  return StepInGroup(component, -1);
}

// The collection is built on the first call and kept until AddToTabList discards it.
int16_t GuiComponent::ControlsCollection() {
  if (!controls_) controls_ = new ZwControlsCollection(this);
  return controls_ ? controls_->Count() : 0;
}

int32_t GuiComponent::RegisterDialog(Component* dialog) {
  dialogs_.Append(dialog);
  return 0;
}

int32_t GuiComponent::UnregisterDialog(Component* dialog) {
  return dialogs_.Remove(dialog) ? 0 : -1;
}

void GuiComponent::DetachDialogs() {
  GuiComponent* holder = TopOwnerComponent();
  if (!holder) return;
  // Going backwards keeps the indexes still to be visited valid after RemoveAt.
  for (int32_t i = holder->dialogs_.Count() - 1; i >= 0; --i) {
    auto* dialog = static_cast<Component*>(holder->dialogs_.GetAt(i));
    // A holder detaches its whole list; a component below it detaches just the dialogs it owns
    // itself.
    if (holder != this && dialog->GetOwner() != this) continue;
    holder->dialogs_.RemoveAt(i);
    if (!dialog->IsA(GuiComponent::ClassDescriptor())) continue;
    auto* detached = static_cast<GuiComponent*>(dialog);
    // A dialog's construction entered it in the tab list too.
    if (holder != this) holder->RemoveFromTabList(detached);
    detached->DetachOwner();
  }
}

// The base adds nothing, so stepping through the group of an owner without an override finds no
// start and answers NULL.
void GuiComponent::CollectControls(ZuPtrArray* /*controls*/) {}
