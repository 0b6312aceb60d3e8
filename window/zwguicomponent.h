#pragma once
#include <cstdint>

#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"
#include "window/zwcomponent.h"
#include "winmodel/winmessage.h"
#include "winmodel/wintypes.h"

class Container;
class GdiFont;
class GuiComponent;
class ZwControlsCollection;
class ZwFont;
class ZwNativeWindow;
class ZwPicture;
class ZwScaleContainer;

// The handler of one event: a function and the context word it gets back.
// The first argument of every handler is the component's GetSelf.
template <class Function>
struct EventHandler {
  Function function = nullptr;
  intptr_t context = 0;

  // Stores both (a NULL function clears the handler); the previous context.
  intptr_t Set(Function newFunction, intptr_t newContext) {
    const intptr_t previous = context;
    function = newFunction;
    context = newContext;
    return previous;
  }
};

// Names a component until it is destroyed: Get answers NULL from the
// moment the component's destruction begins. Handlers may destroy their
// own component (a Close button, a drop that moves the dragged component),
// so whoever fires an event and then touches the component again, or keeps
// a component beyond the call, holds it through a watch.
class ComponentWatch {
public:
  explicit ComponentWatch(GuiComponent* component = nullptr) { Watch(component); }
  ~ComponentWatch() { Watch(nullptr); }
  ComponentWatch(const ComponentWatch&) = delete;
  ComponentWatch& operator=(const ComponentWatch&) = delete;

  // Stops watching the previous component and watches this one (NULL: none).
  void Watch(GuiComponent* component);
  GuiComponent* Get() const { return component_; }
  bool Alive() const { return component_ != nullptr; }

private:
  friend class GuiComponent;
  GuiComponent* component_ = nullptr;
  ComponentWatch* previous_ = nullptr;
  ComponentWatch* next_ = nullptr;
};

// The visual object of the window layer: a component with a position and
// size kept in pixels relative to its owner (with a mark per value while it
// still holds the default), enabled and visible state, a caption, colours,
// mouse pointers, a font, a picture, drag state, a help context, event
// handlers and, for windowed components, a native window wrapper that a
// deriving class makes. The owner and the top owner are expected to be
// containers; the operations of Container are called only on an owner that
// is one, and every other owner skips them.
//
// A GuiComponent can also stand at the top of an owner chain: it then keeps
// the tab list of the components below it, their controls collection and
// the list of its dialogs.
class GuiComponent : public Component {
public:
  // Left, top, width and height are in the owner's scale, or
  // ZwDefaultCoordinate; visible is an i16 flag.
  GuiComponent(const char* name, Component* owner, float left, float top, float width,
               float height, int16_t visible);
  ~GuiComponent() override;

  // "GuiComponent", parent "Component".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;


  // Handler functions; the first argument is the component's GetSelf.
  using ClickFunction = void (*)(Component* self, intptr_t context);
  // The handler may set the key code to 0 to swallow the key.
  using KeyFunction = void (*)(Component* self, intptr_t context, int32_t* key, int16_t shift);
  using KeyPressFunction = void (*)(Component* self, intptr_t context, int32_t* character);
  using MouseFunction = void (*)(Component* self, intptr_t context, int16_t button,
                                 int16_t shift, float x, float y);
  using DragOverFunction = void (*)(Component* self, intptr_t context, Component* source, float x,
                                    float y, int16_t state);
  using DragDropFunction = void (*)(Component* self, intptr_t context, Component* source, float x,
                                    float y);

