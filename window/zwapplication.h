#pragma once
#include <cstdint>

#include "foundation/zumap.h"
#include "foundation/zuobject.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"
#include "winmodel/wintypes.h"

class Component;
class ComponentList;
class ZuClassDescriptor;
class ZwError;
class ZwFont;
class ZwScreen;

// What the application does with the layer's errors: Test answers 0 to
// accept a report; Report takes the error and owns it.
class ZwErrorHandler {
public:
  virtual ~ZwErrorHandler() = default;
  virtual int32_t Test() = 0;
  virtual void Report(ZwError* error) = 0;
};

// Called when a component goes away (its default destroy listener).
using ZwDestroyCallback = void (*)(Component* component, intptr_t context);

// The application object above every owner chain: its top-level
// components, the per-class defaults, the modal bookkeeping, the help file,
// the destroy callback and the error handler. Applications are found by
// key; key 0 is the global one. A host or test makes its application and
// registers it; without one, Global is NULL.
class ZwApplication : public ZuObject {
public:
  ZwApplication();
  ~ZwApplication() override;

  // "ZwApplication", parent "ZuObject".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The application under key 0; NULL while none is registered.
  static ZwApplication* Global();
  // Enters the application under the key (NULL removes the entry).
  static void Register(intptr_t key, ZwApplication* application);
  static ZwApplication* Find(intptr_t key);

  // The top-level components, the list made on first use; NULL when
  // memory runs out.
  ComponentList* TopLevelComponents();

  // The application's screen object, made on first use; it lives as long
  // as the application.
  ZwScreen* GetScreen();

  // The modal loop: runs until EndModalLoop. This one pumps the window
  // model's queued messages and answers 0 when the loop was ended, -1 when
  // the queue ran dry first (nothing could ever end it).
  virtual int32_t RunModalLoop();
  void EndModalLoop();
  int32_t ModalLoopEnded() const { return modalLoopEnded_; }

  // The applications chained behind this one (the chain starts at key 0).
  ZwApplication* NextApplication() const { return next_; }
  void SetNextApplication(ZwApplication* next) { next_ = next; }

  // Disables, for a modal window, this application's enabled top-level
  // components other than the spared one that lie in the owner window's
  // tree (all of them without an owner window, or with the ignore flag);
  // DisableAllForModal those of every application of the chain. Both first
  // re-enable what an earlier call disabled.
  void DisableForModal(wm::HWND owner, int16_t ignoreOwner, Component* spared);
  void DisableAllForModal(Component* spared);
  // Re-enables what was disabled for a modal window, unless the skip flag
  // was set: then only the flag is cleared.
  void ReenableAfterModal();
  int32_t DisabledCount() const { return disabled_.Count(); }

  // The next ReenableAfterModal is to re-enable nothing; a non-zero flag to
  // CancelReenable withdraws that.
  void SkipNextReenable() { skipNextReenable_ = 1; }
  void CancelReenable(int32_t flag);
  int32_t SkipsNextReenable() const { return skipNextReenable_; }

  // Defaults of exactly one class (the caller walks the parents):
  // NULL or -1 when none is registered.
  ZwFont* DefaultFontFor(const ZuClassDescriptor* descriptor) const;
  int32_t DefaultBackColorFor(const ZuClassDescriptor* descriptor) const;
  void SetDefaultFont(const ZuClassDescriptor* descriptor, ZwFont* font);
  void SetDefaultBackColor(const ZuClassDescriptor* descriptor, int32_t color);

  // "" when unset.
  const char* HelpFileText() const;
  void SetHelpFile(const char* path);
  // -1 without a help file, and when the help viewer fails (as it always
  // does: there is none); 0 when it succeeded.
  int32_t ShowHelp(int32_t context);

  void SetDestroyCallback(ZwDestroyCallback callback, intptr_t context);
  // Calls the destroy callback with (component, context) when one is set.
  void NotifyDestroyed(Component* component);

  // Not owned; NULL reports nothing.
  void SetErrorHandler(ZwErrorHandler* handler);
  // Hands a new ZwError of the code to the handler when its Test answers 0.
  void ReportError(int32_t code);

private:
  ComponentList* topLevel_ = nullptr;
  ZwScreen* screen_ = nullptr;
  ZwApplication* next_ = nullptr;
  int32_t modalLoopEnded_ = 0;
  ZuString helpFile_;
  ZuPtrArray disabled_;  // components disabled for a modal window
  int32_t skipNextReenable_ = 0;
  ZuIntMap defaultBackColors_;  // descriptor -> colour
  ZuIntMap defaultFonts_;       // descriptor -> font
  ZwDestroyCallback destroyCallback_ = nullptr;
  intptr_t destroyContext_ = 0;
  ZwErrorHandler* errorHandler_ = nullptr;
};

// Runs the help viewer on the file (the name taken over); 0 when it
// succeeded, -1 otherwise. The command's low 16 bits are used.
int32_t RunWinHelp(wm::HWND window, ZuString helpFile, uint32_t command, uintptr_t data);
