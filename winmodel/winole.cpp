#include "winmodel/winole.h"

#include <strings.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "winmodel/wininput.h"
#include "winmodel/winmessage.h"
#include "winmodel/winwindow.h"

namespace wm {
namespace {

struct GlobalBlock {
  std::vector<uint8_t> bytes;
};

struct OleState {
  std::unordered_map<HWND, IDropTarget*> targets;
  std::unordered_map<GlobalBlock*, std::unique_ptr<GlobalBlock>> blocks;
  std::vector<std::string> formats;
};

OleState& State() {
  static auto* state = new OleState;
  return *state;
}

GlobalBlock* FindBlock(HGLOBAL block) {
  auto found = State().blocks.find(reinterpret_cast<GlobalBlock*>(block));
  return found == State().blocks.end() ? nullptr : found->second.get();
}

// The drop target of the window or of its nearest parent that has one.
IDropTarget* TargetAt(POINT point) {
  for (HWND window = WindowFromPoint(point); window; window = GetParent(window)) {
    auto found = State().targets.find(window);
    if (found != State().targets.end()) return found->second;
  }
  return nullptr;
}

DWORD KeyStateFlags() {
  auto down = [](int32_t key) { return GetKeyState(key) < 0; };
  return (down(VK_LBUTTON) ? MK_LBUTTON : 0) | (down(VK_RBUTTON) ? MK_RBUTTON : 0) |
         (down(VK_MBUTTON) ? MK_MBUTTON : 0) | (down(VK_SHIFT) ? MK_SHIFT : 0) |
         (down(VK_CONTROL) ? MK_CONTROL : 0);
}

// The drag loop reads the mouse and the keys itself: the messages that the
// script's steps posted are taken from the queue.
void DropInputMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_MOUSEMOVE, WM_MBUTTONUP, PM_REMOVE)) {
  }
  while (PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
  }
}

// One reference on a COM object, taken when it is held and given back when
// it is replaced or the holder ends.
template <class Object>
class Held {
public:
  explicit Held(Object* object = nullptr) { Reset(object); }
  ~Held() { Reset(nullptr); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  void Reset(Object* object) {
    if (object) object->AddRef();
    if (object_) object_->Release();
    object_ = object;
  }
  Object* Get() const { return object_; }

private:
  Object* object_ = nullptr;
};

}  // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  if (!target) return E_INVALIDARG;
  if (!IsWindow(window)) return DRAGDROP_E_NOTREGISTERED;
  if (State().targets.count(window)) return DRAGDROP_E_ALREADYREGISTERED;
  target->AddRef();
  State().targets[window] = target;
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  auto found = State().targets.find(window);
  if (found == State().targets.end()) return DRAGDROP_E_NOTREGISTERED;
  IDropTarget* target = found->second;
  State().targets.erase(found);
  target->Release();
  return S_OK;
}

HRESULT CoLockObjectExternal(IUnknown* object, int32_t lock, int32_t lastUnlockReleases) {
  if (!object) return E_INVALIDARG;
  if (lock) {
    object->AddRef();
  } else if (lastUnlockReleases) {
    object->Release();
  }
  return S_OK;
}

DWORD CoGetCurrentProcess() { return static_cast<DWORD>(getpid()); }

int32_t RegisteredDropTargetCount() { return static_cast<int32_t>(State().targets.size()); }

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  // Like the platform's loop, the drag holds the data object, the source and
  // the current target: a window or component destroyed during the drag
  // frees none of them under the loop.
  const Held<IDataObject> heldData(data);
  const Held<IDropSource> heldSource(source);
  Held<IDropTarget> heldTarget;
  IDropTarget* current = nullptr;
  DWORD lastEffect = DROPEFFECT_NONE;
  for (;;) {
    const DWORD keys = KeyStateFlags();
    POINT point;
    GetCursorPos(&point);
    const HRESULT result = source->QueryContinueDrag(GetKeyState(VK_ESCAPE) < 0, keys);
    if (result == DRAGDROP_S_DROP) {
      *effect = DROPEFFECT_NONE;
      if (current && lastEffect != DROPEFFECT_NONE) {
        DWORD dropped = okEffects;
        current->Drop(data, keys, point, &dropped);
        *effect = dropped & okEffects;
      } else if (current) {
        current->DragLeave();
      }
      return DRAGDROP_S_DROP;
    }
    if (result != S_OK) {
      if (current) current->DragLeave();
      *effect = DROPEFFECT_NONE;
      return result;
    }
    IDropTarget* target = TargetAt(point);
    DWORD offered = okEffects;
    if (target != current) {
      if (current) {
        current->DragLeave();
        // The leave handler may have destroyed the window about to be
        // entered (and revoked its target) or made another: the drag
        // enters what lies under the cursor now.
        target = TargetAt(point);
      }
      heldTarget.Reset(target);
      current = target;
      if (current) current->DragEnter(data, keys, point, &offered);
    } else if (current) {
      current->DragOver(keys, point, &offered);
    }
    lastEffect = current ? offered & okEffects : DROPEFFECT_NONE;
    source->GiveFeedback(lastEffect);
    if (!PlayInputStep()) {
      if (current) current->DragLeave();
      *effect = DROPEFFECT_NONE;
      return E_UNEXPECTED;
    }
    DropInputMessages();
  }
}

HGLOBAL GlobalAlloc(UINT /*flags*/, size_t size) {
  auto block = std::make_unique<GlobalBlock>();
  block->bytes.assign(size, 0);
  GlobalBlock* key = block.get();
  State().blocks[key] = std::move(block);
  return reinterpret_cast<HGLOBAL>(key);
}

void* GlobalLock(HGLOBAL block) {
  GlobalBlock* found = FindBlock(block);
  return found ? found->bytes.data() : nullptr;
}

// Blocks keep no lock count: every unlock is the last.
int32_t GlobalUnlock(HGLOBAL /*block*/) { return 0; }

size_t GlobalSize(HGLOBAL block) {
  GlobalBlock* found = FindBlock(block);
  return found ? found->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!FindBlock(block)) return block;
  State().blocks.erase(reinterpret_cast<GlobalBlock*>(block));
  return nullptr;
}

int32_t GlobalBlockCount() { return static_cast<int32_t>(State().blocks.size()); }

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (!medium) return;
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL) {
    GlobalFree(medium->hGlobal);
  }
  *medium = STGMEDIUM{};
}

UINT RegisterClipboardFormatA(LPCSTR name) {
  if (!name || !*name) return 0;
  std::vector<std::string>& formats = State().formats;
  for (size_t i = 0; i < formats.size(); ++i) {
    if (strcasecmp(formats[i].c_str(), name) == 0) return static_cast<UINT>(0xC000 + i);
  }
  formats.emplace_back(name);
  return static_cast<UINT>(0xC000 + formats.size() - 1);
}

int32_t ClientToScreen(HWND window, POINT* point) {
  RECT rect;
  if (!point || !GetWindowRect(window, &rect)) return 0;
  point->x += rect.left;
  point->y += rect.top;
  return 1;
}

int32_t ScreenToClient(HWND window, POINT* point) {
  RECT rect;
  if (!point || !GetWindowRect(window, &rect)) return 0;
  point->x -= rect.left;
  point->y -= rect.top;
  return 1;
}

}  // namespace wm