  // Geometry: pixels relative to the owner; the scale properties in the
  // owner's scale.
  virtual int16_t ClientWidthOf(wm::HWND window);
  virtual int16_t ClientHeightOf(wm::HWND window);
  virtual wm::HWND GetScaleWindow();
  virtual wm::HWND GetScaleHwnd();
  virtual int32_t Move4(float left, float top, float width, float height);
  virtual int32_t Move3(float left, float top, float width);
  virtual int32_t Move2(float left, float top);
  virtual int32_t Move1(float left);
  virtual int16_t GetPixelLeft() const { return pixelLeft_; }
  virtual int16_t GetPixelTop() const { return pixelTop_; }
  virtual int16_t GetPixelWidth() const { return pixelWidth_; }
  virtual int16_t GetPixelHeight() const { return pixelHeight_; }
  // -1 while the value still holds the default, else 0.
  int16_t LeftIsDefault() const { return leftIsDefault_; }
  int16_t TopIsDefault() const { return topIsDefault_; }
  int16_t WidthIsDefault() const { return widthIsDefault_; }
  int16_t HeightIsDefault() const { return heightIsDefault_; }
  // Pixel values are clamped to -32768..32767; sizes below 1 become 1.
  virtual int32_t SetPixelBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  virtual void Refresh();
  virtual void SetFocus();
  virtual void ZOrder(int16_t position);
  virtual float GetLeft();
  virtual int32_t SetLeft(float value);
  virtual float GetTop();
  virtual int32_t SetTop(float value);
  virtual float GetWidth();
  virtual int32_t SetWidth(float value);
  virtual float GetHeight();
  virtual int32_t SetHeight(float value);
  virtual float GetLeftChecked();
  virtual int32_t SetLeftChecked(float value);
  virtual float GetTopChecked();
  virtual int32_t SetTopChecked(float value);
  virtual float GetHeightChecked();
  virtual int32_t SetHeightChecked(float value);
  virtual float GetWidthChecked();
  virtual int32_t SetWidthChecked(float value);

  // Properties.
  virtual int16_t GetEnabled();
  virtual int32_t SetEnabled(int16_t flag);
  virtual int16_t GetVisible();
  virtual int32_t SetVisible(int16_t flag);
  virtual const char* GetCaption() const;
  virtual int32_t SetCaption(const char* text);
  virtual int32_t GetBackColor() const { return backColor_; }
  virtual int32_t SetBackColor(int32_t color);
  virtual int32_t GetForeColor() const { return foreColor_; }
  virtual int32_t SetForeColor(int32_t color);
  virtual int32_t GetFixedCode() const { return 1; }
  virtual int32_t SetFixedCode(int32_t code);
  virtual int32_t GetMousePointer() const { return mousePointer_; }
  virtual int32_t SetMousePointer(int32_t pointer);
  virtual int32_t GetOverridePointer() const { return overridePointer_; }
  virtual int32_t SetOverridePointer(int32_t pointer);
  virtual int16_t GetFontBold() const;
  virtual int32_t SetFontBold(int16_t flag);
  virtual int16_t GetFontItalic() const;
  virtual int32_t SetFontItalic(int16_t flag);
  virtual const char* GetFontQualifier() const;
  virtual int32_t SetFontQualifier(const char* qualifier);
  virtual const char* GetFontName() const;
  virtual int32_t SetFontName(const char* name);
  virtual float GetFontSize() const;
  virtual int32_t SetFontSize(float size);
  virtual int16_t GetFontStrikethru() const;
  virtual int32_t SetFontStrikethru(int16_t flag);
  virtual int16_t GetFontUnderline() const;
  virtual int32_t SetFontUnderline(int16_t flag);
  virtual void SetReservedA(intptr_t value);

  // Tab order and focus.
  virtual int32_t GetTabIndex();
  virtual int32_t SetTabIndex(int16_t index);
  virtual int16_t GetTabCandidate() const { return tabCandidate_; }
  virtual int32_t SetTabCandidate(int16_t flag);
  virtual int16_t GetFocusTarget() const { return focusTarget_; }
  virtual GuiComponent* GetEventTarget() const { return eventTarget_.Get(); }
  virtual void SetEventTarget(GuiComponent* target) { eventTarget_.Watch(target); }

