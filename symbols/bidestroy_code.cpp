/*
 * Releases what callable and code symbols own: procedures, native procedures, routines, directive
 * records and properties. DestroySymbol picks the function by the symbol's kind and frees the
 * record once it returns, so the work here stops at the contents. Parameter, local and accessor
 * pointers are taken off the owner's words before their symbols are destroyed through
 * DestroySymbol or DestroySymbolChain. Procedures and native procedures share one step for call
 * bindings, implicit variables and dependency links.
 */
#include <cstdlib>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "symbols/bidestroy_internal.h"
#include "symbols/biproccleanup.h"
#include "symbols/bireset.h"
#include "symbols/bisym_objects.h"
#include "symbols/zwbi_options.h"

namespace {

constexpr int32_t kDefTypeLetters = 26;

[[noreturn]] void UnknownDirective(int32_t line) { InternalError(-1, line, "bidestroy"); }

// A program variable that the compiler declared when the procedure used an
// unknown name, and that nothing else uses.
bool IsImplicitVariableOnlyOf(const BiSymbol* symbol, const BiSymbol* procedure) {
  // Both bits must be set; a variable carrying just one of them is kept.
  constexpr uint32_t kImplicit = kFlagDeclaredOnly | kFlagDefined;
  return symbol->kind == kSymbolVariable && (symbol->flags & kImplicit) == kImplicit &&
         symbol->storageClass == kStoragePublic && symbol->scopeLevel == kScopeProgram &&
         symbol->usedBy && symbol->usedBy->symbol == procedure && !symbol->usedBy->next;
}

// What a procedure and a native procedure share: their cached call
// bindings, and, once defined, their implicit variables and links.
void DestroyCallableContents(BiSymbol* callable) {
  ReleaseCallCacheList(callable);
  // Without the defined flag the links are left to FreeSymbolRecord, which removes them for every
  // kind.
  if (!(callable->flags & kFlagDefined)) return;
  // Candidates are collected before any is destroyed: destroying a variable takes it off the
  // `uses` list of its users, which is the very list walked here.
  std::vector<BiSymbol*> implicitVariables;
  for (const SymbolLink* link = callable->uses; link; link = link->next) {
    if (link->symbol && IsImplicitVariableOnlyOf(link->symbol, callable))
      implicitVariables.push_back(link->symbol);
  }
  for (BiSymbol* variable : implicitVariables) DestroySymbol(variable);
  // This must follow the loop above, because the implicit variables are found through these links.
  RemoveDependencyLinks(callable);
}

// Labels live in a table of the module and are matched to the procedure by scope. A freed slot
// becomes null and the others keep their index, so every walk of the table has to skip null slots.
void FreeProcedureLabels(BiSymbol* procedure) {
  BiSymbol* module = procedure->module;
  if (!module || module->kind != kSymbolModule) return;
  ModuleWords& words = module->kindWords.module;
  for (intptr_t i = 0; i < words.labelsInUse; ++i) {
    LabelRecord* label = words.labels[i];
    if (!label || label->scope != procedure) continue;
    ZuFree(label->name);
    ZuFree(label);
    words.labels[i] = nullptr;
  }
}

void ClearDefTypes(BiSymbol* module, uint32_t letterMask) {
  int32_t* defTypes = module->kindWords.module.defTypes;
  if (!defTypes) return;
  for (int32_t letter = 0; letter < kDefTypeLetters; ++letter) {
    // Bit 0 stands for the first entry: a mask of 5 (binary 101) resets entries 0 and 2 and leaves
    // the other 24 alone.
    if (letterMask & (1u << letter)) defTypes[letter] = 0;
  }
}

}  // namespace

// The block must not be null. The dispatch words go back through std::free, unlike the ZuFree
// buffers around them, and the cleanup table is reached through the block, so the block itself
// goes last.
void FreeCodeBlock(CodeBlock* code) {
  ZuFree(code->lines);
  ZuFree(code->code);
  std::free(code->dispatchWords);
  FreeLocalCleanupTable(code);
  ZuFree(code);
}

