/*
 * Answers where the compiler is by reading the shared ScopeState, and links finished heads into
 * their surroundings. HeadProcedure finds the procedure or accessor behind a head, ChainParameters
 * turns its records into a symbol list, JoinClass enters it in its class, and LeaveProcedureScope
 * moves the shared scope back out.
 */
#include "compiler/bidecl_internal.h"
#include "compiler/bisource.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_scope.h"
#include "symbols/zwbi_hooks.h"

// Where the declaration actions are: the current scope, the class that
// procedures join, and the move back out of a procedure head.

namespace decl_internal {

BiSymbol* CurrentScope() { return SymbolScopeState().currentScope; }

// A property counts here as well, so a caller that needs a procedure with a body must test the
// kind itself, as ResolveOrDeclareName does.
BiSymbol* CurrentProcedure() {
  BiSymbol* scope = CurrentScope();
  if (!scope) return nullptr;
  switch (scope->kind) {
    case kSymbolProcedure:
    case kSymbolRoutine:
    case kSymbolProperty: return scope;
    default: return nullptr;
  }
}

// The type code matters as much as the kind: a type symbol that is a user Type does not count.
bool IsObjectScope(const BiSymbol* scope) {
  return scope && scope->typeCode == kTypeObject &&
         (scope->kind == kSymbolModule || scope->kind == kSymbolType);
}

bool InClassDefinition() {
  const BiSymbol* scope = CurrentScope();
  return scope && scope->kind == kSymbolType && scope->typeCode == kTypeObject;
}

BiSymbol* ScopeClass(const BiSymbol* scope) {
  if (!IsObjectScope(scope)) return nullptr;
  return scope->kind == kSymbolType ? const_cast<BiSymbol*>(scope) : scope->typeSymbol;
}

// The slot is returned by reference so that a caller can fill it. Any kind other than Let and Set
// gets the Get slot.
BiSymbol*& AccessorSlot(BiSymbol* property, int32_t headKind) {
  PropertyWords& words = property->kindWords.property;
  if (headKind == kHeadPropertyLet) return words.letAccessor;
  if (headKind == kHeadPropertySet) return words.setAccessor;
  return words.getAccessor;
}

// The result is null for a property whose accessor of this kind has not been set.
BiSymbol* HeadProcedure(const TokenRecord* head) {
  BiSymbol* symbol = head->symbol;
  if (symbol && symbol->kind == kSymbolProperty) return AccessorSlot(symbol, head->valueType);
  return symbol;
}

namespace {

bool OnList(const BiSymbol* list, const BiSymbol* symbol) {
  for (; list; list = list->sibling)
    if (list == symbol) return true;
  return false;
}

// The symbol must not be on the list yet: clearing its `sibling` would cut off those behind it.
// JoinClass checks with OnList first.
void AppendToList(BiSymbol*& list, BiSymbol* symbol) {
  BiSymbol** link = &list;
  while (*link) link = &(*link)->sibling;
  symbol->sibling = nullptr;
  *link = symbol;
}

bool HasOtherDefault(const BiSymbol* list, const BiSymbol* symbol) {
  for (; list; list = list->sibling)
    if (list != symbol && (list->flags & kFlagDefaultMember)) return true;
  return false;
}

}  // namespace

void JoinClass(BiSymbol* procedure, BiSymbol* classSymbol, const TokenRecord* head) {
  if (!classSymbol) return;
  TypeWords& words = classSymbol->kindWords.type;
  if (head->flags & kTokenFlagConstructor) {
    words.constructor = procedure;
    return;
  }
  if (head->flags & kTokenFlagDestructor) {
    words.destructor = procedure;
    return;
  }
  // A class has one default member across properties and methods, so both lists are searched. The
  // procedure itself is left out, which lets a definition follow its own Declare.
  if ((procedure->flags & kFlagDefaultMember) &&
      (HasOtherDefault(words.properties, procedure) || HasOtherDefault(words.methods, procedure))) {
    PointAt(const_cast<TokenRecord*>(head));
    CompileError(kDefaultAlreadyDefined);
  }
  BiSymbol*& list = procedure->kind == kSymbolProperty ? words.properties : words.methods;
  // A procedure may come here twice, for its Declare and its definition, or once per accessor for
  // a property, but is listed once.
  if (!OnList(list, procedure)) AppendToList(list, procedure);
}

void LeaveProcedureScope(BiSymbol* procedure) {
  ScopeState& state = SymbolScopeState();
  BiSymbol* parent = procedure->parent;
  BiSymbol* module = CurrentModule();
  // Procedures of a class module have the class as parent, while the scope to return to is the
  // module that holds it.
  if (module && parent && module->typeSymbol == parent) parent = module;
  state.currentScope = parent;
  state.declarationLevel = kScopeModule;
}

// The records are gone afterwards, so a pointer to them, such as PendingDeclarations.variables,
// must not be used again. The symbols live on; an empty list gives null and a count of 0.
BiSymbol* ChainParameters(DeclarationRecord* list, int32_t* count) {
  BiSymbol* first = nullptr;
  BiSymbol** link = &first;
  *count = 0;
  while (list) {
    DeclarationRecord* next = list->next;
    *link = list->symbol;
    list->symbol->sibling = nullptr;
    link = &list->symbol->sibling;
    ++*count;
    ZuFree(list);
    list = next;
  }
  return first;
}

void ReportDeclaration(BiSymbol* symbol, const BiSourcePosition& position) {
  CallDeclarationEndHook(symbol, SourceStringOffset(), position.line, position.column);
}

}  // namespace decl_internal