  // Free values and the picture.
  virtual int32_t SetRealB(float value);
  virtual int32_t SetRealA(float value);
  virtual int32_t SetRealC(float value);
  virtual int32_t SetRealD(float value);
  virtual float GetRealB() const { return reals_[1]; }
  virtual float GetRealA() const { return reals_[0]; }
  virtual float GetRealC() const { return reals_[2]; }
  virtual float GetRealD() const { return reals_[3]; }
  virtual int32_t GetStoredLong() const { return -1; }
  virtual int32_t SetAlign(intptr_t value);
  virtual ZwPicture* GetPicture() const { return picture_; }
  virtual int32_t SetPicture(ZwPicture* picture);

  // Drag state.
  virtual int32_t GetDragMode() const { return dragMode_; }
  virtual int32_t SetDragMode(int32_t mode);
  virtual int32_t GetDragImage() const { return 0; }
  // 0 cancel, 1 begin, 2 end; anything else does nothing.
  virtual void Drag(int16_t action);
  virtual int16_t GetDropHighlight() const { return dropHighlight_; }
  virtual int32_t SetDropHighlight(int16_t value);
  virtual int16_t GetDragActive() const { return dragActive_; }
  virtual int32_t SetDragActive(int16_t value);
  virtual int16_t GetDragButton() const { return dragButton_; }
  virtual int32_t SetDragButton(int16_t value);
  virtual int16_t GetDragCancelled() const { return dragCancelled_; }
  virtual int32_t SetDragCancelled(int16_t value);
  virtual int16_t GetDragEnded() const { return dragEnded_; }
  virtual int32_t SetDragEnded(int16_t value);
  virtual int32_t GetGrabPoint(int32_t* point) const;
  virtual int32_t SetGrabPoint(int16_t x, int16_t y);
  virtual int32_t GetDragRect(int32_t* rect) const;
  // The arguments come left, right, top, bottom.
  virtual int32_t SetDragRect(int16_t left, int16_t right, int16_t top, int16_t bottom);
  // A: the windowless child a drag through this windowed component is for.
  // B: the child last under a drag over this component. Both hold
  // components, pointer-wide, and forget them when they are destroyed.
  virtual GuiComponent* GetDragValueA() const { return dragValueA_.Get(); }
  virtual int32_t SetDragValueA(GuiComponent* value);
  virtual GuiComponent* GetDragValueB() const { return dragValueB_.Get(); }
  virtual int32_t SetDragValueB(GuiComponent* value);

  virtual int32_t GetHelpContextId() const { return helpContextId_; }
  virtual int32_t SetHelpContextId(int32_t id);
  virtual const char* GetStoredText() const { return storedText_.Text(); }
  virtual int32_t SetStoredText(const char* text);
  virtual void ShowHelp();
  virtual wm::HWND GetHwnd() const;
  virtual int16_t GetStoredShort() const { return storedShort_; }
  virtual int32_t SetStoredShort(int16_t value);

  // Handler setters answer the previous context.
  virtual intptr_t SetDragDropHandler(DragDropFunction function, intptr_t context);
  virtual intptr_t SetDragOverHandler(DragOverFunction function, intptr_t context);
  virtual intptr_t SetClickHandler(ClickFunction function, intptr_t context);
  virtual intptr_t SetDblClickHandler(ClickFunction function, intptr_t context);
  virtual intptr_t SetNotifyHandler(ClickFunction function, intptr_t context);
  virtual intptr_t SetGotFocusHandler(ClickFunction function, intptr_t context);
  virtual intptr_t SetLostFocusHandler(ClickFunction function, intptr_t context);
  virtual intptr_t SetKeyPressHandler(KeyPressFunction function, intptr_t context);
  virtual intptr_t SetKeyDownHandler(KeyFunction function, intptr_t context);
  virtual intptr_t SetKeyUpHandler(KeyFunction function, intptr_t context);
  virtual intptr_t SetMouseDownHandler(MouseFunction function, intptr_t context);
  virtual intptr_t SetMouseMoveHandler(MouseFunction function, intptr_t context);
  virtual intptr_t SetMouseUpHandler(MouseFunction function, intptr_t context);

