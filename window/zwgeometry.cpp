// Position, size, z-order and window handles of a GuiComponent.
#include <cmath>

#include "window/zwapplication.h"
#include "window/zwcontainer.h"
#include "window/zwguicomponent.h"
#include "window/zwnativewindow.h"
#include "window/zwscale.h"
#include "winmodel/winwindow.h"

namespace {

// Negative for Move3 and Move4: the sign bit set, -0.0 excepted.
bool IsNegative(float value) { return std::signbit(value) && value != 0.0f; }

}  // namespace

// Position and size are expressed in the owner's scale, not in the component's own; NULL without
// an owner.
const ZwScaleContainer* GuiComponent::OwnerScale() const {
  return GetOwner() ? GetOwner()->ScaleContainer() : nullptr;
}

const ZwScaleContainer* GuiComponent::ScaleOf(Component* component) {
  return component ? component->ScaleContainer() : nullptr;
}

// Pixel positions are relative to the owner, so the offsets of the windowless owners are added up
// to the first owner with a window of its own, or the first that is no GuiComponent. A component
// at 10, 5 in a windowless owner at 20, 30 is at 30, 35 in the window.
wm::POINT GuiComponent::PositionInWindow() const {
  wm::POINT at{pixelLeft_, pixelTop_};
  for (Component* owner = GetOwner(); owner && owner->IsA(GuiComponent::ClassDescriptor());
       owner = owner->GetOwner()) {
    auto* windowless = static_cast<GuiComponent*>(owner);
    if (!windowless->IsWindowless()) break;
    at.x += windowless->GetPixelLeft();
    at.y += windowless->GetPixelTop();
  }
  return at;
}

void GuiComponent::GetPixelSize(int16_t* width, int16_t* height) const {
  *width = pixelWidth_;
  *height = pixelHeight_;
}

// The setters and Move1 to Move4 all end here, so the limits, the default marks, the native window
// and the owner's layout are handled in one place. Sizes below 1 become 1, and all four values are
// clamped to 16 bits before they are stored.
int32_t GuiComponent::SetPixelBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const int16_t values[4] = {ClampPixel(left), ClampPixel(top), ClampPixel(width < 1 ? 1 : width),
                             ClampPixel(height < 1 ? 1 : height)};
  int16_t* pixels[4] = {&pixelLeft_, &pixelTop_, &pixelWidth_, &pixelHeight_};
  int16_t* marks[4] = {&leftIsDefault_, &topIsDefault_, &widthIsDefault_, &heightIsDefault_};
  for (int i = 0; i < 4; ++i) {
    // Only a value that really changes loses its default mark; setting the current left again
    // leaves leftIsDefault_ as it was.
    if (values[i] != *pixels[i]) {
      *pixels[i] = values[i];
      *marks[i] = 0;
    }
  }
  if (nativeWindow_) {
    // The window is placed by its position in the enclosing window, because windowless owners have
    // no window to be relative to.
    wm::POINT at = PositionInWindow();
    nativeWindow_->Move(at.x, at.y, pixelWidth_, pixelHeight_, 1);
    nativeWindow_->Invalidate(1);
  }
  if (GetVisible()) {
    Container* owner = OwnerContainer();
    // While the owner holds its layout it is not told of the change; a hidden component does not
    // report one at all.
    if (owner && !owner->GetLayoutHold()) owner->ChildLayoutChanged(layoutItem_, -1);
  }
  return 0;
}

// The getters convert back from the stored whole pixels, so a value can read back slightly
// different from the one that was set.
float GuiComponent::GetLeft() { return ToScaleX(OwnerScale(), pixelLeft_); }
float GuiComponent::GetTop() { return ToScaleY(OwnerScale(), pixelTop_); }
float GuiComponent::GetWidth() { return WidthToScale(OwnerScale(), pixelWidth_); }
float GuiComponent::GetHeight() { return HeightToScale(OwnerScale(), pixelHeight_); }

