/*
 * Holds the single table of evaluation services and wraps some of its entries, so that callers
 * need not test for an absent one. Planting and removing breaks then do nothing, a hook lookup
 * yields NULL, and reading an object's value raises an error.
 */
#include "interpreter/bievservices.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"

namespace {
EvalServices g_services = {};
}  // namespace

EvalServices& GetEvalServices() { return g_services; }

void PlantReturnBreak(BiSymbol* procedure) {
  if (procedure && g_services.plantReturnBreak) g_services.plantReturnBreak(procedure);
}

void PlantStepBreaks(BiSymbol* procedure, bool everyStatement) {
  if (procedure && g_services.plantStepBreaks) g_services.plantStepBreaks(procedure, everyStatement);
}

void RemoveStepBreaksIfStepping(BiSymbol* procedure) {
  if (procedure && (procedure->classFlags & kClassStepBreaks) && g_services.removeStepBreaks)
    g_services.removeStepBreaks(procedure);
}

ProgramHook FindProgramHook(BiSymbol* module, int32_t hookType) {
  return g_services.programHook ? g_services.programHook(module, hookType) : nullptr;
}

void TakeObjectDefaultValue(VARIANT* variant) {
  auto* object = static_cast<ObjectRef*>(variant->byref);
  VariantInit(variant);
  // The reference was saved before VariantInit wiped it, and its use is handed over before
  // anything below can raise.
  if (object) DropUseAtStatementEnd(object);
  if (!g_services.objectDefaultValue) RaiseError(kValueUndefined);
  g_services.objectDefaultValue(variant, object);
}
