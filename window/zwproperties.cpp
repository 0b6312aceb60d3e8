// Appearance and bookkeeping properties of a GuiComponent.
#include <cstring>

#include "foundation/zuclass.h"

#include "window/zwapplication.h"
#include "window/zwchecks.h"
#include "window/zwcolor.h"
#include "window/zwcontainer.h"
#include "window/zwfont.h"
#include "window/zwgdifont.h"
#include "window/zwguicomponent.h"
#include "window/zwnativewindow.h"
#include "window/zwpicture.h"
#include "winmodel/winwindow.h"

namespace {

// The font properties of a component without a font.
constexpr char kDefaultQualifier[] = "*";
constexpr char kDefaultFace[] = "MS Sans Serif";
// The font getters and FontProperties share these defaults, so the first change to a component
// without a font starts from the values its getters report.
constexpr float kDefaultSize = 8.0f;

// The seven properties of a font, from the font or the defaults.
struct FontProperties {
  ZuString qualifier, name;
  float size;
  int16_t bold, italic, strikethru, underline;

  // Without a font the text is bold (-1) and the other three flags are 0, as in GetFontBold and
  // its neighbours.
  explicit FontProperties(const ZwFont* font)
      : qualifier(font ? font->GetQualifier() : kDefaultQualifier),
        name(font ? font->GetName() : kDefaultFace),
        size(font ? font->GetSize() : kDefaultSize),
        bold(font ? font->GetBold() : int16_t{-1}),
        italic(font ? font->GetItalic() : int16_t{0}),
        strikethru(font ? font->GetStrikethru() : int16_t{0}),
        underline(font ? font->GetUnderline() : int16_t{0}) {}

  // Takes no reference itself; SetFontObject does that, and answers -1 if it is given NULL.
  ZwFont* Find() const {
    return FindOrCreateFont(qualifier, name, size, bold, italic, strikethru, underline);
  }
};

// Changes one flag of the component's font.
int32_t SetFontFlag(GuiComponent* component, int16_t FontProperties::*flag,
                    int16_t (ZwFont::*getter)() const, int16_t value) {
  // Fonts are not changed in place: the current properties are collected, one is replaced and the
  // matching font is set. Setting italic to -1 on a font of size 10 thus asks for the same face
  // and size with italic -1. The flag and the getter must name the same property, or the test for
  // no change compares the wrong value.
  ZwFont* font = component->GetFontObject();
  if (font && (font->*getter)() == value) return 0;
  FontProperties properties(font);
  properties.*flag = value;
  return component->SetFontObject(properties.Find());
}

}  // namespace

int16_t GuiComponent::GetEnabled() {
  // Once there is a window its own state is the answer, which can differ from the stored flag.
  if (nativeWindow_) return nativeWindow_->IsEnabled() ? -1 : 0;
  return enabled_;
}

int32_t GuiComponent::SetEnabled(int16_t flag) {
  if (flag == enabled_) return 0;
  enabled_ = flag;
  Component* owner = GetOwner();
  if (owner && owner->IsA(GuiComponent::ClassDescriptor())) {
    auto* windowless = static_cast<GuiComponent*>(owner);
    // Under a disabled windowless owner the new flag is stored but the window is left as it was.
    if (windowless->IsWindowless() && !windowless->GetEnabled()) return 0;
  }
  if (nativeWindow_) {
    nativeWindow_->Enable(flag);
    if (owner) nativeWindow_->Invalidate(1);
    if (!flag) {
      if (Container* top = AsContainer(TopOwnerComponent())) top->ComponentUnavailable(this);
    }
  }
  return 0;
}

int16_t GuiComponent::GetVisible() {
  if (IsWindowless()) {
    // A windowless component is visible only if its owner is too, and the question climbs through
    // windowless owners. With its own flag at -1 and its owner hidden, the answer is 0.
    if (!visible_) return 0;
    Component* owner = GetOwner();
    if (owner && owner->IsA(GuiComponent::ClassDescriptor()))
      return static_cast<GuiComponent*>(owner)->GetVisible();
    return visible_;
  }
  if (nativeWindow_) return nativeWindow_->IsVisible() ? -1 : 0;
  return visible_;
}

int32_t GuiComponent::SetVisible(int16_t flag) {
  if (flag == visible_) return 0;
  visible_ = flag;
  // SW_SHOWNA shows the window without activating it, so the active window stays as it is.
  if (nativeWindow_) nativeWindow_->Show(flag ? wm::SW_SHOWNA : wm::SW_HIDE);
  // Asks for the resulting visibility, not the flag: a windowless component shown inside a hidden
  // owner still counts as unavailable.
  if (GetVisible()) {
    OnShown();
  } else if (Container* top = AsContainer(TopOwnerComponent())) {
    top->ComponentUnavailable(this);
  }
  Container* owner = OwnerContainer();
  // Showing and hiding both affect the layout, so the container is told in either case unless its
  // layout is on hold.
  if (owner && !owner->GetLayoutHold()) owner->ChildLayoutChanged(layoutItem_, 0);
  return 0;
}

void GuiComponent::Show() { SetVisible(-1); }
void GuiComponent::Hide() { SetVisible(0); }

