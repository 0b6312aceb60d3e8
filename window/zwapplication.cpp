/*
 * Keeps the applications in one map by key and gives each its lazily made screen and component
 * list, its modal loop flag, per-class defaults, help file and callbacks. Register enters an
 * application, and Find and Global read the same map. RunModalLoop pumps messages until code run
 * by one of them calls EndModalLoop. Class defaults are keyed by the descriptor's address, so
 * lookups match that very descriptor and no parent.
 */
#include "window/zwapplication.h"

#include "foundation/zuclass.h"
#include "foundation/zupath.h"
#include "window/zwcomponentlist.h"
#include "window/zwerror.h"
#include "window/zwscreen.h"
#include "winmodel/winmessage.h"
#include "winmodel/winsystem.h"

namespace {

// The applications by key; 0 is the global one.
ZuIntMap& ApplicationMap() {
  static ZuIntMap map;
  return map;
}

intptr_t DescriptorKey(const ZuClassDescriptor* descriptor) {
  return reinterpret_cast<intptr_t>(descriptor);
}

}  // namespace

ZwApplication::ZwApplication() = default;

// The two objects made on demand are owned here; the next application and the error handler are
// not deleted.
ZwApplication::~ZwApplication() {
  delete screen_;
  delete topLevel_;
}

ZuClassDescriptor* ZwApplication::ClassDescriptor() {
  // Constant initialisation makes the slot ready before any dynamic initialiser runs.
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZwApplication", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZwApplication::GetClassDescriptor() const { return ClassDescriptor(); }

ZwApplication* ZwApplication::Global() { return Find(0); }

// The map holds a plain pointer and does not own it: remove the entry before the application is
// deleted.
void ZwApplication::Register(intptr_t key, ZwApplication* application) {
  if (application) {
    ApplicationMap().Set(key, application);
  } else {
    ApplicationMap().Remove(key);
  }
}

ZwApplication* ZwApplication::Find(intptr_t key) {
  void* application = nullptr;
  ApplicationMap().Lookup(key, &application);
  return static_cast<ZwApplication*>(application);
}

ComponentList* ZwApplication::TopLevelComponents() {
  if (!topLevel_) topLevel_ = ComponentList::Create();
  return topLevel_;
}

ZwScreen* ZwApplication::GetScreen() {
  if (!screen_) screen_ = new ZwScreen(this);
  return screen_;
}

int32_t ZwApplication::RunModalLoop() {
  // Cleared on entry, so an EndModalLoop called before the loop starts has no effect on it.
  modalLoopEnded_ = 0;
  while (!modalLoopEnded_) {
    if (wm::PumpMessages(1) == 0) return -1;
  }
  return 0;
}

void ZwApplication::EndModalLoop() { modalLoopEnded_ = 1; }

void ZwApplication::CancelReenable(int32_t flag) {
  if (flag) skipNextReenable_ = 0;
}

ZwFont* ZwApplication::DefaultFontFor(const ZuClassDescriptor* descriptor) const {
  void* font = nullptr;
  defaultFonts_.Lookup(DescriptorKey(descriptor), &font);
  return static_cast<ZwFont*>(font);
}

int32_t ZwApplication::DefaultBackColorFor(const ZuClassDescriptor* descriptor) const {
  void* color = nullptr;
  // The answer of Lookup decides, not the stored value: colour 0 is kept as a null pointer and
  // would look like a missing entry.
  if (!defaultBackColors_.Lookup(DescriptorKey(descriptor), &color)) return -1;
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(color));
}

void ZwApplication::SetDefaultFont(const ZuClassDescriptor* descriptor, ZwFont* font) {
  defaultFonts_.Set(DescriptorKey(descriptor), font);
}

void ZwApplication::SetDefaultBackColor(const ZuClassDescriptor* descriptor, int32_t color) {
  // The colour itself travels in the pointer. A negative one is sign-extended here, and the
  // narrowing in DefaultBackColorFor gives back the same 32 bits.
  defaultBackColors_.Set(DescriptorKey(descriptor), reinterpret_cast<void*>(intptr_t{color}));
}

const char* ZwApplication::HelpFileText() const { return helpFile_.Text(); }

void ZwApplication::SetHelpFile(const char* path) { helpFile_.AssignCStr(path); }

int32_t ZwApplication::ShowHelp(int32_t context) {
  if (helpFile_.IsEmpty()) return -1;
  // The name comes from the program: nothing in it is expanded.
  const ZuPathName path = ZuPathName::Verbatim(helpFile_.Text());
  // Going through uint32_t stops sign extension: context -1 is passed as 0xFFFFFFFF, also where
  // uintptr_t has 64 bits.
  return RunWinHelp(nullptr, path.String(), wm::HELP_CONTEXT,
                    static_cast<uintptr_t>(static_cast<uint32_t>(context)));
}

void ZwApplication::SetDestroyCallback(ZwDestroyCallback callback, intptr_t context) {
  destroyCallback_ = callback;
  destroyContext_ = context;
}

void ZwApplication::NotifyDestroyed(Component* component) {
  if (destroyCallback_) destroyCallback_(component, destroyContext_);
}

void ZwApplication::SetErrorHandler(ZwErrorHandler* handler) { errorHandler_ = handler; }

void ZwApplication::ReportError(int32_t code) {
  // Test comes before the error is made, because only Report takes ownership of it.
  if (!errorHandler_ || errorHandler_->Test() != 0) return;
  if (auto* error = new ZwError(code)) errorHandler_->Report(error);
}

int32_t RunWinHelp(wm::HWND window, ZuString helpFile, uint32_t command, uintptr_t data) {
  return wm::WinHelpA(window, helpFile.Text(), command & 0xFFFF, data) ? 0 : -1;
}