  virtual int32_t OnFocusFrom(ZwNativeWindow* previous);
  virtual void DetachOwner();
  // Sets the cursor for a point in client coordinates (NULL: anywhere).
  virtual int16_t UpdateCursor(const wm::POINT* point);
  virtual wm::HWND GetWindowHandle();
  virtual int16_t IsWindowless() const { return 0; }
  virtual void OnShown() {}
  virtual void GetPixelSize(int16_t* width, int16_t* height) const;

  // Properties this layer accepts but does not support.
  virtual int32_t GetUnsupportedA() const { return 0; }
  virtual int32_t SetUnsupportedA(intptr_t value);
  virtual int32_t GetUnsupportedB() const { return 0; }
  virtual int32_t SetUnsupportedB(intptr_t value);
  virtual int16_t GetUnsupportedC() const { return 0; }
  virtual int32_t SetUnsupportedC(intptr_t value);
  virtual int32_t GetUnsupportedD() const { return 0; }
  virtual int32_t SetUnsupportedD(intptr_t value);
  virtual int32_t GetUnsupportedE() const { return -1; }

  // The font.
  virtual int32_t ApplyFont();
  virtual int32_t SetFontObject(ZwFont* font);
  virtual int32_t SetFont(const char* qualifier, const char* name, float size, int16_t bold,
                          int16_t italic, int16_t strikethru, int16_t underline);
  virtual int32_t SetFontObjectAlias(ZwFont* font);
  virtual ZwFont* GetFontObject() const { return font_; }
  // The GDI font of the font object that the component took for its
  // window; NULL without one.
  GdiFont* GetGdiFont() const { return gdiFont_; }

  virtual int16_t GetForcedFocusTarget() const { return forcedFocusTarget_; }
  virtual void SetForcedFocusTarget(int16_t flag) { forcedFocusTarget_ = flag; }
  virtual int16_t ClickWindow(intptr_t ignored);
  // Whether the caption has "&" before the message's character.
  virtual int16_t MatchesMnemonic(const wm::MSG* message);
  virtual void GetBoundsInWindow(int32_t* rect);
  virtual int16_t IsNavigationKey(int32_t key, int16_t shift);
  virtual int16_t ProcessNavigationKey(int32_t key);
  // Forgets the native window without destroying it.
  virtual void DetachWindow();
  virtual void ReportUnsupported(const char* /*property*/) {}
  virtual void Show();
  virtual void Hide();

  // Events.
  virtual void FireClick();
  virtual void FireDblClick();
  virtual void FireNotify();
  virtual void FireGotFocus();
  virtual void FireLostFocus();
  virtual void FireKeyDown(int32_t* key, int16_t shift);
  virtual void FireKeyUp(int32_t* key, int16_t shift);
  virtual void FireKeyPress(int32_t* character);
  virtual void FireMouseUp(int16_t button, uint32_t keyFlags, int32_t x, int32_t y);
  virtual void FireMouseDown(int16_t button, uint32_t keyFlags, int32_t x, int32_t y);
  virtual void FireMouseMove(uint32_t keyFlags, int32_t x, int32_t y);
  // States: 0 entering, 1 leaving, 2 moving over.
  virtual void FireDragOver(GuiComponent* source, int32_t x, int32_t y, int16_t state);
  virtual void FireDragDrop(GuiComponent* source, int32_t x, int32_t y);

  // Message operations, called by the window procedures of deriving classes.
  virtual void OnSetFocus(ZwNativeWindow* previous);
  virtual void OnKillFocus(ZwNativeWindow* next);
  virtual int16_t OnSetCursor(intptr_t, intptr_t);
  virtual void OnChar(int32_t* character, uint32_t keyFlags);
  virtual void OnKey(int16_t up, int32_t* key, uint32_t keyFlags);
  virtual void OnMouseButton(int16_t up, int16_t button, uint32_t keyFlags, int32_t x, int32_t y);
  virtual void OnDoubleClick(intptr_t, intptr_t, intptr_t);
  virtual void OnMouseMove(uint32_t keyFlags, int32_t x, int32_t y);
  // The holder's first field is the device context.
  virtual void EraseBackground(const wm::HDC* holder);
  virtual void RepaintWindowless(intptr_t, intptr_t);
  virtual wm::LRESULT OnCancelCapture(wm::HWND window, wm::UINT message, wm::WPARAM wParam,
                                      wm::LPARAM lParam);

