#pragma once
#include <cstdint>

#include "platform/oleauto.h"
#include "winmodel/wintypes.h"

namespace wm {

// OLE drag and drop in the model: the three interfaces as abstract classes
// of our own (their results are the HRESULT codes of platform/oleauto.h,
// with the drag codes below), one drop target registered per window, global
// memory blocks, private clipboard formats, and a DoDragDrop loop that plays
// the input script: each step of it is one turn of the loop, the script's
// mouse and key messages are taken from the queue, and a script that runs
// dry ends the drag with E_UNEXPECTED instead of waiting for input.

inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;

inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;

// Key state flags of the drag calls (and of mouse messages).
inline constexpr DWORD MK_LBUTTON = 0x01;
inline constexpr DWORD MK_RBUTTON = 0x02;
inline constexpr DWORD MK_SHIFT = 0x04;
inline constexpr DWORD MK_CONTROL = 0x08;
inline constexpr DWORD MK_MBUTTON = 0x10;

inline constexpr uint16_t CF_TEXT = 1;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;

struct IID {
  uint32_t data1;
  uint16_t data2, data3;
  uint8_t data4[8];
  bool operator==(const IID&) const = default;
};
inline constexpr IID IID_IUnknown{0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDataObject{0x0000010E, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropSource{0x00000121, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropTarget{0x00000122, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

class IUnknown {
public:
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  ~IUnknown() = default;
};

struct FORMATETC {
  uint16_t cfFormat;
  void* ptd;
  DWORD dwAspect;
  int32_t lindex;
  DWORD tymed;
};

struct STGMEDIUM {
  DWORD tymed;
  HGLOBAL hGlobal;
  IUnknown* pUnkForRelease;
};

class IDataObject : public IUnknown {
public:
  virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(const FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(const FORMATETC* in, FORMATETC* out) = 0;
  virtual HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, int32_t release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, void** enumerator) = 0;
  virtual HRESULT DAdvise(const FORMATETC* format, DWORD flags, void* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(void** enumerator) = 0;

protected:
  ~IDataObject() = default;
};

class IDropSource : public IUnknown {
public:
  virtual HRESULT QueryContinueDrag(int32_t escapePressed, DWORD keyState) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;

protected:
  ~IDropSource() = default;
};

// The point is in screen coordinates.
class IDropTarget : public IUnknown {
public:
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINT point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINT point, DWORD* effect) = 0;

protected:
  ~IDropTarget() = default;
};

// One drop target per window; the registry holds a reference.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);
// A lock holds one reference; unlocking with lastUnlockReleases releases it.
HRESULT CoLockObjectExternal(IUnknown* object, int32_t lock, int32_t lastUnlockReleases);
DWORD CoGetCurrentProcess();
// How many windows have a drop target registered (for tests).
int32_t RegisteredDropTargetCount();

// Plays the drag (see above): the source decides when it ends, the target
// under the cursor (of the window there or its nearest parent that has one)
// hears of it.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);

// Global memory: zero-filled blocks (whatever the flags), locked to a
// pointer; GlobalFree answers NULL, or the block when it is none.
HGLOBAL GlobalAlloc(UINT flags, size_t size);
void* GlobalLock(HGLOBAL block);
int32_t GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
int32_t GlobalBlockCount();
// Frees an HGLOBAL medium, or releases it through its release object.
void ReleaseStgMedium(STGMEDIUM* medium);

// The format of a name, the same for every call with it (0xC000 and up);
// 0 for a NULL or empty name.
UINT RegisterClipboardFormatA(LPCSTR name);

// Client and screen coordinates of a window.
int32_t ClientToScreen(HWND window, POINT* point);
int32_t ScreenToClient(HWND window, POINT* point);

}  // namespace wm
