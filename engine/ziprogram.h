#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/zidecl.h"
#include "engine/zihosthooks.h"
#include "engine/ziinterp_error.h"
#include "engine/ziinterp_options.h"
#include "foundation/zuevent.h"
#include "foundation/zuproperty.h"
#include "foundation/zuptrarray.h"
#include "foundation/zurefobject.h"
#include "foundation/zustring.h"

// A program: a named set of modules that a host loads and runs, with the
// errors the engine reported while they compiled and ran, the threads that
// run its procedures and the option texts every new module receives. Its
// engine symbol is the program symbol of its first module.

class ZiInterp;
class ZiModuleDecl;
class ZiProcedureDecl;
class ZiThread;

// The event code of a change of module options.
inline constexpr int32_t kOptionEventCode = 35;

class ZiProgramDecl : public ZiContainerDecl {
public:
  // Holds a reference to the class-library object (NULL: none) and makes
  // RecordError the engine's error hook.
  ZiProgramDecl(ZuString name, ZuRefObject* classLibrary);
  // Deletes the errors, the threads and the modules (the last first) and
  // releases the class-library object.
  ~ZiProgramDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Whether no other program of the interpreter has the name (case ignored).
  bool IsNameFree(const ZuString& name) override;
  // Appends the program image to the buffers: the program header first,
  // then, with modules 1, each module's image in module order. 0.
  int32_t Archive(ZuPtrArray& buffers, int32_t withModules) override;
  ZiHostHooks* HostHooks() override { return &hooks_; }

  // The module of that name (case ignored); with create, a new one when
  // there is none, which gets a module symbol (module type 0) and the
  // option texts of the interpreter, the program and its own. NULL without
  // create when there is none.
  ZiModuleDecl* Module(const ZuString& name, bool create, int32_t attributes,
                       int32_t moduleType);
  // In module order, the first member of that name that is a procedure.
  bool FindProcedure(const ZuString& name, ZiProcedureDecl** procedure);
  // In module order, the first public member of that name, or NULL.
  ZiDecl* FindEntry(const ZuString& name);

  // After a run: every module's variables reset and class bindings dropped,
  // then the run-time state. 0, or -1 when a module reset fails.
  int32_t ResetModules();
  // Deletes every recorded error, the last first. 0.
  int32_t ClearErrors();
  // Hands every recorded error over to the caller, in order; the list is
  // left empty.
  std::vector<std::unique_ptr<ZiError>> TakeErrors();
  // Before a run: every module reset in module order (its classes stay
  // bound), then the module-level objects made and every open file closed.
  // 0, or -1 when a module reset fails (nothing further is done).
  int32_t InitialiseModules();
  // Runs the entry, a procedure without arguments, on a thread of its own
  // until it finishes or stops in an error; with initialiseModules the
  // modules are initialised first. A user break is passed over. A run that
  // stops in an error adds an error with the thread's error number and
  // position (no text of its own) to the error list. 0 when the entry ran
  // to its end, else -1.
  int32_t RunEntry(ZiDecl* entry, bool initialiseModules);

  ZiThread* NewThread();
  // Stops the thread's run, takes it out and deletes it: 0, or -1 when it
  // is not one of the program's threads.
  int32_t DeleteThread(ZiThread* thread);
  int32_t DeleteThreadById(int32_t id);

  // The engine's error hook: records the error in the program of the
  // module declaration and frees the text. An error without a module
  // declaration has no program to go to and is dropped.
  static void RecordError(ZiDecl* module, int32_t number, char* text, uint16_t line,
                          uint16_t column, uint16_t length);

  // Builds a module from its image buffers (ZuLBuffer pointers): header,
  // then the symbol part, every code block checked before it may run. An
  // empty name takes the stored one. NULL, with nothing of the module left
  // behind, when a module of that name exists, the image cannot be read or
  // a code block fails the load check; then *failure (when given) says why.
  // With uncheckedCode the code blocks are added to it instead, for the
  // check once the modules they call into are read (FirstLoadCheckFailure).
  ZiModuleDecl* ReadModuleImage(const ZuString& name, const ZuPtrArray& images,
                                std::string* failure = nullptr,
                                std::vector<const BiSymbol*>* uncheckedCode = nullptr);

  // Option events (code 35) carry option items; each item of a module
  // option kind with a value appends its option text and leaves the list.
  // -1 for an event without items, else 0.
  int32_t ApplyOptionEvent(ZuEvent& event);
  // Appends the option texts of the set's five items.
  void SetOptionTexts(const ZuOptionSet& options);

  ZiInterp* Interp() const { return interp_; }
  void SetInterp(ZiInterp* interp);
  ZuRefObject* ClassLibrary() const { return classLibrary_; }
  ZiOptions& Options() { return options_; }
  const ZuPtrArray& Errors() const { return errors_; }
  const ZuPtrArray& Threads() const { return threads_; }
  void AppendError(ZiError* error) { errors_.Append(error); }
  // The program symbol, taken from the module symbol of its first module.
  void AdoptProgramSymbol(BiSymbol* moduleSymbol);

private:
  // Applies the options of one list to the module symbol.
  static void ApplyOptions(const ZiOptions& options, BiSymbol* module);
  // Appends the option text of one item when it is of an option kind and
  // has a value; false for an item of any other kind.
  bool AppendOptionText(const ZuProperty* item);

  ZiInterp* interp_ = nullptr;
  ZuRefObject* classLibrary_;
  ZuPtrArray errors_;
  ZuPtrArray threads_;
  ZiOptions options_;
  ZiHostHooks hooks_;
};

// Starts a new save pass: each global symbol shared by modules is written
// once per pass.
void BeginSavePass();
