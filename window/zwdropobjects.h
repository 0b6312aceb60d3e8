#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "window/zwguicomponent.h"
#include "winmodel/winole.h"

class ZwNativeWindow;

// The drag text: the process id, the source component and the same address
// again, in plain hexadecimal, under the layer's private clipboard format.
wm::UINT ZwDragFormat();
// Writes the drag text of the component into a new 200-byte global block;
// NULL when memory runs out.
wm::HGLOBAL ZwWriteDragText(const GuiComponent* source);
// The component the text names when it is a live component of this
// process; NULL for any other text. The text ends at its first NUL or after
// size bytes, whichever comes first.
GuiComponent* ZwReadDragText(const char* text, size_t size);

// The COM objects count references with plain integers and free
// themselves when the count returns to 0.
class ZwDataObject final : public wm::IDataObject {
public:
  HRESULT QueryInterface(const wm::IID& iid, void** object) override;
  uint32_t AddRef() override { return static_cast<uint32_t>(++count_); }
  uint32_t Release() override;
  HRESULT GetData(const wm::FORMATETC* format, wm::STGMEDIUM* medium) override;
  HRESULT GetDataHere(const wm::FORMATETC*, wm::STGMEDIUM*) override;
  HRESULT QueryGetData(const wm::FORMATETC*) override;
  HRESULT GetCanonicalFormatEtc(const wm::FORMATETC*, wm::FORMATETC*) override;
  HRESULT SetData(const wm::FORMATETC* format, wm::STGMEDIUM* medium,
                      int32_t release) override;
  HRESULT EnumFormatEtc(wm::DWORD, void**) override;
  HRESULT DAdvise(const wm::FORMATETC*, wm::DWORD, void*, wm::DWORD*) override;
  HRESULT DUnadvise(wm::DWORD) override;
  HRESULT EnumDAdvise(void**) override;

private:
  struct Entry {
    wm::FORMATETC format;
    wm::DWORD tymed;
    wm::HGLOBAL handle;
    wm::IUnknown* releaseObject;
  };
  int32_t count_ = 0;
  std::vector<Entry> entries_;
};

// Steers the drag of one component: the drag cancels when that component
// is destroyed while it runs.
class ZwDropSource final : public wm::IDropSource {
public:
  // The component a drag is for (its drag proxy when it has one), set while
  // the drag runs; NULL after it.
  void SetSubject(GuiComponent* subject) { subject_.Watch(subject); }
  HRESULT QueryInterface(const wm::IID& iid, void** object) override;
  uint32_t AddRef() override { return static_cast<uint32_t>(++count_); }
  uint32_t Release() override;
  HRESULT QueryContinueDrag(int32_t escapePressed, wm::DWORD keyState) override;
  HRESULT GiveFeedback(wm::DWORD effect) override;

private:
  int32_t count_ = 0;
  ComponentWatch subject_;
};

// Accepts drags from live components of this process and of the target's
// application, draws the outline of a source without a picture, and fires
// DragOver and DragDrop on the component of its window or on the child
// under the mouse.
class ZwDropTarget final : public wm::IDropTarget {
public:
  ZwDropTarget(wm::HWND window, ZwNativeWindow* wrapper) : window_(window), wrapper_(wrapper) {}
  HRESULT QueryInterface(const wm::IID& iid, void** object) override;
  uint32_t AddRef() override { return static_cast<uint32_t>(++count_); }
  uint32_t Release() override;
  HRESULT DragEnter(wm::IDataObject* data, wm::DWORD keyState, wm::POINT point,
                        wm::DWORD* effect) override;
  HRESULT DragOver(wm::DWORD keyState, wm::POINT point, wm::DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(wm::IDataObject* data, wm::DWORD keyState, wm::POINT point,
                   wm::DWORD* effect) override;
  // The wrapper goes away (the drag loop may still hold the target): the
  // target has no component from then on.
  void ForgetWrapper() { wrapper_ = nullptr; }

private:
  GuiComponent* TargetComponent() const;
  // Whether source and target are known and of one application.
  bool Matched() const;
  // The outline of the source for a screen point; the screen DC.
  wm::RECT OutlineAt(wm::POINT point) const;
  void DrawOutline(const wm::RECT& rect);
  void EraseOutline();
  void TakePoint(wm::POINT point);
  void Dispatch();
  void Forget();

  int32_t count_ = 0;
  wm::HWND window_;
  wm::DWORD effects_ = 0;
  ZwNativeWindow* wrapper_;
  wm::IDataObject* data_ = nullptr;
  ComponentWatch source_;
  wm::POINT last_{};
  wm::HDC screenDc_ = nullptr;
};