void GuiComponent::Refresh() {
  if (!nativeWindow_) return;
  nativeWindow_->Invalidate(1);
  // Invalidate only marks the area; UpdateWindow has it painted now instead of when the message
  // queue runs empty.
  wm::UpdateWindow(nativeWindow_->Handle());
}

const char* GuiComponent::GetCaption() const { return caption_.Text(); }

int32_t GuiComponent::SetCaption(const char* text) {
  // NULL counts as an empty caption, and an unchanged text returns before the window is touched.
  if (caption_.EqualsCStr(text ? text : "")) return 0;
  caption_.AssignCStr(text ? text : "");
  if (nativeWindow_) nativeWindow_->SetText(caption_.Text());
  return 0;
}

int32_t GuiComponent::SetBackColor(int32_t color) {
  if (!IsValidColor(color)) return Refuse();
  if (color == backColor_) return 0;
  // The brush calls are paired by color: the old color is released and the new one requested. The
  // return for an equal color above keeps the pair in balance. A stored value that is no valid
  // color has no brush to release.
  if (IsValidColor(backColor_)) ReleaseColorBrush(backColor_);
  backColor_ = color;
  GetColorBrush(color);
  if (nativeWindow_) nativeWindow_->Invalidate(1);
  return 0;
}

int32_t GuiComponent::SetForeColor(int32_t color) {
  if (!IsValidColor(color)) return Refuse();
  if (color != foreColor_) {
    foreColor_ = color;
    // Passes 0 for no erasing, since the background stays the same; SetBackColor passes 1.
    if (nativeWindow_) nativeWindow_->Invalidate(0);
  }
  return 0;
}

int32_t GuiComponent::SetFixedCode(int32_t /*code*/) { return -1; }

int16_t GuiComponent::GetFontBold() const { return font_ ? font_->GetBold() : -1; }
int16_t GuiComponent::GetFontItalic() const { return font_ ? font_->GetItalic() : 0; }
int16_t GuiComponent::GetFontStrikethru() const { return font_ ? font_->GetStrikethru() : 0; }
int16_t GuiComponent::GetFontUnderline() const { return font_ ? font_->GetUnderline() : 0; }
const char* GuiComponent::GetFontQualifier() const {
  return font_ ? font_->GetQualifier() : kDefaultQualifier;
}
const char* GuiComponent::GetFontName() const { return font_ ? font_->GetName() : kDefaultFace; }
float GuiComponent::GetFontSize() const { return font_ ? font_->GetSize() : kDefaultSize; }

int32_t GuiComponent::SetFontBold(int16_t flag) {
  return SetFontFlag(this, &FontProperties::bold, &ZwFont::GetBold, flag);
}

int32_t GuiComponent::SetFontItalic(int16_t flag) {
  return SetFontFlag(this, &FontProperties::italic, &ZwFont::GetItalic, flag);
}

int32_t GuiComponent::SetFontStrikethru(int16_t flag) {
  return SetFontFlag(this, &FontProperties::strikethru, &ZwFont::GetStrikethru, flag);
}

int32_t GuiComponent::SetFontUnderline(int16_t flag) {
  return SetFontFlag(this, &FontProperties::underline, &ZwFont::GetUnderline, flag);
}

int32_t GuiComponent::SetFontSize(float size) {
  if (!IsFontSize(size)) return Refuse();
  if (font_ && font_->GetSize() == size) return 0;
  FontProperties properties(font_);
  properties.size = size;
  return SetFontObject(properties.Find());
}

int32_t GuiComponent::SetFontName(const char* name) {
  if (!IsNonNull(name)) return Refuse();
  if (font_ && std::strcmp(font_->GetName(), name) == 0) return 0;
  ZwFont* previous = font_;
  // SetFontObject may release the old font, so this extra reference keeps it alive until it is
  // known whether it must be put back.
  if (previous) previous->AddRef();
  FontProperties properties(font_);
  properties.name = name;
  int32_t result = 0;
  if (SetFontObject(properties.Find()) != 0) {
    result = Refuse();
    // Restores the old font and its GDI font; a component that had no font has nothing to restore.
    if (previous) SetFontObject(previous);
  }
  if (previous) previous->Release();
  return result;
}

int32_t GuiComponent::SetFontQualifier(const char* /*qualifier*/) { return 0; }

int32_t GuiComponent::SetFont(const char* qualifier, const char* name, float size, int16_t bold,
                              int16_t italic, int16_t strikethru, int16_t underline) {
  // A NULL qualifier or name skips the comparison, because strcmp cannot take NULL, and goes on to
  // FindOrCreateFont as it is. All seven properties must match for the early return.
  if (font_ && qualifier && name && std::strcmp(font_->GetQualifier(), qualifier) == 0 &&
      std::strcmp(font_->GetName(), name) == 0 && font_->GetSize() == size &&
      font_->GetBold() == bold && font_->GetItalic() == italic &&
      font_->GetStrikethru() == strikethru && font_->GetUnderline() == underline) {
    return 0;
  }
  return SetFontObject(
      FindOrCreateFont(qualifier, name, size, bold, italic, strikethru, underline));
}

