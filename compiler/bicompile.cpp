#include "compiler/bicompile.h"

#include <new>

#include "compiler/biclassdef.h"
#include "compiler/bicompiler.h"
#include "compiler/bierrpos.h"
#include "compiler/biexpr.h"
#include "compiler/bigen.h"
#include "compiler/bigrammar.h"
#include "compiler/biparse.h"
#include "compiler/biscan.h"
#include "compiler/bisource.h"
#include "compiler/bistmt.h"
#include "compiler/bitree.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "foundation/zuformat.h"
#include "symbols/bidestroy.h"
#include "symbols/bilabel.h"
#include "symbols/biprocscope.h"
#include "symbols/biresolvestate.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"
#include "symbols/zinterp_preload.h"
#include "symbols/zwbi_options.h"
#include "values/typecodes.h"

namespace {

// For the length of one compile: where names are declared, and the scanner
// state that belongs to the text. However the compile ends, the scanner is
// closed and the scope and declaration level the caller had come back.
class CompileFrame {
public:
  CompileFrame() : saved_(SymbolScopeState()) {}
  ~CompileFrame() {
    CloseScanner();
    ScannerShared = {};
    ErrorPositionNode = nullptr;
    ErrorPositionToken = nullptr;
    ScopeState& state = SymbolScopeState();
    state.currentScope = saved_.currentScope;
    state.declarationLevel = saved_.declarationLevel;
  }
  CompileFrame(const CompileFrame&) = delete;
  CompileFrame& operator=(const CompileFrame&) = delete;

private:
  ScopeState saved_;
};

// Reports a compile message that the compile cannot go on from; the compile
// is already being abandoned.
void ReportAbandoning(int32_t number) {
  try {
    CompileError(number);
  } catch (const ZuCompileAbandon&) {
  }
}

// Runs a step of the compile in compile mode: a compile error (or an
// internal error, which counts as one while compiling) abandons it.
template <typename Step>
int32_t Abandonable(Step step) {
  try {
    return step();
  } catch (const ZuCompileAbandon& abandon) {
    return abandon.value;
  } catch (const std::bad_alloc&) {
    ReportAbandoning(kInsufficientMemory);
    return kCompileFailed;
  }
}

// Makes the scope of the compile current: a procedure (its parameters and
// locals back in the name table) or the caller's module.
void EnterCompileScope(BiSymbol* scope) {
  ScopeState& state = SymbolScopeState();
  if (scope) {
    state.declarationLevel = kScopeProcedure;
    state.currentScope = scope;
    ReopenProcedureScope();
    return;
  }
  // The text may state Option Base again; the base in force stays.
  SetOptionBase(0, GetOptionBaseOne() ? 1 : 0);
  state.declarationLevel = kScopeModule;
}

// The type a procedure scope lies in when that type is its module's own
// class: the scope walk goes on from the module.
BiSymbol* EnclosingScope(const BiSymbol* scope) {
  BiSymbol* parent = scope->parent;
  if (parent && parent->kind == kSymbolType && parent->module &&
      parent->module->typeSymbol == parent)
    return parent->module;
  return parent;
}

// A property accessor left open lets go of its property first, which is
// destroyed on its own and would destroy the accessor again.
void DetachFromProperty(BiSymbol* accessor) {
  BiSymbol* property = accessor->parent;
  if (!property || property->kind != kSymbolProperty) return;
  PropertyWords& words = property->kindWords.property;
  for (BiSymbol** slot : {&words.getAccessor, &words.letAccessor, &words.setAccessor})
    if (*slot == accessor) *slot = nullptr;
}

// Destroys a scope the preload pass leaves open, and first the names made
// in it that it does not hold itself (a Public variable inside a
// procedure, a constant or directive inside a class).
void DestroyOpenScope(BiSymbol* scope) {
  DestroyNamesLeftIn(scope);
  DestroySymbol(scope);
}

// The pre-scanned declarations of a module may leave procedure headers
// open that no End statement closed: back to the module, destroying the
// innermost and the outermost scope left.
void CloseOpenPreloadScopes() {
  ScopeState& state = SymbolScopeState();
  BiSymbol* scope = state.currentScope;
  if (!scope || scope->kind == kSymbolModule) return;
  BiSymbol* innermost = scope;
  BiSymbol* outermost = scope;
  while (scope && scope->kind != kSymbolModule) {
    outermost = scope;
    scope = EnclosingScope(scope);
    state.currentScope = scope;
  }
  DetachFromProperty(innermost);
  DestroyOpenScope(innermost);
  if (outermost != innermost) DestroyOpenScope(outermost);
}

void LeaveCompileScope(BiSymbol* scope) {
  if (scope)
    CloseProcedureScope(scope);
  else if (PreloadPassActive())
    CloseOpenPreloadScopes();
}

// A procedure whose head failed before it was defined keeps the lists the
// head made (a constructor's Me, parameters already chained), which its
// destruction leaves alone while it is undefined: they are freed here.
void FreeUndefinedProcedureLists(BiSymbol* procedure) {
  if (!procedure || procedure->kind != kSymbolProcedure || (procedure->flags & kFlagDefined))
    return;
  ProcedureWords& words = procedure->kindWords.procedure;
  BiSymbol* locals = words.locals;
  BiSymbol* parameters = words.parameters;
  words.locals = words.parameters = nullptr;
  words.parameterCount = 0;
  DestroySymbolChain(locals);
  DestroySymbolChain(parameters);
}

// The procedure (or property) a module compile was abandoned in: its
// parameters and locals leave the name table as at its End statement.
void CloseAbandonedProcedure(BiSymbol* scope) {
  if (!scope) return;
  if (scope->kind == kSymbolProcedure) {
    CloseProcedureScope(scope);
    FreeUndefinedProcedureLists(scope);
  } else if (scope->kind == kSymbolProperty) {
    CloseProcedureScope(scope);
    const PropertyWords& words = scope->kindWords.property;
    for (BiSymbol* accessor : {words.letAccessor, words.setAccessor, words.getAccessor})
      FreeUndefinedProcedureLists(accessor);
  } else if (scope->kind == kSymbolRoutine && !(scope->flags & kFlagExternal)) {
    // A procedure the preload declared is a routine until its head is read
    // whole: the Me that a constructor's failed head linked to it goes.
    CloseProcedureScope(scope);
    BiSymbol* locals = scope->kindWords.procedure.locals;
    scope->kindWords.procedure.locals = nullptr;
    DestroySymbolChain(locals);
  }
}

bool OnLocalList(const BiSymbol* scope, const BiSymbol* symbol) {
  if (!scope || scope->kind != kSymbolProcedure) return false;
  for (const BiSymbol* local = scope->kindWords.procedure.locals; local; local = local->sibling)
    if (local == symbol) return true;
  return false;
}

// A pending variable marked as bound in a frame before a procedure's list
// took it (the parameters of a head that failed) is the pending list's to
// free; a local on the procedure's list stays the procedure's.
void ReleaseUnlistedLocals(const BiSymbol* scope) {
  for (DeclarationRecord* record = PendingDeclarations.variables; record; record = record->next) {
    BiSymbol* symbol = record->symbol;
    if (symbol && (symbol->flags & kFlagLocal) && !OnLocalList(scope, symbol))
      symbol->flags &= ~kFlagLocal;
  }
}

// Frees what an abandoned compile left half built: the nodes, tokens,
// pending declarations and lists, open blocks and generator buffers, each
// once. Symbols that a declaration hook holds are its to free.
void ClearHalfBuiltState(BiSymbol* entryScope) {
  BiSymbol* abandoned = SymbolScopeState().currentScope;
  FreeErrorFormatBuffer();
  FreeLiveNodes();
  ErrorPositionNode = nullptr;
  ResetScanner();
  ErrorPositionToken = nullptr;
  ResetStatementBlocks();
  FreePendingTypeMembers();
  ReleaseUnlistedLocals(abandoned);
  FreePendingVariables(true);
  FreePendingBounds();
  FreeImplicitDeclarations(false);
  ResetParseContext();
  ResetGenerator();
  ParseContext.typeDefinition = false;
  ParseContext.classHeader = false;
  ParseContext.reDim = false;
  ParseContext.objectStatement = false;
  ReferenceFlags = {};
  ExpectedResultType = 0;
  ResolutionState() = {};
  if (abandoned != entryScope) CloseAbandonedProcedure(abandoned);
}

// The compile of the input the scanner was connected to. What is half
// built is freed before the scope of the compile is left, so that no
// pending symbol is on a list that leaving frees too.
int32_t CompileInput(BiSymbol* scope) {
  CompileFrame frame;
  ZuEngineModeGuard compiling(EngineModeCompile);
  ResetLabelIndex();
  ForgetClassesDefined();
  ScannerShared.memberContext = nullptr;
  const auto clear = [scope] {
    ClearHalfBuiltState(scope);
    return kCompileDone;
  };
  int32_t result = Abandonable([scope] {
    EnterCompileScope(scope);
    return ParseSource();
  });
  if (result != kCompileDone) Abandonable(clear);
  const int32_t left = Abandonable([scope] {
    LeaveCompileScope(scope);
    return kCompileDone;
  });
  if (result == kCompileDone && left != kCompileDone) {
    result = left;
    Abandonable(clear);
  }
  return result;
}

}  // namespace