void DestroyProcedureContents(BiSymbol* procedure) {
  DestroyCallableContents(procedure);
  if (!(procedure->flags & kFlagDefined)) return;
  ProcedureWords& words = procedure->kindWords.procedure;
  if (procedure->flags & kFlagEventOrParameterList) {
    ZuFree(words.handlerObjectName);
    ZuFree(words.handlerEventName);
    words.handlerObjectName = words.handlerEventName = nullptr;
  }
  if (CodeBlock* code = words.code) {
    // Both services are called while the procedure still has its code block; freeing the block
    // first would leave them a procedure whose code pointer dangles.
    const ZuEngineServices& services = ZuGetEngineServices();
    if (services.releaseCallPlanCache) services.releaseCallPlanCache(procedure);
    if (services.removeBreakpoints) services.removeBreakpoints(procedure);
    FreeCodeBlock(code);
    words.code = nullptr;
  }
  BiSymbol* locals = words.locals;
  BiSymbol* parameters = words.parameters;
  // Clearing both words first means nothing that looks at the procedure meanwhile meets a
  // half-freed list.
  words.locals = words.parameters = nullptr;
  DestroySymbolChain(locals);
  DestroySymbolChain(parameters);
  FreeProcedureLabels(procedure);
}

// A native procedure's kind words are not a procedure's: its entry is an
// address, not a code block, and it has no locals or labels.
void DestroyNativeContents(BiSymbol* native) {
  NativeWords& words = native->kindWords.native;
  BiSymbol* parameters = words.parameters;
  // Parameters go whether or not the native procedure is defined, since the shared step returns
  // early for an undefined one.
  words.parameters = nullptr;
  DestroySymbolChain(parameters);
  // The entry has an object-table slot of its own, separate from the symbol's object number, which
  // FreeSymbolRecord clears.
  ClearObject(static_cast<int32_t>(words.entryNumber));
  DestroyCallableContents(native);
}

// The symbol list of a routine named "_new" in kind word 4 has no layout
// this system defines; it is left alone.
void DestroyRoutineContents(BiSymbol* routine) {
  RemoveDependencyLinks(routine);
  RoutineWords& words = routine->kindWords.routine;
  BiSymbol* parameters = words.parameters;
  words.parameters = nullptr;
  DestroySymbolChain(parameters);
  if (routine->flags & kFlagExternal) {
    // The binding is released while the library name, alias and binding words are still in place,
    // and those are freed afterwards.
    if (auto release = ZuGetEngineServices().releaseExternalBinding) release(routine);
    ZuFree(words.libraryName);
    ZuFree(words.aliasName);
    ZuFree(words.externalBinding);
    words.libraryName = words.aliasName = nullptr;
    words.externalBinding = nullptr;
  } else if (!NamesEqual(routine->name, "_new")) {
    ZuFree(words.aliasName);
    words.aliasName = nullptr;
  }
}

// A directive record undoes its directive in its module.
void DestroyCodeBlockContents(BiSymbol* codeBlock) {
  CodeBlockWords& words = codeBlock->kindWords.codeBlock;
  BiSymbol* module = codeBlock->module;
  switch (words.directiveKind) {
    case kDirectiveCode:
      // A record with type code 0 keeps its block untouched here, even when the code word is set.
      if (codeBlock->typeCode && words.code) {
        FreeCodeBlock(words.code);
        words.code = nullptr;
      }
      return;
    case kDirectiveDefType:
      if (module) ClearDefTypes(module, words.letterMask);
      return;
    case kDirectiveOptionCompare:
      // Just this option's bit is cleared, so the module's other options survive the removal of
      // one directive.
      if (module) module->kindWords.module.optionFlags &= ~kOptionCompareText;
      return;
    case kDirectiveOptionBase:
      if (module) module->kindWords.module.optionFlags &= ~kOptionBaseOne;
      return;
    case kDirectiveOptionExplicit:
      if (module) module->kindWords.module.optionFlags &= ~kOptionExplicit;
      return;
    default:
      UnknownDirective(__LINE__);
  }
}

void DestroyPropertyContents(BiSymbol* property) {
  PropertyWords& words = property->kindWords.property;
  BiSymbol* accessors[] = {words.getAccessor, words.letAccessor, words.setAccessor};
  words.getAccessor = words.letAccessor = words.setAccessor = nullptr;
  // An absent accessor is null, which DestroySymbol ignores, so a property with only a getter
  // needs no special case.
  for (BiSymbol* accessor : accessors) DestroySymbol(accessor);
  RemoveDependencyLinks(property);
  if (property->typeCode == kTypeArray) FreeDimensions(property);
}