// Each single setter converts its own value and passes the other three as the stored pixels, so
// those are not rounded again through the scale.
int32_t GuiComponent::SetLeft(float value) {
  return SetPixelBounds(ToPixelsX(OwnerScale(), value), pixelTop_, pixelWidth_, pixelHeight_);
}

int32_t GuiComponent::SetTop(float value) {
  return SetPixelBounds(pixelLeft_, ToPixelsY(OwnerScale(), value), pixelWidth_, pixelHeight_);
}

int32_t GuiComponent::SetWidth(float value) {
  return SetPixelBounds(pixelLeft_, pixelTop_, WidthToPixels(OwnerScale(), value), pixelHeight_);
}

int32_t GuiComponent::SetHeight(float value) {
  return SetPixelBounds(pixelLeft_, pixelTop_, pixelWidth_, HeightToPixels(OwnerScale(), value));
}

float GuiComponent::GetLeftChecked() { return GetLeft(); }
float GuiComponent::GetTopChecked() { return GetTop(); }
float GuiComponent::GetHeightChecked() { return GetHeight(); }
float GuiComponent::GetWidthChecked() { return GetWidth(); }

int32_t GuiComponent::SetChecked(float value, int16_t isSize, int16_t vertical,
                                 int32_t (GuiComponent::*setter)(float)) {
  // The value goes in by address, and the setter below gets whatever the check leaves in it. A
  // non-zero result is the error code: it is reported when there is an application, returned in
  // any case, and the component stays as it was.
  if (const int32_t result = IsValidCoordinate(this, &value, isSize, vertical)) {
    if (ZwApplication* application = GetApplication()) application->ReportError(result);
    return result;
  }
  return (this->*setter)(value);
}

// The two flags tell the check what the value is: isSize is 0 for a position and 1 for an extent,
// vertical is 0 for left and width and 1 for top and height.
int32_t GuiComponent::SetLeftChecked(float value) {
  return SetChecked(value, 0, 0, &GuiComponent::SetLeft);
}

int32_t GuiComponent::SetTopChecked(float value) {
  return SetChecked(value, 0, 1, &GuiComponent::SetTop);
}

int32_t GuiComponent::SetHeightChecked(float value) {
  return SetChecked(value, 1, 1, &GuiComponent::SetHeight);
}

int32_t GuiComponent::SetWidthChecked(float value) {
  return SetChecked(value, 1, 0, &GuiComponent::SetWidth);
}

int32_t GuiComponent::Move1(float left) {
  return SetPixelBounds(ToPixelsX(OwnerScale(), left), pixelTop_, pixelWidth_, pixelHeight_);
}

int32_t GuiComponent::Move2(float left, float top) {
  return SetPixelBounds(ToPixelsX(OwnerScale(), left), ToPixelsY(OwnerScale(), top), pixelWidth_,
                        pixelHeight_);
}

int32_t GuiComponent::Move3(float left, float top, float width) {
  // Refused before anything is stored, so a failing call does not move the component either. A
  // width of 0 passes, and SetPixelBounds keeps the result at 1 pixel or more.
  if (IsNegative(width)) return -1;
  return SetPixelBounds(ToPixelsX(OwnerScale(), left), ToPixelsY(OwnerScale(), top),
                        WidthToPixels(OwnerScale(), width), pixelHeight_);
}

int32_t GuiComponent::Move4(float left, float top, float width, float height) {
  if (IsNegative(width) || IsNegative(height)) return -1;
  return SetPixelBounds(ToPixelsX(OwnerScale(), left), ToPixelsY(OwnerScale(), top),
                        WidthToPixels(OwnerScale(), width), HeightToPixels(OwnerScale(), height));
}

