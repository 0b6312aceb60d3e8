/*
 * Declares parameters, puts a hidden Me before a class member's list, settles function result
 * types and compares the lists of heads that must agree. NewParameter does the declaring, for Me
 * as well. Refusals go through CompileError, usually after PointAt has set the position, and the
 * code behind such a call relies on it not returning. Comparing is not read-only: ParametersEqual
 * and ResolveResultType first update a type recorded as an object that has since become a user
 * Type.
 */
#include <cstring>
#include <memory>

#include "compiler/bidecl_internal.h"
#include "compiler/binodekinds.h"
#include "foundation/zuerror.h"
#include "symbols/biclass.h"
#include "symbols/bideftype.h"
#include "symbols/bidestroy.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "values/bistringvalue.h"
#include "values/typecodes.h"

// Parameters, the implicit "Me" parameter, procedure results and the
// comparison of parameter lists.

using namespace decl_internal;

namespace {

// Types passed only by reference and never given a default: user Types,
// objects and arrays.
bool IsReferenceOnlyType(int32_t typeCode) {
  return typeCode == kTypeUserType || typeCode == kTypeObject || typeCode == kTypeArray;
}

// A placeholder class that has become a user Type stands for that Type.
void SettleUserTypeParameter(BiSymbol* parameter) {
  BiSymbol* type = parameter->typeSymbol;
  if (parameter->typeCode == kTypeObject && type && type->typeCode == kTypeUserType) {
    parameter->typeCode = kTypeUserType;
    parameter->size = type->size;
  }
}

// Both values are read with a's type code, so the codes must already be known to be equal;
// ParametersEqual tests them first.
bool SameStoredValue(const BiSymbol* a, const BiSymbol* b) {
  return ConstantValuesEqual(a->typeCode, a->kindWords.variable.storedValue,
                             b->kindWords.variable.storedValue);
}

bool SameTypeSymbol(const BiSymbol* a, const BiSymbol* b) {
  const BiSymbol* x = a->typeSymbol;
  const BiSymbol* y = b->typeSymbol;
  if (x == y) return true;
  // Each pass over "As Object" makes an alias type of its own.
  if (x && y && ((x->flags | y->flags) & kFlagAliasType) && ClassOfValue(a) == ClassOfValue(b))
    return true;
  // Two separate symbols also match by name, but only when both are flagged kFlagDeclaredOnly.
  return x && y && (x->flags & kFlagDeclaredOnly) && (y->flags & kFlagDeclaredOnly) &&
         NamesEqual(x->name, y->name);
}

// One side may hold the full size of a Type or object and the other the size of a reference. With
// a 4-byte reference, 4 and 20 agree, but 12 and 20 do not.
bool SameSize(const BiSymbol* a, const BiSymbol* b) {
  if (a->size == b->size) return true;
  const int32_t reference = TypeSize(kTypeObject);
  const bool objectLike = a->typeCode == kTypeUserType || a->typeCode == kTypeObject;
  return objectLike && (a->size == reference || b->size == reference);
}

}  // namespace

// The parameter's checks all come before its declaration, so that a
// refused parameter leaves no symbol or record behind.
DeclarationRecord* NewParameter(TokenRecord* byVal, TokenRecord* name, bool isArray,
                                TokenRecord* asClause, ParseNode* defaultValue) {
  if (asClause && asClause->payload.longValue > 0) {
    PointAt(asClause);
    CompileError(kFixedLengthParameter);
  }
  const BiSymbol* type = asClause ? asClause->symbol : TypeOfUntypedName(name);
  // An array counts as kTypeArray whatever its elements are, so even an array of integers is
  // refused ByVal or with a default.
  const int32_t typeCode = isArray ? static_cast<int32_t>(kTypeArray) : type->typeCode;
  if (IsReferenceOnlyType(typeCode)) {
    if (byVal) {
      PointAt(byVal);
      CompileError(kNotByValue);
    }
    if (defaultValue) {
      PointAt(defaultValue);
      CompileError(kNotInitialized);
    }
  }
  // The default value is the parameter's once declared; until then it is
  // freed here, also when the declaration raises.
  struct StoredDefault {
    int32_t typeCode;
    alignas(16) unsigned char value[16] = {};
    bool handedOver = false;
    // A String default is a copy of its own, so each way out before the handover has to free it
    // here.
    ~StoredDefault() {
      if (!handedOver) FreeStoredValue(typeCode, value);
    }
  } stored{typeCode};
  const bool hasDefault = defaultValue != nullptr;
  if (hasDefault) {
    PointAt(defaultValue);
    if (!IsConstantKind(defaultValue->kind)) CompileError(kNotConstant);
    if (!StoreConstantValue(defaultValue, typeCode, stored.value)) CompileError(kTypeMismatch);
    // The error position still points to the default's node, which is freed next; left in place,
    // it would dangle for the next message.
    ErrorPositionNode = nullptr;
    FreeNode(defaultValue, true);
  }
  // The array's dimension is the parameter's once declared; until then it
  // is freed here, also when the declaration raises.
  std::unique_ptr<DimensionNode, decltype(&FreeDimensionList)> dimensions(
      isArray ? NewDimension(name, nullptr, 0, 0, true) : nullptr, FreeDimensionList);
  DeclarationRecord* record =
      DeclareVariable(name, dimensions.get(), asClause, true, kScopeProcedure);
  if (!record) return nullptr;
  dimensions.release();
  BiSymbol* parameter = record->symbol;
  // By reference is the rule: a parameter without a ByVal token gets the flag.
  if (!byVal) parameter->flags |= kFlagByRef;
  parameter->storageClass = kStorageFrame;
  parameter->scopeLevel = kScopeProcedure;
  if (hasDefault) {
    // This copies the bytes, not the String behind them, so ownership moves to the parameter. The
    // guard must be disarmed afterwards, or its destructor would free a String that the parameter
    // still uses.
    std::memcpy(parameter->kindWords.variable.storedValue, stored.value, sizeof stored.value);
    parameter->flags |= kFlagStoredValue;
  }
  stored.handedOver = true;
  return record;
}

