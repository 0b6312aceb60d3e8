/*
 * Finishes a Declare statement once its head, Lib and Alias texts, parameters and result have been
 * read. The head token carries the symbol and the flags that steer the work. A first declaration
 * has its type, library texts and parameter chain stored in the procedure symbol, while a head
 * marked as matched is only compared with what that symbol already holds. Both paths take the
 * parameter names out of the name table, since no body follows that could use them, and both leave
 * the procedure scope that the head entered.
 */
#include <strings.h>

#include <cstring>

#include "compiler/bidecl_internal.h"
#include "compiler/bimemory.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bideftype.h"
#include "symbols/bidestroy.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"

// Declare statements: the rest of a declared procedure's head after its
// name, with Lib, Alias, parameters and result.

using namespace decl_internal;

namespace {

// A String token's text as a new NUL-terminated block.
char* CopyTokenText(const TokenRecord* token) {
  // The extra zeroed byte is the terminator, so an empty token gives a block holding just a NUL,
  // not a null pointer.
  const uint32_t length = token->payload.string.length & BiStringLengthMask;
  auto* text = static_cast<char*>(CompilerAllocZeroed(length + 1));
  if (length) std::memcpy(text, token->payload.string.text, length);
  return text;
}

// A missing token matches only a missing stored text. The lengths are compared first because
// strncasecmp alone would accept a prefix: "user32.dll" (10) against a token "user32" (6) fails
// there. Case is ignored.
bool SameText(const char* a, const TokenRecord* token) {
  if (!token) return !a;
  if (!a) return false;
  const uint32_t length = token->payload.string.length & BiStringLengthMask;
  return std::strlen(a) == length && strncasecmp(a, token->payload.string.text, length) == 0;
}

// String parameters passed by value to a Lib routine are NUL-terminated.
void UseCStrings(BiSymbol* parameter) {
  if (parameter->typeCode != kTypeString || (parameter->flags & kFlagByRef)) return;
  parameter->typeCode = kTypeCString;
  parameter->typeSymbol = BuiltinTypeSymbol(kTypeCString);
  parameter->size = TypeSize(kTypeCString);
}

void UnlinkParameters(DeclarationRecord* list) {
  for (; list; list = list->next) UnlinkName(list->symbol);
}

// The result a Declare names, without the checks of a first declaration.
BiSymbol* NamedResult(const TokenRecord* head, const TokenRecord* result, const BiSymbol* procedure) {
  // A null result here means that the procedure returns nothing. Otherwise an explicit type comes
  // first, then the name's suffix, then the default type for the name.
  if (result) return result->symbol;
  const int32_t headKind = head->valueType;
  if (headKind == kHeadSub || headKind == kHeadPropertyLet || headKind == kHeadPropertySet ||
      procedure->typeCode == kTypeNone)
    return nullptr;
  return head->declaredType ? BuiltinTypeSymbol(head->declaredType)
                            : DefaultTypeForName(NameOf(head));
}

bool SameResult(BiSymbol* procedure, BiSymbol* type) {
  if (!type) return procedure->typeCode == kTypeNone;
  SettleUserTypeResult(procedure, type);
  return procedure->typeSymbol == type && procedure->typeCode == type->typeCode;
}

// A Declare of a routine declared before repeats it exactly; its new
// parameters are then dropped.
void CheckRepeatedDeclare(TokenRecord* head, TokenRecord* library, TokenRecord* alias,
                          DeclarationRecord* parameters, TokenRecord* result) {
  BiSymbol* procedure = HeadProcedure(head);
  // The new names go first, because their symbols are destroyed below and must not stay linked.
  UnlinkParameters(parameters);
  int32_t count = 0;
  BiSymbol* list = ChainParameters(parameters, &count);
  bool same = SameResult(procedure, NamedResult(head, result, procedure));
  if (procedure->kind == kSymbolRoutine) {
    const RoutineWords& words = procedure->kindWords.routine;
    same = same && SameText(words.libraryName, library) && SameText(words.aliasName, alias);
  }
  // The loop stops at the end of the shorter list, so two parameters against three can still leave
  // "same" true. The count check after it catches that case.
  BiSymbol* old = procedure->kindWords.procedure.parameters;
  for (BiSymbol* fresh = list; same && fresh && old; fresh = fresh->sibling, old = old->sibling) {
    // The stored parameters were converted when the Lib routine was first declared. Without the
    // same conversion a repeated by-value String would compare as a different type.
    if (library) UseCStrings(fresh);
    same = ParametersEqual(fresh, old);
  }
  const bool sameCount = same && count == procedure->kindWords.procedure.parameterCount;
  // Only the new chain is destroyed; the procedure keeps its old one.
  DestroySymbolChain(list);
  ForgetPendingVariables();
  if (!sameCount) {
    PointAt(head);
    CompileError(kDeclareDiffers);
  }
  LeaveProcedureScope(head->symbol);
}

}  // namespace