  // Takes the first default font and back colour that the application has
  // for the class (the component's own for NULL) or one of its parents.
  void ApplyClassDefaults(const ZuClassDescriptor* descriptor);
  ZwNativeWindow* GetNativeWindow() const { return nativeWindow_; }
  // Takes over the wrapper (a deriving class makes its window) and enters
  // it in the window-to-component map.
  void SetNativeWindow(ZwNativeWindow* window);
  void SetFocusTarget(int16_t flag) { focusTarget_ = flag; }

  // The windowless children in z-order.
  int32_t ChildCount() const { return windowlessChildren_.Count(); }
  GuiComponent* ChildAt(int32_t index) const;
  void AddWindowlessChild(GuiComponent* child) { windowlessChildren_.Append(child); }
  void RemoveWindowlessChild(GuiComponent* child) { windowlessChildren_.Remove(child); }
  // The native window of the nearest owner that has one.
  ZwNativeWindow* FindWindowedAncestor();

  // The components at the top of an owner chain keep a tab list.
  void AddToTabList(GuiComponent* component);
  void RemoveFromTabList(GuiComponent* component);
  int32_t TabListIndex(const GuiComponent* component) const;
  int32_t TabListCount() const { return tabList_.Count(); }
  GuiComponent* TabListAt(int32_t index) const;
  void MoveInTabList(int16_t index, GuiComponent* component);
  // Moves swap places with the element at the new index instead of
  // shifting the ones between.
  void SetTabListSwaps(int16_t swaps) { tabListSwaps_ = swaps; }
  GuiComponent* NextTabStop(GuiComponent* current, int16_t fallback);
  GuiComponent* PreviousTabStop(GuiComponent* current);
  GuiComponent* NextInGroup(GuiComponent* component);
  GuiComponent* PreviousInGroup(GuiComponent* component);
  // The controls collection, made on first use; its count.
  int16_t ControlsCollection();
  int32_t RegisterDialog(Component* dialog);
  int32_t UnregisterDialog(Component* dialog);  // -1 when absent
  int32_t DialogCount() const { return dialogs_.Count(); }
  int16_t GetLayoutHold() const { return layoutHold_; }
  void SetLayoutHold(int16_t hold) { layoutHold_ = hold; }
  // The controls below this component, for its controls collection and
  // the focus groups; a GuiComponent has none.
  virtual void CollectControls(ZuPtrArray* controls);

  // The owner as a container, NULL when it is none; the top owner (the
  // component itself without an owner) as a GuiComponent, NULL when it is
  // none.
  Container* OwnerContainer() const;
  GuiComponent* TopOwnerComponent();

protected:
  // The reference container of conversions: the owner's scale.
  const ZwScaleContainer* OwnerScale() const;
  // The scale of a reference component: its own when it has no owner.
  static const ZwScaleContainer* ScaleOf(Component* component);
  // The handler events go to: the event target, else the component.
  GuiComponent* EventReceiver() { return eventTarget_.Alive() ? eventTarget_.Get() : this; }

  // The pixel position plus those of the windowless owners up to the first
  // that has a window of its own.
  wm::POINT PositionInWindow() const;
  // The scale of mouse events: the component's own when it draws or has no
  // owner, else its owner's.
  const ZwScaleContainer* MouseScale();
  // The range-tested setters: the value checked in the owner's scale.
  int32_t SetChecked(float value, int16_t isSize, int16_t vertical,
                     int32_t (GuiComponent::*setter)(float));
  // A pixel value as stored: clamped to -32768..32767.
  static int16_t ClampPixel(int32_t pixels);

