/*
 * Takes a program from creating its modules to running an entry, and gathers the errors on the
 * way. Module gives each new module its symbol and option texts, and the first module also
 * supplies the program symbol that the reset methods use. RunEntry can reset the modules first,
 * then drives a thread to an end state and copies a stopping error into the list. RecordError is
 * called from the engine's side and finds its program through the module. Threads, modules and
 * errors are owned by the program.
 */
#include "engine/ziprogram.h"

#include "engine/ziinterp.h"
#include "engine/ziinterp_error.h"
#include "engine/zimodule.h"
#include "engine/zithread.h"
#include "engine/zwbi_engine.h"
#include "engine/zwbi_run.h"
#include "engine/zwbi_scope.h"
#include "foundation/zuclass.h"
#include "foundation/zustrutil.h"
#include "symbols/biconstruct.h"
#include "symbols/biimage.h"
#include "symbols/bisym_scope.h"
#include "symbols/zitrace.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"

namespace {

// The array holds untyped pointers, so T must be the type that was appended. The objects go in
// reverse order of their insertion.
template <typename T>
void DeleteFromLast(ZuPtrArray& objects) {
  for (int32_t i = objects.Count() - 1; i >= 0; --i) delete static_cast<T*>(objects.GetAt(i));
  objects.RemoveAll();
}

}  // namespace

ZiProgramDecl::ZiProgramDecl(ZuString name, ZuRefObject* classLibrary)
    : ZiContainerDecl(name, nullptr, 0), classLibrary_(classLibrary) {
  // The matching Release is the last step of the destructor, so this reference is held while
  // threads, modules and errors are being deleted.
  if (classLibrary_ != nullptr) classLibrary_->AddRef();
  // Each program sets the same static function, so it does not matter which one was constructed
  // last: RecordError picks the program from the module.
  SetErrorHook(RecordError);
}

// Threads go before the modules whose code their states still hold. The
// errors go last: an object destroyed with its thread or module may run a
// Delete whose error is recorded then.
ZiProgramDecl::~ZiProgramDecl() {
  DeleteFromLast<ZiThread>(threads_);
  // Each module leaves the list before it goes, so none sees a deleted one.
  ZuPtrArray modules = Children();
  while (modules.Count() > 0) delete static_cast<ZiDecl*>(modules.RemoveAt(modules.Count() - 1));
  DeleteFromLast<ZiError>(errors_);
  if (classLibrary_ != nullptr) classLibrary_->Release();
}

ZuClassDescriptor* ZiProgramDecl::ClassDescriptor() {
  // constinit makes the slot null before any code runs, so the descriptor can be asked for during
  // static initialisation too.
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiProgramDecl", &ZiContainerDecl::ClassDescriptor);
}

ZuClassDescriptor* ZiProgramDecl::GetClassDescriptor() const { return ClassDescriptor(); }

void ZiProgramDecl::SetInterp(ZiInterp* interp) {
  interp_ = interp;
  // Without an interpreter the fallback is taken away as well, so the hooks never point into an
  // interpreter the program has left.
  hooks_.SetFallback(interp != nullptr ? &interp->HostHooks() : nullptr);
}

bool ZiProgramDecl::IsNameFree(const ZuString& name) {
  if (interp_ == nullptr) return true;
  // This is a pure lookup: create is false, so asking about a name adds no program.
  ZiProgramDecl* found = interp_->FindProgram(name, nullptr, false);
  return found == nullptr || found == this;
}

void ZiProgramDecl::AdoptProgramSymbol(BiSymbol* moduleSymbol) {
  // The count already includes the new module, so 1 means the first and 2 leaves the symbol alone.
  // When the last module goes, its destructor clears the program symbol, and the next module
  // created supplies a new one.
  if (moduleSymbol == nullptr || ChildCount() != 1) return;
  SetSymbol(moduleSymbol->program);
  SetProgramDecl(moduleSymbol->program, this);
}

void ZiProgramDecl::ApplyOptions(const ZiOptions& options, BiSymbol* module) {
  const ZuPtrArray& list = options.List();
  for (int32_t i = 0; i < list.Count(); ++i)
    ParseOptionDirective(module, static_cast<ZiOption*>(list.GetAt(i))->Text().Text());
}

ZiModuleDecl* ZiProgramDecl::Module(const ZuString& name, bool create, int32_t attributes,
                                    int32_t moduleType) {
  // An existing module is returned as it is; attributes and moduleType count only for a new one.
  if (ZiDecl* found = FindMember(name)) return static_cast<ZiModuleDecl*>(found);
  if (!create) return nullptr;
  auto* module = new ZiModuleDecl(name, this, moduleType, attributes);
  // The module has to be a child before AdoptProgramSymbol runs, which tests for a child count of
  // 1.
  AppendChild(module);
  if (moduleType != 0) {
    TraceNotImplemented("ZiProgram::Module: invalid module type", __LINE__, "ziprogram");
    return module;
  }
  BiSymbol* symbol = EnterModuleSymbol(NameText(), name.Text(), module);
  // The module stays in the program even without a symbol, so callers must expect Symbol() to be
  // null; the reset loops skip such modules.
  if (symbol == nullptr) return module;
  module->SetSymbol(symbol);
  // The order runs from the general to the specific: interpreter, program, module.
  if (interp_ != nullptr) ApplyOptions(interp_->Options(), symbol);
  ApplyOptions(options_, symbol);
  ApplyOptions(module->Options(), symbol);
  AdoptProgramSymbol(symbol);
  return module;
}

