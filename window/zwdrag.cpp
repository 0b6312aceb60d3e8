// Starting and steering a drag through a native window.
#include "window/zwdropobjects.h"
#include "window/zwguicomponent.h"
#include "window/zwnativewindow.h"
#include "winmodel/wininput.h"
#include "winmodel/winwindow.h"

// Action 0 cancels, 2 ends and 1 begins a drag; other values do nothing. Cancelling and ending
// only set a flag on the component, or on its drag proxy when it has one, which
// ZwDropSource::QueryContinueDrag reads at its next call inside DoDrag's loop.
void ZwNativeWindow::DragAction(int16_t action) {
  GuiComponent* component = FindComponentByHwnd(window_);
  if (!component) return;
  const bool proxied = component->GetDragValueA() != nullptr;
  if (proxied) component = component->GetDragValueA();
  if (action == 0) {
    if (component->GetDragActive()) component->SetDragCancelled(-1);
    return;
  }
  if (action == 2) {
    if (component->GetDragActive()) component->SetDragEnded(-1);
    return;
  }
  if (action != 1 || component->GetDragActive()) return;
  wm::POINT point;
  wm::GetCursorPos(&point);
  wm::ScreenToClient(window_, &point);
  const int32_t left = proxied ? component->GetPixelLeft() : 0;
  const int32_t top = proxied ? component->GetPixelTop() : 0;
  point.x -= left;
  point.y -= top;
  const int32_t width = component->GetPixelWidth(), height = component->GetPixelHeight();
  // A cursor outside the component is moved to its centre, so that the grab point lies within it.
  // A proxy of 100 by 40 at (30, 20) gets the grab point (50, 20), and the cursor goes to the
  // client point (80, 40).
  if (point.x < 0 || point.y < 0 || point.x >= width || point.y >= height) {
    point = {width / 2, height / 2};
    wm::POINT centre{point.x + left, point.y + top};
    wm::ClientToScreen(window_, &centre);
    wm::SetCursorPos(centre.x, centre.y);
  }
  DoDrag(point.x, point.y);
}

void ZwNativeWindow::DoDrag(int32_t x, int32_t y) {
  GuiComponent* component = FindComponentByHwnd(window_);
  if (!component) return;
  GuiComponent* source = component;
  GuiComponent* proxyHolder = nullptr;
  if (component->GetEventTarget()) {
    source = component->GetEventTarget();
  } else if (component->GetDragValueA()) {
    source = component->GetDragValueA();
    proxyHolder = component;
  }

  // The drag stands for the drag proxy when the component has one.
  GuiComponent* subject = component->GetDragValueA() ? component->GetDragValueA() : component;

  int16_t button = 0;
  // GetKeyState is negative while a key is down. With no button down the value stays 0.
  if (wm::GetKeyState(wm::VK_LBUTTON) < 0) {
    button = wm::MK_LBUTTON;
  } else if (wm::GetKeyState(wm::VK_MBUTTON) < 0) {
    button = wm::MK_MBUTTON;
  } else if (wm::GetKeyState(wm::VK_RBUTTON) < 0) {
    button = wm::MK_RBUTTON;
  }
  source->SetDragButton(button);

  auto* data = new ZwDataObject;
  source->SetGrabPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
  // An empty rectangle stands for no outline on the screen, the state EraseOutline leaves too.
  source->SetDragRect(0, 0, 0, 0);
  wm::HGLOBAL block = ZwWriteDragText(source);
  data->AddRef();
  wm::FORMATETC format{static_cast<uint16_t>(ZwDragFormat()), nullptr, wm::DVASPECT_CONTENT, -1,
                       wm::TYMED_HGLOBAL};
  wm::STGMEDIUM medium{wm::TYMED_HGLOBAL, block, nullptr};
  data->SetData(&format, &medium, 1);

  // The handlers of the drag may destroy the source, the proxy's holder
  // and this window with its drop source (a drop that moves the source).
  const ComponentWatch sourceWatch(source), holderWatch(proxyHolder);
  ZwDropSource* dropSource = dropSource_;
  dropSource->AddRef();
  dropSource->SetSubject(subject);
  source->SetDragActive(-1);
  wm::DWORD effect = wm::DROPEFFECT_NONE;
  // This call returns only when the drag has dropped or been cancelled; the drop target's events
  // and any DragAction that steers the drag run inside it.
  wm::DoDragDrop(data, dropSource, wm::DROPEFFECT_MOVE, &effect);
  dropSource->SetSubject(nullptr);
  dropSource->Release();

  if (sourceWatch.Alive()) source->SetDragActive(0);
  if (holderWatch.Alive()) proxyHolder->SetDragValueA(nullptr);
  if (sourceWatch.Alive()) {
    // Left set, these flags would stop the component's next drag at its first QueryContinueDrag.
    source->SetDragCancelled(0);
    source->SetDragEnded(0);
  }
  // SetData stored only the handle, so the block still belongs to this method and is freed once
  // the drag is over.
  data->Release();
  wm::GlobalFree(block);
}