void GuiComponent::ZOrder(int16_t position) {
  Component* owner = GetOwner();
  // A windowless component has no window to restack, so its place in the owner's child list is its
  // z-order. The list runs from back to front: with A, B, C, calling ZOrder(0) on B gives A, C, B,
  // and a non-zero position gives B, A, C.
  if (IsWindowless() && owner) {
    if (!owner->IsA(GuiComponent::ClassDescriptor())) return;
    ZuPtrArray& siblings = static_cast<GuiComponent*>(owner)->windowlessChildren_;
    // A component the owner does not list is left out, not added.
    if (!siblings.Remove(this)) return;
    if (position) {
      siblings.InsertAt(0, this);
    } else {
      siblings.Append(this);
    }
    return;
  }
  if (nativeWindow_) {
    // The position and size arguments are ignored because of SWP_NOMOVE and SWP_NOSIZE;
    // SWP_SHOWWINDOW also makes a hidden window visible.
    wm::SetWindowPos(nativeWindow_->Handle(), position ? wm::HWND_BOTTOM : wm::HWND_TOP, 0, 0, 0,
                     0, wm::SWP_NOSIZE | wm::SWP_NOMOVE | wm::SWP_SHOWWINDOW);
  }
}

// Fills four integers supplied by the caller: left, top, right and bottom, the last two just
// outside the component. A size of 0 counts as 1, so the rectangle is not empty: left 10 with
// width 0 gives 10 to 11.
void GuiComponent::GetBoundsInWindow(int32_t* rect) {
  const int32_t width = pixelWidth_ ? pixelWidth_ : 1;
  const int32_t height = pixelHeight_ ? pixelHeight_ : 1;
  const wm::POINT at = PositionInWindow();
  rect[0] = at.x;
  rect[1] = at.y;
  rect[2] = at.x + width;
  rect[3] = at.y + height;
}

int16_t GuiComponent::ClientWidthOf(wm::HWND window) {
  wm::RECT rect{};
  // 0 stands for a NULL window as well as for a failed query.
  if (!window || !wm::GetClientRect(window, &rect)) return 0;
  return static_cast<int16_t>(rect.right - rect.left);
}

int16_t GuiComponent::ClientHeightOf(wm::HWND window) {
  wm::RECT rect{};
  if (!window || !wm::GetClientRect(window, &rect)) return 0;
  return static_cast<int16_t>(rect.bottom - rect.top);
}

wm::HWND GuiComponent::GetScaleWindow() { return nullptr; }

wm::HWND GuiComponent::GetScaleHwnd() { return GetWindowHandle(); }

wm::HWND GuiComponent::GetHwnd() const { return nativeWindow_ ? nativeWindow_->Handle() : nullptr; }

// The window the component appears in: its own, or that of the nearest GuiComponent owner that has
// one, found by recursion. An owner of another kind ends the search with NULL. GetHwnd, by
// contrast, looks only at the component's own window.
wm::HWND GuiComponent::GetWindowHandle() {
  if (!IsWindowless() && nativeWindow_) return nativeWindow_->Handle();
  Component* owner = GetOwner();
  if (!owner || !owner->IsA(GuiComponent::ClassDescriptor())) return nullptr;
  return static_cast<GuiComponent*>(owner)->GetWindowHandle();
}

// Index 0 is the rearmost child, following the order ZOrder keeps; an index outside the list gives
// NULL.
GuiComponent* GuiComponent::ChildAt(int32_t index) const {
  if (index < 0 || index >= windowlessChildren_.Count()) return nullptr;
  return static_cast<GuiComponent*>(windowlessChildren_.GetAt(index));
}

// Starts at the owner, so the component's own window is not considered. Unlike GetWindowHandle, it
// steps over owners that are no GuiComponent and continues above them.
ZwNativeWindow* GuiComponent::FindWindowedAncestor() {
  for (Component* owner = GetOwner(); owner; owner = owner->GetOwner()) {
    if (!owner->IsA(GuiComponent::ClassDescriptor())) continue;
    if (ZwNativeWindow* window = static_cast<GuiComponent*>(owner)->GetNativeWindow())
      return window;
  }
  return nullptr;
}