int32_t CompileString(BiSymbol* scope, char* text, bool cOutput) {
  if (!text || !*text) return kCompileDone;
  SetSourceString("(noname)", text);
  if (cOutput)
    ZuPrintf(MessageText(kNotImplementedMessage), "'C' code generation", 4970, "biparse");
  return CompileInput(scope);
}

int32_t CompileFile(BiSymbol* scope, const char* path, bool /*cOutput*/) {
  if (!OpenSourceFile(path)) return kCompileNoSource;
  return CompileInput(scope);
}

int32_t CompileExpression(BiSymbol* scope, char* text, bool cOutput, int32_t* type) {
  const bool savedModuleCode = ParseContext.moduleCode;
  const bool savedObjectStatement = ParseContext.objectStatement;
  const ReferenceBuilderFlags savedReferenceFlags = ReferenceFlags;
  ParseContext.moduleCode = true;
  ExpectedResultType = *type;
  // An expression wanted as an object is an object reference, as the
  // operand of Set is.
  if (*type == kTypeObject || *type == kTypeAddress) {
    ParseContext.objectStatement = true;
    ReferenceFlags.defaultMembersOff = true;
  }
  const int32_t result = CompileString(scope, text, cOutput);
  if (result == kCompileDone) *type = ExpectedResultType ? ExpectedResultType : kTypeNone;
  ExpectedResultType = 0;
  ParseContext.objectStatement = savedObjectStatement;
  ReferenceFlags = savedReferenceFlags;
  ParseContext.moduleCode = savedModuleCode;
  return result;
}