int32_t GuiComponent::SetFontObject(ZwFont* font) {
  if (!font) return -1;
  // The new font is held before the old one is released, so setting the font already in use cannot
  // drop its last reference. A NULL font has returned before anything changed.
  font->AddRef();
  GdiFontRecord* record = font->GetGdiFont();
  TakeGdiFont(record ? record->GetHandle() : nullptr);  // before the old font may go
  if (font_) font_->Release();
  font_ = font;
  return ApplyFont();
}

void GuiComponent::TakeGdiFont(GdiFont* font) {
  // Holding first matters when both are the same font: its count goes from 1 to 2 and back to 1,
  // where the other order would pass through 0.
  if (font) font->Hold();
  if (gdiFont_) gdiFont_->Unhold();
  gdiFont_ = font;
}

int32_t GuiComponent::SetFontObjectAlias(ZwFont* font) { return SetFontObject(font); }

int32_t GuiComponent::ApplyFont() {
  // Without a window there is nothing to set yet and that is no failure; a window without a font
  // answers -1.
  if (!nativeWindow_) return 0;
  if (!font_) return -1;
  if (GdiFontRecord* record = font_->GetGdiFont()) {
    // The handle is fetched again and held by the component, so the font the window is given stays
    // held while the window uses it.
    TakeGdiFont(record->GetHandle());
    nativeWindow_->SetFont(gdiFont_, 1);
  }
  return 0;
}

void GuiComponent::SetReservedA(intptr_t /*value*/) {}

int32_t GuiComponent::SetPicture(ZwPicture* picture) {
  if (picture == picture_) return 0;
  // The registration test must come first: it does not follow the pointer, while ClipboardFormat
  // is a call on the object.
  if (picture && (!IsRegisteredPicture(picture) || picture->ClipboardFormat() != -1))
    return Refuse();
  if (picture_) picture_->Release();
  // Clone answers a picture held once for this component, which the Release above gives back at
  // the next change. A picture nobody holds is kept itself; one held elsewhere gives a new
  // picture, so passing it again does not match picture_ and clones anew.
  picture_ = picture ? picture->Clone() : nullptr;
  return 0;
}

int32_t GuiComponent::SetHelpContextId(int32_t id) {
  helpContextId_ = id;
  return 0;
}

void GuiComponent::ShowHelp() {
  Component* owner = GetOwner();
  // An id of 0 passes the request to the owner. With ids 0, 0 and 12 from the inside out, the
  // application gets 12; if the outermost component has 0 as well, it gets 0.
  if (!helpContextId_ && owner && owner->IsA(GuiComponent::ClassDescriptor())) {
    static_cast<GuiComponent*>(owner)->ShowHelp();
    return;
  }
  if (ZwApplication* application = GetApplication()) application->ShowHelp(helpContextId_);
}

int32_t GuiComponent::SetStoredText(const char* text) {
  storedText_.AssignCStr(text ? text : "");
  return 0;
}

int32_t GuiComponent::SetRealA(float value) {
  // SetRealA to SetRealD fill slots 0 to 3 of reals_ and have no effect on the window.
  reals_[0] = value;
  return 0;
}

int32_t GuiComponent::SetRealB(float value) {
  reals_[1] = value;
  return 0;
}

int32_t GuiComponent::SetRealC(float value) {
  reals_[2] = value;
  return 0;
}

int32_t GuiComponent::SetRealD(float value) {
  reals_[3] = value;
  return 0;
}

int32_t GuiComponent::SetStoredShort(int16_t value) {
  storedShort_ = value;
  return 0;
}

int32_t GuiComponent::SetAlign(intptr_t /*value*/) {
  ReportUnsupported("Align");
  return -1;
}

int32_t GuiComponent::SetUnsupportedA(intptr_t /*value*/) { return -1; }
int32_t GuiComponent::SetUnsupportedB(intptr_t /*value*/) { return -1; }
int32_t GuiComponent::SetUnsupportedC(intptr_t /*value*/) { return -1; }
int32_t GuiComponent::SetUnsupportedD(intptr_t /*value*/) { return -1; }

void GuiComponent::ApplyClassDefaults(const ZuClassDescriptor* descriptor) {
  ZwApplication* application = GetApplication();
  if (!application) return;
  if (!descriptor) descriptor = GetClassDescriptor();
  ZwFont* font = nullptr;
  // Climbs from the class towards its bases and stops at the first default font, so the nearest
  // class wins.
  for (const ZuClassDescriptor* d = descriptor; d && !font; d = d->Parent())
    font = application->DefaultFontFor(d);
  if (font) {
    SetFontObjectAlias(font);
  } else {
    // No class has a default, so the font already set is applied to the window again.
    ApplyFont();
  }
  // The color is searched separately from the font, so the two can come from different classes:
  // with a color on the parent and a font only on the grandparent, each is taken from there. An
  // answer of -1 means the class has no default color.
  for (const ZuClassDescriptor* d = descriptor; d; d = d->Parent()) {
    const int32_t color = application->DefaultBackColorFor(d);
    if (color != -1) {
      SetBackColor(color);
      break;
    }
  }
}
