#include "engine/zwbi_engine.h"

#include "calls/bigeneralcall.h"
#include "calls/zbievents.h"
#include "calls/zbiobjectservices.h"
#include "calls/zbiregistry.h"
#include "compiler/bicompile.h"
#include "engine/zidecl.h"
#include "engine/zievent.h"
#include "engine/zievent_internal.h"
#include "engine/ziinterp.h"
#include "engine/zihosthooks.h"
#include "engine/zwbi_run.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "interpreter/bieventbinding.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievstart.h"
#include "platform/process_spawn.h"
#include "runtime/bibuiltin_install.h"
#include "runtime/bifile_install.h"
#include "runtime/birandom.h"
#include "symbols/bidestroy.h"
#include "symbols/biobjectref.h"
#include "symbols/bipredef.h"
#include "symbols/bireset.h"
#include "symbols/bisym_scope.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"
#include "values/bicurrency.h"
#include "values/bistringvalue.h"

namespace {

// The engine services of the symbol tables, the declaration classes, the
// engine glue and the run-time library.
void InstallSymbolServices() {
  ZuEngineServices services = ZuGetEngineServices();
  services.errorHook = CallErrorHook;
  services.currentModule = CurrentModule;
  services.currentScope = [] { return SymbolScopeState().currentScope; };
  services.symbolKind = [](const BiSymbol* symbol) { return symbol->kind; };
  services.symbolName = [](const BiSymbol* symbol) -> const char* { return symbol->name; };
  services.symbolParent = [](const BiSymbol* symbol) { return symbol->parent; };
  services.symbolDeclaration = [](const BiSymbol* symbol) { return symbol->decl; };
  services.destroyModule = DestroySymbol;
  services.runProcedure = [](BiSymbol* procedure, void** arguments, void* result) {
    return RunProcedure(procedure, arguments, result, nullptr);
  };
  services.freeString = FreeString;
  services.currencyToText = CurrencyToText;
  services.detachDeclaration = DetachDeclarationSymbol;
  ZuSetEngineServices(services);
  // End and Stop ask the module's program, then the interpreter, for a hook.
  GetEvalServices().programHook = [](BiSymbol* module, int32_t hookType) {
    return GetHook(module != nullptr ? module->decl : nullptr, hookType);
  };
  GetEvalServices().eventDispatcher = [] { return reinterpret_cast<void*>(GetEventDispatcher()); };
}

// A registry object's event reaches its bound handler.
void RunRegistryEventHandler(BiSymbol* handler, ObjectRef* object,
                             std::span<void* const> arguments,
                             std::span<const int32_t> argumentTypes, void* returnStorage) {
  EventArguments built;
  if (BuildEventArguments(handler, object, false, 0, arguments, built, argumentTypes) != 0) return;
  const uint32_t shownBefore = RunTimeErrorsShown();
  int32_t outcome = 0;
  RunProcedure(handler, built.Pointers(), returnStorage, &outcome);
  // An error inside the handler was shown where it happened; one that kept
  // it from starting (its arguments refused, no stack left) is shown at its
  // line, so that the run counts either. A handler without code ran.
  if (outcome != 0 && RunTimeErrorsShown() == shownBefore)
    ReportEventError(outcome > 0 ? outcome : kTypeMismatch, handler);
}

}  // namespace

int32_t InitEngine() {
  SetRunTimeHooks(MessageText, RaiseError, RaiseErrorWithText, RaiseArithmeticError,
                  InternalErrorAt, GetOptionCompatibility, GetOptionBaseOne,
                  GetOptionCompareText);
  int32_t result = InitSymbolTables();
  if (result != 0) return result;
  InstallSymbolServices();
  InstallCompilerServices();
  // The compiler finds registry names through the interpreter's search list.
  ZbiInstallRegistryServices();
  ZbiSetSearchListSource([](ZiDecl*) -> ZbiSearchList* {
    ZiInterp* interp = ZiInterp::Instance();
    return interp ? interp->SearchList() : nullptr;
  });
  StartEvaluator();
  InstallBuiltIns();
  InstallGeneralCall();
  ZbiInstallObjectServices();
  ZbiSetEventHandlerRunner(RunRegistryEventHandler);
  // Class instances are destroyed through the event dispatch.
  GetObjectRefServices().dispatchDelete = DispatchDeleteEvent;
  return 0;
}

int32_t ResetModule(BiSymbol* module, bool unbind) {
  ResetModuleSymbols(module, unbind);
  return 0;
}

int32_t ResetOpenFiles() {
  ZuEngineModeGuard run(EngineModeRun);
  CloseFilesOfRun();
  return 0;
}

int32_t ResetRunTime(BiSymbol* program) {
  {
    ZuEngineModeGuard run(EngineModeRun);
    // The random generator starts every run from seed 1; every open file is
    // closed and the run's current directory undone.
    ResetRandom();
    EndFilesOfRun();
  }
  // Programs that Shell started and that have ended are reaped.
  PlatformReapEndedPrograms();
  UnbindEventHandlers(program, nullptr, nullptr);
  return 0;
}