void CompleteDeclare(TokenRecord* head, TokenRecord* library, TokenRecord* alias,
                     DeclarationRecord* parameters, TokenRecord* resultType,
                     ParseNode* baseInitializers) {
  BiSymbol* symbol = head->symbol;
  BiSymbol* procedure = HeadProcedure(head);
  if (!symbol || !procedure) return;
  BiSymbol* property = symbol->kind == kSymbolProperty ? symbol : nullptr;
  const bool constructor = head->flags & kTokenFlagConstructor;
  if (property && (library || alias)) {
    PointAt(library ? library : alias);
    CompileError(kLibOnProperty);
  }
  if (alias && !library) {
    PointAt(alias);
    CompileError(kAliasWithoutLib);
  }
  // A Lib routine gets no Me. This comes before the branch for repeated declarations, so that Me
  // is counted alike in the new and the stored list.
  if (!library) parameters = AddMeParameter(procedure, constructor, parameters);
  // A matched head must return here, before the steps below overwrite the type, texts and
  // parameters of the first declaration.
  if (head->flags & kTokenFlagMatchedDeclare) {
    CheckRepeatedDeclare(head, library, alias, parameters, resultType);
    return;
  }
  if (constructor) {
    // The initializers run with the constructor's body; a declaration only
    // names them.
    FreeParseNodeList(baseInitializers);
    if (BiSymbol* classSymbol = ConstructorClass(procedure)) SetProcedureType(procedure, classSymbol);
  } else {
    if (baseInitializers) {
      PointAt(baseInitializers);
      CompileError(kInitializerNotAllowed);
    }
    SetProcedureType(procedure, ResolveResultType(head, resultType));
  }
  if (library) {
    procedure->flags |= kFlagExternal;
    procedure->kindWords.routine.libraryName = CopyTokenText(library);
    if (alias) procedure->kindWords.routine.aliasName = CopyTokenText(alias);
    for (DeclarationRecord* record = parameters; record; record = record->next)
      UseCStrings(record->symbol);
  }
  // A Let or Set accessor takes its value by value, as its definition will.
  const bool assignment = head->valueType == kHeadPropertyLet || head->valueType == kHeadPropertySet;
  // The assigned value is the last parameter: in Property Let Item(i, v) only v loses its
  // by-reference flag.
  if (property && assignment && parameters) {
    DeclarationRecord* value = parameters;
    while (value->next) value = value->next;
    value->symbol->flags &= ~kFlagByRef;
  }
  UnlinkParameters(parameters);
  int32_t count = 0;
  procedure->kindWords.procedure.parameters = ChainParameters(parameters, &count);
  procedure->kindWords.procedure.parameterCount = count;
  ForgetPendingVariables();
  if (property) SettlePropertyAccessor(property, procedure, head->valueType, head);
  // The scope is left before CurrentScope is asked, so that the answer is the enclosing scope and
  // not the procedure. An accessor is represented there by its property symbol.
  LeaveProcedureScope(symbol);
  if (IsObjectScope(CurrentScope())) JoinClass(symbol, ScopeClass(CurrentScope()), head);
  ReportDeclaration(symbol, head->position);
}
