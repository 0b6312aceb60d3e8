/*
 * Sets up and tears down a visual component and keeps the process-wide lookups that lead to it.
 * The constructor enters the component in the live map, turns owner-scale coordinates into pixels
 * and joins the top owner's tab list; the destructor undoes this, clearing the watches first and
 * leaving the live map last. A second map leads from native window wrappers to components, and
 * window handle lookups climb parent windows through it.
 */
#include "window/zwguicomponent.h"

#include "foundation/zuclass.h"
#include "foundation/zumap.h"
#include "window/zwchecks.h"
#include "window/zwcolor.h"
#include "window/zwcontainer.h"
#include "window/zwcontrols.h"
#include "window/zwfont.h"
#include "window/zwnativewindow.h"
#include "window/zwpicture.h"
#include "window/zwscale.h"
#include "winmodel/winwindow.h"

namespace {

// The system colour of window backgrounds, every component's first BackColor.
constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005u);
// The default size, in twips of the owner's scale.
constexpr float kDefaultWidthTwips = 1142.0f;
constexpr float kDefaultHeightTwips = 492.0f;

// Native window wrapper -> component.
ZuIntMap& ComponentWindowMap() {
  static ZuIntMap map;
  return map;
}

// Every GuiComponent alive in the process, keyed by its address.
ZuIntMap& LiveComponents() {
  static ZuIntMap map;
  return map;
}

intptr_t Key(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

}  // namespace

GuiComponent::GuiComponent(const char* name, Component* owner, float left, float top,
                           float width, float height, int16_t visible)
    : Component(name, owner), visible_(visible), caption_(GetName()), layoutItem_(this) {
  LiveComponents().Set(Key(this), this);
  backColor_ = kWindowBackground;
  // Paired with ReleaseColorBrush in the destructor, which releases the brush of whatever colour
  // backColor_ holds by then.
  GetColorBrush(backColor_);

  const ZwScaleContainer* scale = owner ? owner->ScaleContainer() : nullptr;
  struct Coordinate {
    float value;
    float fallback;
    int32_t (*toPixels)(const ZwScaleContainer*, float);
    int16_t* pixels;
    int16_t* mark;
  };
  const Coordinate coordinates[] = {
      {left, 0.0f, ToPixelsX, &pixelLeft_, &leftIsDefault_},
      {top, 0.0f, ToPixelsY, &pixelTop_, &topIsDefault_},
      {width, kDefaultWidthTwips, WidthToPixels, &pixelWidth_, &widthIsDefault_},
      {height, kDefaultHeightTwips, HeightToPixels, &pixelHeight_, &heightIsDefault_},
  };
  for (const Coordinate& coordinate : coordinates) {
    // A default coordinate stores its fallback but leaves the mark at its initial -1.
    if (ZwIsDefaultCoordinate(coordinate.value)) {
      *coordinate.pixels = ClampPixel(coordinate.toPixels(scale, coordinate.fallback));
      continue;
    }
    const int16_t pixels = ClampPixel(coordinate.toPixels(scale, coordinate.value));
    // Pixel fields start at 0, so a given value that converts to 0 leaves the mark at -1, while
    // one that converts to 100 is stored and sets the mark to 0.
    if (pixels != *coordinate.pixels) {
      *coordinate.pixels = pixels;
      *coordinate.mark = 0;
    }
  }

  if (owner) {
    if (GuiComponent* top = TopOwnerComponent()) top->AddToTabList(this);
  }
}

// Each Watch(nullptr) unlinks the list's head and so moves watches_ on until it is NULL. This
// comes first so that holders of a watch already see NULL during the rest of the teardown.
GuiComponent::~GuiComponent() {
  while (watches_) watches_->Watch(nullptr);
  DetachDialogs();
  if (GetOwner()) {
    if (Container* owner = OwnerContainer()) {
      owner->RemoveChild(this);
      if (focusTarget_) owner->FocusTargetRemoved();
    }
    if (GuiComponent* top = TopOwnerComponent()) top->RemoveFromTabList(this);
  }
  TakeGdiFont(nullptr);
  if (font_) font_->Release();
  if (picture_) picture_->Release();
  if (IsValidColor(backColor_)) ReleaseColorBrush(backColor_);
  if (nativeWindow_) {
    // Unregistering comes before Destroy so that a wrapper lookup made while the window goes down
    // cannot reach this half-destroyed component. After DetachWindow the pointer is NULL and the
    // wrapper is not deleted here.
    UnregisterComponentWindow(nativeWindow_);
    nativeWindow_->Destroy();
    delete nativeWindow_;
    nativeWindow_ = nullptr;
  }
  delete controls_;
  LiveComponents().Remove(Key(this));
}