DeclarationRecord* AddMeParameter(BiSymbol* procedure, bool isConstructor,
                                  DeclarationRecord* parameters) {
  BiSymbol* owner = procedure->parent;
  // An accessor's parent is its property, so the class is one level further up.
  if (owner && owner->kind == kSymbolProperty) owner = owner->parent;
  BiSymbol* classSymbol = ScopeClass(owner);
  if (isConstructor || !classSymbol) return parameters;
  TokenRecord* me = NewIdentifierToken("Me", 0);
  me->position = {procedure->line, procedure->column, 0};
  TokenRecord* type = NewToken();
  type->code = kTokenTypeName;
  type->symbol = classSymbol;
  DeclarationRecord* record = NewParameter(nullptr, me, false, type, nullptr);
  FreeToken(type);
  FreeToken(me);
  if (!record) return parameters;
  // NewParameter refuses ByVal for an object, so Me is declared by reference and the flag is taken
  // off here.
  record->symbol->flags = (record->symbol->flags | kFlagHidden | kFlagMe) & ~kFlagByRef;
  record->next = parameters;
  // The new head needs a valid `last`, as AppendDeclaration reads it there: the old list's tail,
  // or the record itself when there were no parameters.
  record->last = parameters ? parameters->last : record;
  // The parser's pending list holds the parameters until the head is done.
  if (PendingDeclarations.variables == parameters) PendingDeclarations.variables = record;
  return record;
}

// Returns null when the procedure has no result, which SetProcedureType turns into kTypeNone. A
// procedure already recorded as kTypeNone therefore refuses an As clause too, whatever its head
// kind.
BiSymbol* ResolveResultType(TokenRecord* head, TokenRecord* result) {
  BiSymbol* procedure = HeadProcedure(head);
  const int32_t headKind = head->valueType;
  const bool noValue = headKind == kHeadSub || headKind == kHeadPropertyLet ||
                       headKind == kHeadPropertySet || procedure->typeCode == kTypeNone;
  if (noValue) {
    if (result) {
      PointAt(result);
      CompileError(kAsClauseNotAllowed);
    }
    return nullptr;
  }
  BiSymbol* type;
  if (result) {
    if (head->declaredType) {
      PointAt(head);
      CompileError(kSuffixWithAsClause);
    }
    type = result->symbol;
    PointAt(result);
    if (!type || !IsDeclarableType(type->typeCode)) CompileError(kInvalidResultType);
    if (result->payload.longValue > 0) CompileError(kFixedLengthResult);
  } else {
    type = head->declaredType ? BuiltinTypeSymbol(head->declaredType)
                              : DefaultTypeForName(NameOf(head));
  }
  // A nonzero type code comes from an earlier head of the same procedure, so this head must name
  // the same type. Settling comes first, because an outdated object code would otherwise count as
  // a difference.
  if (procedure->typeCode != 0) {
    SettleUserTypeResult(procedure, type);
    if (procedure->typeCode != type->typeCode || procedure->typeSymbol != type) {
      if (result)
        PointAt(result);
      else
        PointAt(head);
      CompileError(kDefinitionDiffers);
    }
  }
  return type;
}

// The type symbol is the same one, changed in place from class to user Type; only the code and
// size copied into the procedure are out of date. Other combinations are left alone.
void SettleUserTypeResult(BiSymbol* procedure, BiSymbol* type) {
  if (procedure->typeCode == kTypeObject && type && type->typeCode == kTypeUserType &&
      procedure->typeSymbol == type) {
    procedure->typeCode = kTypeUserType;
    procedure->size = type->size;
  }
}

// Only `a` is settled, so the list declared earlier belongs first. The flags are compared before
// the stored values, so testing `a` for a default is enough.
bool ParametersEqual(BiSymbol* a, BiSymbol* b) {
  if (b->typeCode == kTypeUserType && a->typeSymbol == b->typeSymbol) SettleUserTypeParameter(a);
  constexpr uint32_t kCompared = kFlagByRef | kFlagOptional | kFlagHidden | kFlagStoredValue;
  return a->typeCode == b->typeCode && SameSize(a, b) && SameTypeSymbol(a, b) &&
         a->suffixType == b->suffixType && (a->flags & kCompared) == (b->flags & kCompared) &&
         (!(a->flags & kFlagStoredValue) || SameStoredValue(a, b));
}

// The first list may be longer by exactly expectedDifference. For a Let with (i, v) and a Get with
// (i), the i's are paired, v remains, and the rest of 1 matches. A longer second list is refused
// whatever the difference.
void MatchAccessorParameters(BiSymbol* first, BiSymbol* second, int32_t expectedDifference) {
  for (; first && second; first = first->sibling, second = second->sibling)
    if (!ParametersEqual(first, second)) CompileError(kPropertyListMismatch);
  int32_t rest = 0;
  for (; first; first = first->sibling) ++rest;
  if (second || rest != expectedDifference) CompileError(kPropertyListMismatch);
}
