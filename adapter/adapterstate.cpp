/*
 * Keeps one state object through which calls share the interpreter, the broker's view and code
 * adapter, and the cached program. EnsureInterpreterObjects fills in whatever is missing; the two
 * program functions act on the program held there. The state has no lock of its own and relies on
 * EntryLock being held, while EndOfCallHook turns a fatal exit into an exception.
 */
#include "adapter/adapterstate.h"

#include "adapter/consolebuiltins.h"
#include "adapter/spsql.h"
#include "broker/zynbroker.h"
#include "broker/zynview.h"
#include "calls/zbiconsoleprint.h"
#include "calls/zbiregistry.h"
#include "engine/ziinterp.h"
#include "engine/ziprogram.h"
#include "foundation/zuatom.h"
#include "foundation/zuexcept.h"
#include "foundation/zumsgbox.h"
#include "platform/recursive_mutex.h"

namespace {

PlatformRecursiveMutex g_entryMutex;

[[noreturn]] void EndTheCall(int32_t code) { throw ZuEndOfCall{code}; }

}  // namespace

// Allocated on first use and never deleted, so it stays usable while static objects are destroyed
// at exit.
AdapterState& Adapter() {
  static AdapterState* state = new AdapterState;
  return *state;
}

void EnsureInterpreterObjects() {
  AdapterState& state = Adapter();
  if (state.interp == nullptr) {
    state.interp = new ZiInterp;
    RegisterConsoleBuiltIns();
    InstallEmbeddedSqlServices();
  }
  ZynBroker* broker = ZynBroker::Current();
  if (broker == nullptr) {
    broker = ZynBroker::Acquire();
    broker->MixinContext();
  }
  // The broker comes first because the constructors of the view and the code adapter take it.
  if (state.view == nullptr) {
    state.view = new ZynSimpleView(broker, nullptr, ZuIntern("DummyTQ5RVNInterp"), 0, 0);
    broker->AddView(state.view);
  }
  if (state.codeAdapter == nullptr) {
    state.codeAdapter =
        new ZynCodeAdapter(broker, ZuIntern("DummyTQ5RVNInterpCodeAdapter"), 0, 0);
    broker->AddAdapter(state.codeAdapter);
    RegisterConsolePrint(state.codeAdapter);
    ZbiSearchHostServices(state.interp->SearchList(), state.codeAdapter, broker);
  }
}

void DropCurrentProgram() {
  AdapterState& state = Adapter();
  if (state.currentProgram != nullptr && state.interp != nullptr)
    state.interp->RemoveProgram(state.currentProgram);
  state.currentProgram = nullptr;
  state.cachedPath.clear();
  state.cachedKey = {};
  state.savedBlock.clear();
}

void ResetCurrentProgram() {
  if (Adapter().currentProgram != nullptr) Adapter().currentProgram->ResetModules();
}

EntryLock::EntryLock() { g_entryMutex.Lock(); }
EntryLock::~EntryLock() { g_entryMutex.Unlock(); }

// Nested hooks unwind in reverse order, each putting back the one it found.
EndOfCallHook::EndOfCallHook() : previous_(ZuSetFatalExitHook(EndTheCall)) {}
EndOfCallHook::~EndOfCallHook() { ZuSetFatalExitHook(previous_); }
