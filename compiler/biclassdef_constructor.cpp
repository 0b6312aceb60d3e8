#include "compiler/biclassdef.h"
#include "compiler/bidecl_internal.h"
#include "compiler/bistmt.h"
#include "symbols/biclass.h"
#include "symbols/zinterp_preload.h"

// The constructor of a class that inherits but has none of its own: the
// one an empty Sub New() at the class header would give, so that New
// builds the base parts through the constructor's prologue. The
// declarations pass declares it, as it declares a written Sub New.

using namespace decl_internal;

namespace {

// A base whose part this program's code builds: not a registry class, not
// the Object type.
bool HasBasicBase(const BiSymbol* classSymbol) {
  for (const BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next) {
    const BiSymbol* base = entry->baseClass;
    if (base && !(base->flags & kFlagExternal) && !IsObjectType(base)) return true;
  }
  return false;
}

// No constructor, or only the declaration the declarations pass made.
bool LacksConstructor(const BiSymbol* classSymbol, bool declareOnly) {
  const BiSymbol* constructor = classSymbol->kindWords.type.constructor;
  if (!constructor) return true;
  return !declareOnly && constructor->kind == kSymbolRoutine &&
         !(constructor->flags & kFlagExternal) &&
         constructor->kindWords.procedure.parameterCount == 0;
}

void DefineEmptyBody(TokenRecord* head, const BiSourcePosition& position) {
  BiSymbol* procedure = DefineProcedureHead(nullptr, head, nullptr, nullptr, nullptr);
  ForgetPendingVariables();
  if (!procedure) return;
  AppendStatement(BeginProcedure(procedure, position));
  AppendStatement(NewStatementNodeAtToken(head));
  TokenRecord* end = NewToken();
  end->code = kTokenSub;
  end->position = position;
  EndProcedure(end, position);
  FreeToken(end);
}

}  // namespace

void SupplyInheritingConstructor(BiSymbol* classSymbol) {
  const bool declareOnly = PreloadPassActive();
  if (IsFormClass(classSymbol) || !HasBasicBase(classSymbol) ||
      !LacksConstructor(classSymbol, declareOnly))
    return;
  // Errors of the constructor (a base that needs arguments) are reported
  // at the class header.
  const BiSourcePosition position{classSymbol->line, classSymbol->column, 0};
  TokenRecord* name = NewIdentifierToken("New", 0);
  name->position = position;
  // The head is the name token, renamed as a constructor's.
  TokenRecord* head = DeclareProcedureHead(nullptr, kHeadSub, name, false, declareOnly, false, false);
  if (head && declareOnly) {
    CompleteDeclare(head, nullptr, nullptr, nullptr, nullptr, nullptr);
    ForgetPendingVariables();
  } else if (head) {
    DefineEmptyBody(head, position);
  }
  FreeToken(name);
}