// The watches of a component form a doubly linked list through the watches themselves, so nothing
// is allocated. A watch without a previous_ is the head, and unlinking it must move watches_ on.
// New watches go in front: after A and then B the list is B, A.
void ComponentWatch::Watch(GuiComponent* component) {
  if (component_) {
    if (previous_) {
      previous_->next_ = next_;
    } else {
      component_->watches_ = next_;
    }
    if (next_) next_->previous_ = previous_;
    previous_ = next_ = nullptr;
  }
  component_ = component;
  if (!component) return;
  next_ = component->watches_;
  if (next_) next_->previous_ = this;
  component->watches_ = this;
}

ZuClassDescriptor* GuiComponent::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "GuiComponent", &Component::ClassDescriptor);
}

ZuClassDescriptor* GuiComponent::GetClassDescriptor() const { return ClassDescriptor(); }

// Clamping before the cast keeps large values from wrapping: 40000 becomes 32767, where a bare
// cast would give -25536.
int16_t GuiComponent::ClampPixel(int32_t pixels) {
  return static_cast<int16_t>(pixels < INT16_MIN ? INT16_MIN : pixels > INT16_MAX ? INT16_MAX
                                                                                 : pixels);
}

void GuiComponent::DetachOwner() { SetOwner(nullptr); }

void GuiComponent::DetachWindow() {
  UnregisterComponentWindow(nativeWindow_);
  nativeWindow_ = nullptr;
}

void GuiComponent::SetNativeWindow(ZwNativeWindow* window) {
  nativeWindow_ = window;
  RegisterComponentWindow(window, this);
}

Container* GuiComponent::OwnerContainer() const { return AsContainer(GetOwner()); }

GuiComponent* GuiComponent::TopOwnerComponent() {
  Component* top = GetTopOwner();
  if (!top || !top->IsA(GuiComponent::ClassDescriptor())) return nullptr;
  return static_cast<GuiComponent*>(top);
}

Container* AsContainer(Component* component) {
  if (!component || !component->IsA(Container::ClassDescriptor())) return nullptr;
  return static_cast<Container*>(component);
}

void RegisterComponentWindow(ZwNativeWindow* window, GuiComponent* component) {
  if (window) ComponentWindowMap().Set(Key(window), component);
}

void UnregisterComponentWindow(ZwNativeWindow* window) {
  if (window) ComponentWindowMap().Remove(Key(window));
}

GuiComponent* FindComponentOfWrapper(ZwNativeWindow* window) {
  void* component = nullptr;
  if (window) ComponentWindowMap().Lookup(Key(window), &component);
  return static_cast<GuiComponent*>(component);
}

// IsWindow turns away NULL and stale handles. The style is tested before climbing because
// GetParent answers the owner, not a parent, for a popup window, and the search must not cross
// into the owner's component.
GuiComponent* FindComponentByHwnd(wm::HWND window) {
  if (!wm::IsWindow(window)) return nullptr;
  for (;;) {
    if (GuiComponent* component = FindComponentOfWrapper(FindNativeWindow(window)))
      return component;
    if (!(wm::GetWindowLongPtrA(window, wm::GWL_STYLE) & wm::WS_CHILD)) return nullptr;
    window = wm::GetParent(window);
    if (!window) return nullptr;
  }
}

bool IsLiveComponent(const void* address) {
  // The address is only compared, never dereferenced, so a pointer to a destroyed component may be
  // asked about.
  return address && LiveComponents().Contains(Key(address));
}

int32_t ComponentWindowCount() {
  int32_t count = 0;
  // Key 0 ends the walk; it cannot be an entry, since RegisterComponentWindow ignores a NULL
  // wrapper.
  for (intptr_t key = ComponentWindowMap().FirstKey(); key; key = ComponentWindowMap().NextKey(key))
    ++count;
  return count;
}
