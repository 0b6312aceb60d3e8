/*
 * Turns a parsed procedure head into a procedure ready for its body. It settles the result type,
 * gives the result and the parameters their frame slots, checks them against an earlier Declare
 * and attaches the procedure to its class or module. It expects the head token to carry the symbol
 * found or made for the name, and it leaves the accessor, not the property, as the current scope.
 * Initializer calls of a constructor wait in a single file-level slot until they are taken for
 * that constructor.
 */
#include "compiler/bidecl_internal.h"
#include "compiler/bistmt.h"
#include "foundation/zuerror.h"
#include "symbols/bidestroy.h"
#include "symbols/biproc.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

// Procedure definitions: the rest of a Sub, Function or Property head whose
// body follows.

using namespace decl_internal;

namespace {

// The base-class initializers of the constructor defined last.
struct ConstructorInitializers {
  BiSymbol* constructor;
  ParseNode* calls;
};
ConstructorInitializers g_initializers{};

// There is one slot, so a second constructor head replaces calls that were not taken before it.
void KeepInitializers(BiSymbol* constructor, ParseNode* calls) {
  g_initializers = {constructor, calls};
}

// A definition after a Declare must repeat its parameters.
bool SameParameters(BiSymbol* declared, const DeclarationRecord* defined) {
  // Both lists must end together; a leftover parameter on either side makes them differ.
  for (; declared && defined; declared = declared->sibling, defined = defined->next)
    if (!ParametersEqual(defined->symbol, declared)) return false;
  return !declared && !defined;
}

bool IsAssignment(int32_t headKind) {
  return headKind == kHeadPropertyLet || headKind == kHeadPropertySet;
}

}  // namespace

ParseNode* TakeConstructorInitializers(BiSymbol* constructor) {
  // Another constructor gets null and leaves the slot as it is. The right one empties it, so the
  // calls are handed over once.
  if (g_initializers.constructor != constructor) return nullptr;
  ParseNode* calls = g_initializers.calls;
  g_initializers = {};
  return calls;
}

BiSymbol* DefineProcedureHead(TokenRecord* modifiers, TokenRecord* head,
                              DeclarationRecord* parameters, TokenRecord* resultType,
                              ParseNode* baseInitializers) {
  BiSymbol* symbol = head->symbol;
  BiSymbol* procedure = HeadProcedure(head);
  if (!symbol || !procedure) return nullptr;
  BiSymbol* property = symbol->kind == kSymbolProperty ? symbol : nullptr;
  const int32_t headKind = head->valueType;
  const uint32_t modifierBits = CheckProcedureModifiers(modifiers, headKind);
  const bool constructor = head->flags & kTokenFlagConstructor;
  BiSymbol* type = nullptr;
  if (constructor) {
    ParseNode* calls = baseInitializers;
    // A constructor has no result type of its own. A type given with its head is turned into an
    // initializer call, which takes the place of the list passed in.
    if (resultType) calls = BuildClassInitializerCall(resultType, nullptr);
    KeepInitializers(procedure, calls);
    type = ConstructorClass(procedure);
  } else {
    if (baseInitializers) {
      PointAt(baseInitializers);
      CompileError(kInitializerNotAllowed);
    }
    type = ResolveResultType(head, resultType);
  }
  PointAt(head);
  // Only existing code counts as a definition, so a procedure symbol that the head has just
  // created passes.
  if (procedure->kind == kSymbolProcedure && procedure->kindWords.procedure.code)
    CompileError(kAlreadyDefined, procedure->name);
  // The old kind and parameters are read now, because the kind is overwritten next and the
  // parameter chain is replaced further down.
  const bool wasDeclared = procedure->kind == kSymbolRoutine;
  BiSymbol* declaredParameters = procedure->kindWords.procedure.parameters;

  procedure->kind = kSymbolProcedure;
  SetProcedureType(procedure, type);
  // Private also applies when the head was declared without its modifiers
  // (a standard module's procedure, storage class 0, compiled without a
  // preload that declared it first).
  const bool visibleOutside =
      procedure->storageClass == kStoragePublic || procedure->storageClass == kStorageNone;
  if (visibleOutside && (modifierBits & kModifierPrivate)) procedure->storageClass = kStorageModule;
  if (modifierBits & kModifierStatic)
    procedure->flags |= kFlagStaticProcedure;
  else
    procedure->flags &= ~kFlagStaticProcedure;
  // The result gets a slot in the procedure's own frame; a procedure without a type needs none.
  if (type) AllocateFrameSlot(procedure, procedure, false, true);
  if ((head->flags & kTokenFlagDestructor) && parameters) CompileError(kDestructorArguments);

  // Me joins the list before the loop, so it gets a slot and is counted like the other parameters.
  parameters = AddMeParameter(procedure, constructor, parameters);
  int32_t count = 0;
  for (DeclarationRecord* record = parameters; record; record = record->next) {
    BiSymbol* parameter = record->symbol;
    // The value of a Let or Set is its last parameter. Its flag is cleared before the comparison
    // below, since a Declare stored it without the flag too.
    if (IsAssignment(headKind) && !record->next) parameter->flags &= ~kFlagByRef;
    parameter->parent = procedure;
    AllocateFrameSlot(parameter, procedure, true, false);
    // With its slot the parameter has storage, which the return clears.
    parameter->flags |= kFlagLocal | kFlagDefined;
    ++count;
  }
  if (wasDeclared) {
    PointAt(head);
    // A Get is checked by its result against a type the property already has, if any; the other
    // heads are checked by their parameters.
    if (headKind == kHeadPropertyGet) {
      if (property && property->typeCode &&
          (property->typeCode != procedure->typeCode || property->typeSymbol != procedure->typeSymbol))
        CompileError(kDefinitionDiffers);
    } else if (!SameParameters(declaredParameters, parameters)) {
      CompileError(kDefinitionDiffers);
    }
  }
  // The declared chain can go only after the comparison above has read it.
  DestroySymbolChain(declaredParameters);
  procedure->kindWords.procedure.parameters = ChainParameters(parameters, &count);
  procedure->kindWords.procedure.parameterCount = count;
  ForgetPendingVariables();
  if (property) SettlePropertyAccessor(property, procedure, headKind, head);

  ScopeState& state = SymbolScopeState();
  // For an accessor it is the property that becomes the member of the class or module.
  BiSymbol* owner = property ? property : procedure;
  BiSymbol* scope = owner->parent;
  if (IsObjectScope(scope) || (scope && ScopeClass(scope))) {
    JoinClass(owner, ScopeClass(scope), head);
  } else if (BiSymbol* module = state.declarationContext) {
    owner->parent = module;
    owner->module = module;
    for (BiSymbol* parameter = procedure->kindWords.procedure.parameters; parameter;
         parameter = parameter->sibling)
      parameter->module = module;
  }
  procedure->flags |= kFlagDefined;
  if (property) {
    property->flags |= kFlagDefined;
    procedure->value = headKind;
    // For a property the head made the property symbol the current scope. The body belongs to the
    // accessor, so the scope moves there.
    state.currentScope = procedure;
    state.declarationLevel = kScopeProcedure;
  }
  return procedure;
}
