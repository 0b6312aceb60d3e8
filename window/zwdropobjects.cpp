/*
 * Carries a component through OLE drag and drop as text holding its address, and turns the
 * system's calls into drag events on components. The data object lends out the text, the drop
 * source decides when the drag goes on, drops or is cancelled, and the drop target reads the text
 * back in DragEnter and watches the component found. DragOver then moves an outline and dispatches
 * enter, over and leave events; DragLeave or Drop ends the visit and forgets the source. The
 * outline's rectangle is kept on the source, and the child last under the cursor on the container.
 */
#include "window/zwdropobjects.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/zustrutil.h"
#include "window/zwguicomponent.h"
#include "window/zwpicture.h"
#include "winmodel/winblit.h"
#include "winmodel/wininput.h"
#include "winmodel/winscreen.h"
#include "winmodel/winwindow.h"

namespace {

// Three hex numbers of at most 8, 16 and 16 digits, two spaces and the terminator need 43 bytes.
constexpr size_t kDragTextSize = 200;
constexpr wm::DWORD kAnyEffect = wm::DROPEFFECT_COPY | wm::DROPEFFECT_MOVE | wm::DROPEFFECT_LINK;

// Must agree with the format DoDrag stores in format, aspect and medium, or ZwDataObject::GetData
// finds no entry.
wm::FORMATETC DragFormatEtc() {
  return {static_cast<uint16_t>(ZwDragFormat()), nullptr, wm::DVASPECT_CONTENT, -1,
          wm::TYMED_HGLOBAL};
}

bool IsEmpty(const wm::RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

bool operator==(const wm::RECT& a, const wm::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

wm::RECT DragRectOf(const GuiComponent* component) {
  int32_t rect[4];
  component->GetDragRect(rect);
  return {rect[0], rect[1], rect[2], rect[3]};
}

// The edges are passed as left, right, top, bottom, not in RECT order, and are narrowed to 16
// bits.
void SetDragRectOf(GuiComponent* component, const wm::RECT& rect) {
  component->SetDragRect(static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.right),
                         static_cast<int16_t>(rect.top), static_cast<int16_t>(rect.bottom));
}

// Queries for one interface identity of the object besides IUnknown.
template <class Object>
HRESULT QueryOne(Object* object, const wm::IID& iid, const wm::IID& own, void** out) {
  if (!out) return E_INVALIDARG;
  if (iid == wm::IID_IUnknown || iid == own) {
    // The caller gets a reference of its own and must release it.
    object->AddRef();
    *out = object;
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

}  // namespace

wm::UINT ZwDragFormat() {
  // Registering the same name gives the same number throughout the session. Registered formats lie
  // between 0xC000 and 0xFFFF, so the casts to 16 bits lose nothing.
  static const wm::UINT format = wm::RegisterClipboardFormatA("ZKWindow Component");
  return format;
}

// Writes the process id, then the address twice, in hex: process 1a2c and a source at 5f3010 give
// "1a2c 5f3010 5f3010". The caller owns the block; NULL when it cannot be allocated or locked.
wm::HGLOBAL ZwWriteDragText(const GuiComponent* source) {
  wm::HGLOBAL block = wm::GlobalAlloc(wm::GMEM_ZEROINIT, kDragTextSize);
  auto* text = static_cast<char*>(wm::GlobalLock(block));
  if (!text) return nullptr;
  const auto address = reinterpret_cast<uintptr_t>(source);
  std::snprintf(text, kDragTextSize, "%lx %" PRIxPTR " %" PRIxPTR,
                static_cast<unsigned long>(wm::CoGetCurrentProcess()), address, address);
  wm::GlobalUnlock(block);
  return block;
}

GuiComponent* ZwReadDragText(const char* block, size_t size) {
  if (!block) return nullptr;
  // The copy stops at the block's size, so a text without a terminator is not read past its end.
  const std::string copy(block, strnlen(block, size));
  const char* text = copy.c_str();
  uintptr_t process = 0, source = 0, check = 0;
  text = ZuScanHexValue(text, &process);
  text = ZuScanHexValue(text, &source);
  ZuScanHexValue(text, &check);
  // An address means something only in the process that wrote it, so this test comes before the
  // pointer is used. The second copy must equal the first, and a missing number leaves 0, which is
  // refused.
  if (!source || source != check || process != wm::CoGetCurrentProcess()) return nullptr;
  auto* component = reinterpret_cast<GuiComponent*>(source);
  // The component may have been destroyed since the text was written.
  return IsLiveComponent(component) ? component : nullptr;
}

HRESULT ZwDataObject::QueryInterface(const wm::IID& iid, void** object) {
  return QueryOne(this, iid, wm::IID_IDataObject, object);
}

uint32_t ZwDataObject::Release() {
  if (--count_ > 0) return static_cast<uint32_t>(count_);
  delete this;
  return 0;
}

// Compares format, aspect and a shared medium bit, and ignores the device and index. The first
// entry that fits wins.
HRESULT ZwDataObject::GetData(const wm::FORMATETC* format, wm::STGMEDIUM* medium) {
  if (!format || !medium) return wm::DV_E_FORMATETC;
  for (const Entry& entry : entries_) {
    if (entry.format.cfFormat == format->cfFormat && entry.format.dwAspect == format->dwAspect &&
        (entry.format.tymed & format->tymed)) {
      medium->tymed = entry.tymed;
      // This is the stored handle, not a copy. With pUnkForRelease set, ReleaseStgMedium releases
      // this object instead of freeing the memory, which gives back the reference taken below.
      medium->hGlobal = entry.handle;
      medium->pUnkForRelease = entry.releaseObject;
      AddRef();
      return S_OK;
    }
  }
  return wm::DV_E_FORMATETC;
}

HRESULT ZwDataObject::GetDataHere(const wm::FORMATETC*, wm::STGMEDIUM*) {
  return wm::DV_E_FORMATETC;
}

HRESULT ZwDataObject::QueryGetData(const wm::FORMATETC*) { return S_FALSE; }

HRESULT ZwDataObject::GetCanonicalFormatEtc(const wm::FORMATETC*, wm::FORMATETC*) {
  return wm::DATA_S_SAMEFORMATETC;
}

HRESULT ZwDataObject::SetData(const wm::FORMATETC* format, wm::STGMEDIUM* medium,
                                  int32_t release) {
  if (!release) return E_FAIL;
  if (!format || !medium) return E_INVALIDARG;
  // The entry names this object without counting a reference, since one held on itself would keep
  // it from ever being deleted.
  entries_.push_back({*format, medium->tymed, medium->hGlobal, this});
  return S_OK;
}

HRESULT ZwDataObject::EnumFormatEtc(wm::DWORD, void**) { return E_FAIL; }
HRESULT ZwDataObject::DAdvise(const wm::FORMATETC*, wm::DWORD, void*, wm::DWORD*) {
  return E_FAIL;
}
HRESULT ZwDataObject::DUnadvise(wm::DWORD) { return E_FAIL; }
HRESULT ZwDataObject::EnumDAdvise(void**) { return E_FAIL; }

HRESULT ZwDropSource::QueryInterface(const wm::IID& iid, void** object) {
  return QueryOne(this, iid, wm::IID_IDropSource, object);
}

uint32_t ZwDropSource::Release() {
  if (--count_ > 0) return static_cast<uint32_t>(count_);
  delete this;
  return 0;
}

HRESULT ZwDropSource::QueryContinueDrag(int32_t escapePressed, wm::DWORD keyState) {
  GuiComponent* component = subject_.Get();
  // A subject destroyed during the drag cancels it. Cancelling is tested before ending, so it wins
  // when both flags are set.
  if (!component || escapePressed || component->GetDragCancelled()) return wm::DRAGDROP_S_CANCEL;
  if (component->GetDragEnded()) return wm::DRAGDROP_S_DROP;
  constexpr wm::DWORD buttons[] = {wm::MK_LBUTTON, wm::MK_MBUTTON, wm::MK_RBUTTON};
  // A drag begun with no button down goes on until one is pressed; that button is recorded, and
  // from then on letting go drops.
  if (!component->GetDragButton()) {
    for (wm::DWORD button : buttons) {
      if (keyState & button) {
        component->SetDragButton(static_cast<int16_t>(button));
        break;
      }
    }
    return S_OK;
  }
  // Any of the three buttons keeps the drag going, not just the recorded one. Left with Shift
  // continues; Shift alone drops.
  return keyState & (wm::MK_LBUTTON | wm::MK_MBUTTON | wm::MK_RBUTTON) ? S_OK
                                                                        : wm::DRAGDROP_S_DROP;
}

HRESULT ZwDropSource::GiveFeedback(wm::DWORD effect) {
  GuiComponent* component = subject_.Get();
  // With no copy, move or link possible here, the system shows its own cursor.
  if (!(effect & kAnyEffect) || !component) return wm::DRAGDROP_S_USEDEFAULTCURSORS;
  ZwPicture* picture = component->GetPicture();
  if (picture && picture->GetHandle()) {
    wm::SetCursor(static_cast<wm::HCURSOR>(picture->GetHandle()));
  } else {
    wm::SetCursor(CursorForPointer(component->GetOverridePointer()));
  }
  return S_OK;
}

HRESULT ZwDropTarget::QueryInterface(const wm::IID& iid, void** object) {
  return QueryOne(this, iid, wm::IID_IDropTarget, object);
}

uint32_t ZwDropTarget::Release() {
  if (--count_ > 0) return static_cast<uint32_t>(count_);
  // A target released in the middle of a drag still holds the data object and perhaps the screen
  // DC.
  if (data_) data_->Release();
  if (screenDc_) wm::ReleaseDC(nullptr, screenDc_);
  delete this;
  return 0;
}

GuiComponent* ZwDropTarget::TargetComponent() const { return FindComponentOfWrapper(wrapper_); }

// The outline methods and Dispatch use the source or container without testing for NULL, so the
// drag events call this first.
bool ZwDropTarget::Matched() const {
  GuiComponent* target = TargetComponent();
  GuiComponent* source = source_.Get();
  return source && target && source->GetApplication() == target->GetApplication();
}

wm::RECT ZwDropTarget::OutlineAt(wm::POINT point) const {
  GuiComponent* source = source_.Get();
  int32_t grab[2];
  source->GetGrabPoint(grab);
  // The casts keep the sign of screen coordinates left of or above the primary monitor. Point
  // (300, 200) with grab point (10, 5) and a size of 80 by 24 gives (290, 195, 370, 219).
  const int32_t left = static_cast<int16_t>(point.x) - grab[0];
  const int32_t top = static_cast<int16_t>(point.y) - grab[1];
  return {left, top, left + source->GetPixelWidth(), top + source->GetPixelHeight()};
}

void ZwDropTarget::DrawOutline(const wm::RECT& rect) {
  if (!screenDc_) screenDc_ = wm::GetDC(nullptr);
  // DrawFocusRect inverts pixels, so drawing the same rectangle again removes it. The rectangle is
  // stored for that second drawing.
  wm::DrawFocusRect(screenDc_, &rect);
  SetDragRectOf(source_.Get(), rect);
}

void ZwDropTarget::EraseOutline() {
  // Without a DC this target has no outline on the screen.
  if (!screenDc_) return;
  const wm::RECT old = DragRectOf(source_.Get());
  if (!IsEmpty(old)) wm::DrawFocusRect(screenDc_, &old);
  SetDragRectOf(source_.Get(), wm::RECT{});
  wm::ReleaseDC(nullptr, screenDc_);
  screenDc_ = nullptr;
}

void ZwDropTarget::TakePoint(wm::POINT point) {
  last_ = {static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)};
  wm::ScreenToClient(window_, &last_);
}

HRESULT ZwDropTarget::DragEnter(wm::IDataObject* data, wm::DWORD /*keyState*/,
                                    wm::POINT point, wm::DWORD* effect) {
  GuiComponent* target = TargetComponent();
  const wm::FORMATETC format = DragFormatEtc();
  wm::STGMEDIUM medium{};
  if (!target || !data || data->GetData(&format, &medium) != S_OK) {
    if (effect) *effect = wm::DROPEFFECT_NONE;
    return S_OK;
  }
  // The new reference is taken before the old one is dropped, as both may be the same object.
  data->AddRef();
  if (data_) data_->Release();
  data_ = data;
  source_.Watch(ZwReadDragText(static_cast<const char*>(wm::GlobalLock(medium.hGlobal)),
                               wm::GlobalSize(medium.hGlobal)));
  wm::GlobalUnlock(medium.hGlobal);
  // Gives back the reference GetData took; data_ keeps its own.
  wm::ReleaseStgMedium(&medium);
  if (!Matched()) {
    source_.Watch(nullptr);
    if (effect) *effect = wm::DROPEFFECT_NONE;
    return S_OK;
  }
  if (!source_.Get()->GetPicture()) DrawOutline(OutlineAt(point));
  TakePoint(point);
  effects_ = effect ? *effect : 0;
  Dispatch();
  return S_OK;
}

HRESULT ZwDropTarget::DragOver(wm::DWORD /*keyState*/, wm::POINT point, wm::DWORD* effect) {
  if (!Matched()) {
    if (effect) *effect = wm::DROPEFFECT_NONE;
    return S_OK;
  }
  const wm::RECT old = DragRectOf(source_.Get());
  if (!source_.Get()->GetPicture()) {
    const wm::RECT outline = OutlineAt(point);
    // An outline that has not moved is left alone, which avoids flicker. Otherwise the old one is
    // inverted away before the new one is drawn.
    if (!(outline == old)) {
      if (!screenDc_) screenDc_ = wm::GetDC(nullptr);
      if (!IsEmpty(old)) wm::DrawFocusRect(screenDc_, &old);
      DrawOutline(outline);
    }
  } else {
    EraseOutline();
  }
  TakePoint(point);
  effects_ = effect ? *effect : 0;
  Dispatch();
  return S_OK;
}

// Sends DragOver events with state 0 for entering, 1 for leaving and 2 for moving within. The
// container's DragValueB remembers the child last under the cursor, and its drop highlight says
// that the container itself was entered. Going from child A to child B sends A 1, then B 0; going
// on to bare container sends B 1 and the container 0, then 2 at the next move.
void ZwDropTarget::Dispatch() {
  GuiComponent* container = TargetComponent();
  GuiComponent* over = container;
  // Searched from the last child down, so where visible children overlap the later one gets the
  // event.
  for (int32_t i = container->ChildCount() - 1; i >= 0; --i) {
    GuiComponent* child = container->ChildAt(i);
    const wm::RECT bounds{child->GetPixelLeft(), child->GetPixelTop(),
                          child->GetPixelLeft() + child->GetPixelWidth(),
                          child->GetPixelTop() + child->GetPixelHeight()};
    if (child->GetVisible() && wm::PtInRect(&bounds, last_)) {
      over = child;
      break;
    }
  }
  // A handler may destroy the container, either child or the source: an
  // event goes only to a component still there, and only while the source
  // is.
  const ComponentWatch containerWatch(container), overWatch(over),
      rememberedWatch(container->GetDragValueB());
  auto fire = [this](const ComponentWatch& target, int32_t x, int32_t y, int16_t state) {
    if (target.Alive() && source_.Alive()) target.Get()->FireDragOver(source_.Get(), x, y, state);
  };
  auto fireOnChild = [this, &fire](const ComponentWatch& child, int16_t state) {
    if (!child.Alive()) return;
    // Children get coordinates from their own corner: (120, 60) over a child at (100, 50) becomes
    // (20, 10).
    fire(child, last_.x - child.Get()->GetPixelLeft(), last_.y - child.Get()->GetPixelTop(),
         state);
  };
  if (over == container) {
    if (rememberedWatch.Alive()) {
      fireOnChild(rememberedWatch, 1);
      if (containerWatch.Alive()) container->SetDragValueB(nullptr);
    }
    if (!containerWatch.Alive()) return;
    // Read before the highlight is set, or the first event would already be 2.
    const bool entered = container->GetDropHighlight() != 0;
    container->SetDropHighlight(-1);
    fire(containerWatch, last_.x, last_.y, entered ? 2 : 0);
    return;
  }
  // Holds both when no child was remembered and when the remembered one has been destroyed.
  if (!rememberedWatch.Alive()) {
    if (container->GetDropHighlight()) {
      container->SetDropHighlight(0);
      fire(containerWatch, last_.x, last_.y, 1);
    }
    fireOnChild(overWatch, 0);
  } else if (over == rememberedWatch.Get()) {
    fireOnChild(overWatch, 2);
  } else {
    fireOnChild(rememberedWatch, 1);
    fireOnChild(overWatch, 0);
  }
  // Taken from the watch, not from the plain pointer, because a handler above may have destroyed
  // the child.
  if (containerWatch.Alive()) container->SetDragValueB(overWatch.Get());
}

void ZwDropTarget::Forget() {
  if (data_) data_->Release();
  data_ = nullptr;
  source_.Watch(nullptr);
  // Looked up afresh, since the handler that ran just before may have destroyed the container.
  if (GuiComponent* container = TargetComponent()) {
    container->SetDragValueB(nullptr);
    container->SetDropHighlight(0);
  }
}

HRESULT ZwDropTarget::DragLeave() {
  if (Matched()) {
    EraseOutline();
    GuiComponent* container = TargetComponent();
    // DragLeave brings no point, so the leave event uses the last one taken, and goes to the
    // remembered child or else to the container.
    if (GuiComponent* child = container->GetDragValueB()) {
      child->FireDragOver(source_.Get(), last_.x - child->GetPixelLeft(),
                          last_.y - child->GetPixelTop(), 1);
    } else {
      container->FireDragOver(source_.Get(), last_.x, last_.y, 1);
    }
  }
  Forget();
  return S_OK;
}

HRESULT ZwDropTarget::Drop(wm::IDataObject* /*data*/, wm::DWORD /*keyState*/,
                               wm::POINT point, wm::DWORD* effect) {
  if (!Matched()) {
    if (effect) *effect = wm::DROPEFFECT_NONE;
    Forget();
    return S_OK;
  }
  // The outline goes before the handler runs, because the handler may destroy the source, which
  // holds the rectangle needed to erase it.
  EraseOutline();
  TakePoint(point);
  GuiComponent* container = TargetComponent();
  // The drop goes to the child remembered by the last Dispatch; the new point changes the
  // coordinates but not the receiver.
  if (GuiComponent* child = container->GetDragValueB()) {
    child->FireDragDrop(source_.Get(), last_.x - child->GetPixelLeft(),
                        last_.y - child->GetPixelTop());
  } else {
    container->FireDragDrop(source_.Get(), last_.x, last_.y);
  }
  Forget();
  return S_OK;
}