bool ZiProgramDecl::FindProcedure(const ZuString& name, ZiProcedureDecl** procedure) {
  for (int32_t i = 0; i < ChildCount(); ++i) {
    ZiDecl* member = static_cast<ZiContainerDecl*>(Child(i))->FindMember(name);
    // A member of that name that is not a procedure does not end the search; the next module is
    // tried. When nothing is found, *procedure is left untouched.
    if (member != nullptr && member->IsA(ZiProcedureDecl::ClassDescriptor())) {
      if (procedure != nullptr) *procedure = static_cast<ZiProcedureDecl*>(member);
      return true;
    }
  }
  return false;
}

ZiDecl* ZiProgramDecl::FindEntry(const ZuString& name) { return FindPublicMember(name); }

int32_t ZiProgramDecl::ResetModules() {
  for (int32_t i = 0; i < ChildCount(); ++i) {
    BiSymbol* module = Child(i)->Symbol();
    // The first failure ends the loop: modules before it stay reset, and the run-time state is not
    // touched.
    if (module != nullptr && ResetModule(module, true) != 0) return -1;
  }
  ResetRunTime(Symbol());
  return 0;
}

int32_t ZiProgramDecl::ClearErrors() {
  DeleteFromLast<ZiError>(errors_);
  return 0;
}

std::vector<std::unique_ptr<ZiError>> ZiProgramDecl::TakeErrors() {
  std::vector<std::unique_ptr<ZiError>> taken;
  for (int32_t i = 0; i < errors_.Count(); ++i)
    taken.emplace_back(static_cast<ZiError*>(errors_.GetAt(i)));
  // This only empties the list; the errors now belong to the unique_ptrs in taken.
  errors_.RemoveAll();
  return taken;
}

// A module without a symbol has nothing to reset (and a NULL module would
// reset every module of every program).
int32_t ZiProgramDecl::InitialiseModules() {
  for (int32_t i = 0; i < ChildCount(); ++i) {
    BiSymbol* module = Child(i)->Symbol();
    if (module != nullptr && ResetModule(module, false) != 0) return -1;
  }
  // The module-level objects are made only after every module has been reset, so no later reset in
  // this call can wipe them.
  ConstructModuleObjects(Symbol());
  ResetOpenFiles();
  return 0;
}

int32_t ZiProgramDecl::RunEntry(ZiDecl* entry, bool initialiseModules) {
  // A failed reset returns before a thread exists, so there is nothing to take down.
  if (initialiseModules && InitialiseModules() != 0) return -1;
  ZiThread* thread = NewThread();
  int32_t state = thread->Start(entry, nullptr, nullptr, false, nullptr);
  while (state != kThreadFinished && state != kThreadStopped) state = thread->Continue(kActionRun);
  if (state == kThreadStopped) {
    // The reference points into the thread, so the values must be copied before DeleteThread
    // destroys it.
    const ZiError& error = thread->Error();
    AppendError(new ZiError(error.Code(), error.Location().Module(), error.Location().Line(),
                            error.Location().Column(), error.Length(), nullptr));
  }
  DeleteThread(thread);
  return state == kThreadStopped ? -1 : 0;
}

ZiThread* ZiProgramDecl::NewThread() {
  auto* thread = new ZiThread(this);
  threads_.Append(thread);
  return thread;
}

int32_t ZiProgramDecl::DeleteThread(ZiThread* thread) {
  int32_t at = threads_.IndexOf(thread);
  if (at < 0) return -1;
  // The engine state is stopped while the thread object still exists, and only then is the thread
  // unlisted and deleted.
  StopThreadState(thread->EngineState());
  threads_.RemoveAt(at);
  delete thread;
  return 0;
}

int32_t ZiProgramDecl::DeleteThreadById(int32_t id) {
  for (int32_t i = 0; i < threads_.Count(); ++i) {
    auto* thread = static_cast<ZiThread*>(threads_.GetAt(i));
    if (thread->Id() == id) return DeleteThread(thread);
  }
  return -1;
}

void ZiProgramDecl::RecordError(ZiDecl* module, int32_t number, char* text, uint16_t line,
                                uint16_t column, uint16_t length) {
  // The program is looked up through the module's ancestors, and a null module leaves it null.
  auto* program = module != nullptr ? static_cast<ZiProgramDecl*>(module->FindProgram()) : nullptr;
  if (program == nullptr) {
    DefaultErrorHook(module, number, text, line, column, length);
    return;
  }
  // The new error takes over the text, so it must not be freed here.
  program->AppendError(new ZiError(number, module, line, column, length, text));
}

void BeginSavePass() { BumpSavePass(); }
