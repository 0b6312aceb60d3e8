#include <strings.h>

#include <vector>

#include "compiler/bicompiler.h"
#include "compiler/bidecl_internal.h"
#include "compiler/biscan.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bideftype.h"
#include "symbols/bideplinks.h"
#include "symbols/bidestroy.h"
#include "symbols/biresolvetype.h"
#include "symbols/bistorage.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_options.h"

// Names used without a declaration: declared implicitly where that is
// allowed, and the object variables and functions the scanner declares.

using namespace decl_internal;

namespace {

// The functions declared implicitly in the current procedure.
std::vector<BiSymbol*>& ImplicitFunctions() {
  static std::vector<BiSymbol*> functions;
  return functions;
}

// Names that the compiler makes begin with "$".
bool IsGeneratedName(const char* name) { return name[0] == '$'; }

BiSymbol* TypeForName(const TokenRecord* token) {
  if (token->declaredType) return BuiltinTypeSymbol(token->declaredType);
  return DefaultTypeForName(NameOf(token));
}

void DeclareImplicitVariable(TokenRecord* token) {
  const char* name = NameOf(token);
  const bool generated = IsGeneratedName(name);
  // The type first: a type no variable can take (a temporary for a user
  // Type value) is refused before the variable exists.
  BiSymbol* type = TypeForName(token);
  BiSymbol* variable = LookupName(name, nullptr, token->declaredType, true, nullptr);
  if (!variable) return;
  variable->kind = kSymbolVariable;
  variable->line = token->position.line;
  variable->column = token->position.column;
  variable->typeSymbol = type;
  const bool reDim = ParseContext.reDim;
  variable->typeCode = reDim ? static_cast<int32_t>(kTypeArray) : type->typeCode;
  variable->size = reDim ? 0 : type->size;
  if (!generated && !(reDim && token->declaredType)) variable->flags |= kFlagDeclaredOnly;
  if (reDim) variable->flags |= kFlagDynamicArray;
  const BiSymbol* procedure = CurrentProcedure();
  const bool staticProcedure = procedure && (procedure->flags & kFlagStaticProcedure);
  // Until its storage is set the variable is on no procedure's list: a
  // refusal there (a name the procedure already uses, a local array under
  // Option Compatibility Strict) abandons the compile, and the variable
  // must not outlive it.
  try {
    SetStorageClass(staticProcedure && !generated ? kStorageModule : kStorageFrame, variable);
  } catch (...) {
    UnlinkName(variable);
    DestroySymbol(variable);
    throw;
  }
  token->symbol = variable;
}

}  // namespace

TokenRecord* ResolveOrDeclareName(TokenRecord* identifier) {
  const char* name = NameOf(identifier);
  if (BiSymbol* found = LookupName(name, nullptr, identifier->declaredType, false, nullptr)) {
    identifier->symbol = found;
    return identifier;
  }
  if (ParseContext.constantValue) {
    BiSymbol* placeholder =
        DeclareConstant(identifier, nullptr, ParseContext.globalDeclaration, false);
    if (placeholder) {
      placeholder->flags |= kFlagDeclaredOnly;
      placeholder->scopeLevel = kScopeProgram;
      UnlinkName(placeholder);
      LinkNameInLevelOrder(placeholder);
    }
    identifier->symbol = placeholder;
    return identifier;
  }
  if (!IsGeneratedName(name)) {
    PointAt(identifier);
    if (GetOptionExplicit() && !ParseContext.reDim) CompileError(kIdentifierNotDefined, name);
    // Only a procedure's body declares names implicitly: not a property's
    // or a Declare's head, where no local list would take the variable.
    const BiSymbol* procedure = CurrentProcedure();
    if (!procedure || procedure->kind != kSymbolProcedure)
      CompileError(strncasecmp(name, "class", 5) == 0 ? kClassNotSupported
                                                      : kUndefinedOutsideProcedure);
  }
  DeclareImplicitVariable(identifier);
  return identifier;
}

void DeclareImplicitObjectVariable(const char* name, const BiSourcePosition& position) {
  if (GetOptionTypeCheckingStatic()) return;
  ScopeState& state = SymbolScopeState();
  const ScopeState saved = state;
  BiSymbol* previous = state.currentScope;
  state.currentScope = CurrentModule();
  state.declarationLevel = kScopeModule;
  TokenRecord* alias = NewTypeNameToken(position, false);
  TokenRecord* token = NewIdentifierToken(name, 0);
  token->position = position;
  DeclarationRecord* record = DeclareVariable(token, nullptr, alias, false, kScopeProgram);
  if (record) {
    BiSymbol* variable = record->symbol;
    variable->flags |= kFlagPublicDeclared;
    variable->storageClass = kStoragePublic;
    AddUsesLink(previous, variable);
    AddUsedByLink(variable, previous);
    ZuFree(record);
  }
  FreeToken(token);
  FreeToken(alias);
  state = saved;
}

void DeclareImplicitFunction(const char* name, const BiSourcePosition& position) {
  if (GetOptionTypeCheckingStatic()) return;
  ScopeState& state = SymbolScopeState();
  const ScopeState saved = state;
  if (BiSymbol* procedure = CurrentProcedure()) {
    state.currentScope = procedure->parent;
    state.declarationLevel = kScopeModule;
  }
  const bool inClass = IsObjectScope(state.currentScope);
  TokenRecord* token = NewIdentifierToken(name, 0);
  token->position = position;
  TokenRecord* head = DeclareProcedureHead(nullptr, kHeadFunction, token, true, true, false, true);
  if (BiSymbol* function = head ? head->symbol : nullptr) {
    function->flags |= kFlagPublicDeclared;
    CompleteDeclare(head, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!inClass) ImplicitFunctions().push_back(function);
  }
  FreeToken(token);
  state = saved;
}

void FreeImplicitDeclarations(bool destroy) {
  std::vector<BiSymbol*>& functions = ImplicitFunctions();
  if (destroy) {
    for (BiSymbol* function : functions) {
      UnlinkName(function);
      DestroySymbol(function);
    }
  }
  functions.clear();
}

TokenRecord* NewTypeNameToken(const BiSourcePosition& position, bool allowControls) {
  TokenRecord* token = NewTempIdentifierToken(0);
  const char* name = NameOf(token);
  BiSymbol* type = allowControls ? ResolveTypeNameOrControl(name, true) : ResolveTypeName(name, true);
  if (type) type->flags |= kFlagAliasType;
  ZuFree(token->payload.cString);
  token->payload = {};
  token->code = kTokenTypeName;
  token->symbol = type;
  token->position = position;
  return token;
}

void InstallDeclarationActions() {
  ScannerActions.declareImplicitObject = DeclareImplicitObjectVariable;
  ScannerActions.declareImplicitFunction = DeclareImplicitFunction;
  ScannerActions.constantValueKnown = ConstantValueKnown;
}