  // Pixel bounds and their default marks.
  int16_t pixelLeft_ = 0, leftIsDefault_ = -1;
  int16_t pixelTop_ = 0, topIsDefault_ = -1;
  int16_t pixelWidth_ = 0, widthIsDefault_ = -1;
  int16_t pixelHeight_ = 0, heightIsDefault_ = -1;
  int16_t enabled_ = -1;
  int16_t visible_;
  int16_t forcedFocusTarget_ = 0;
  ZuString caption_;
  ZuString storedText_;
  int32_t mousePointer_ = 1;
  int32_t overridePointer_ = 0;
  int32_t backColor_ = 0;
  int32_t foreColor_ = static_cast<int32_t>(0x80000008u);
  int32_t helpContextId_ = 0;
  EventHandler<ClickFunction> click_, dblClick_;
  EventHandler<DragDropFunction> dragDrop_;
  EventHandler<DragOverFunction> dragOver_;
  EventHandler<ClickFunction> notify_, gotFocus_, lostFocus_;
  EventHandler<KeyFunction> keyDown_;
  EventHandler<KeyPressFunction> keyPress_;
  EventHandler<KeyFunction> keyUp_;
  EventHandler<MouseFunction> mouseDown_, mouseMove_, mouseUp_;
  GdiFont* gdiFont_ = nullptr;
  ZwFont* font_ = nullptr;
  ZwNativeWindow* nativeWindow_ = nullptr;
  int16_t tabCandidate_ = 0;
  ComponentWatch eventTarget_;
  ZwPicture* picture_ = nullptr;
  int32_t dragMode_ = 0;
  int16_t dropHighlight_ = 0, dragActive_ = 0, dragButton_ = 0, dragCancelled_ = 0,
          dragEnded_ = 0;
  int32_t grabX_ = 0, grabY_ = 0;
  int32_t dragRect_[4] = {0, 0, 0, 0};
  ComponentWatch dragValueA_;
  ComponentWatch dragValueB_;
  float reals_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int16_t focusTarget_ = 0;
  int16_t storedShort_ = 0;
  ZuPtrArray windowlessChildren_;
  int16_t lostFocusGuard_ = 0, gotFocusGuard_ = 0;
  void* layoutItem_;

private:
  friend class ComponentWatch;
  // Holds the GDI font for the component's window (NULL: none) and lets go
  // of the one held before.
  void TakeGdiFont(GdiFont* font);
  // Lets go, as the component goes, of the dialogs it was the owner of:
  // every one in a top owner's own list; below a top owner, the ones in
  // its list that the component owns. Each leaves the lists and is left
  // without an owner, under the global application.
  void DetachDialogs();
  // The watches on this component, cleared when its destruction begins.
  ComponentWatch* watches_ = nullptr;
  // Tab list, controls collection and dialogs of a top owner.
  ZuPtrArray tabList_;
  ZwControlsCollection* controls_ = nullptr;
  int16_t tabListSwaps_ = 0;
  ZuPtrArray dialogs_;
  int16_t layoutHold_ = 0;
};

// The component as a container; NULL when it is none.
Container* AsContainer(Component* component);

// The native window wrapper of a component and the component of a window.
void RegisterComponentWindow(ZwNativeWindow* window, GuiComponent* component);
void UnregisterComponentWindow(ZwNativeWindow* window);
GuiComponent* FindComponentOfWrapper(ZwNativeWindow* window);
// The component of the window, or of its nearest WS_CHILD parent window
// that has one; NULL for a top-level window without one.
GuiComponent* FindComponentByHwnd(wm::HWND window);
// Whether the address is a GuiComponent alive in this process.
bool IsLiveComponent(const void* address);
// The next GotFocus event is to be swallowed (a dialog was destroyed).
void ZwSuppressNextGotFocus();
// The mouse cursor of a pointer value 0 to 13 (the arrow for others).
wm::HCURSOR CursorForPointer(int32_t pointer);
// How many windows the window-to-component map holds (for tests).
int32_t ComponentWindowCount();
