/*
 * Records a procedure's result type and checks a property's accessors against each other as each
 * one receives its parameters. The property takes its type from Get; Let and Set must end in the
 * assigned value. Pairs whose other half is not there yet are skipped and checked when it arrives,
 * so the accessors can come in any order.
 */
#include "compiler/bidecl_internal.h"
#include "foundation/zuerror.h"
#include "symbols/biproc.h"
#include "symbols/bitypes.h"

// Procedure results and property accessors.

using namespace decl_internal;

namespace {

BiSymbol* LastParameter(BiSymbol* list) {
  while (list && list->sibling) list = list->sibling;
  return list;
}

BiSymbol* Parameters(BiSymbol* accessor) {
  return accessor ? accessor->kindWords.procedure.parameters : nullptr;
}

// The Get accessor's type is the type of the value that Let or Set assign.
bool SameValueType(const BiSymbol* get, const BiSymbol* value) {
  // User Types must be the same symbol, but for objects equal codes are enough, whatever their
  // classes.
  if (get->typeCode != value->typeCode) return false;
  return get->typeCode != kTypeUserType || get->typeSymbol == value->typeSymbol;
}

}  // namespace

namespace decl_internal {

void SetProcedureType(BiSymbol* procedure, BiSymbol* type) {
  if (!type) {
    procedure->typeCode = kTypeNone;
    procedure->typeSymbol = nullptr;
    procedure->size = 0;
    return;
  }
  procedure->typeCode = type->typeCode;
  procedure->typeSymbol = type;
  procedure->size = type->typeCode == kTypeObject ? TypeSize(kTypeObject) : type->size;
}

BiSymbol* ConstructorClass(const BiSymbol* procedure) { return ScopeClass(procedure->parent); }

void SettlePropertyAccessor(BiSymbol* property, BiSymbol* accessor, int32_t headKind,
                            TokenRecord* head) {
  PointAt(head);
  PropertyWords& words = property->kindWords.property;
  if (headKind == kHeadPropertyGet) {
    property->typeCode = accessor->typeCode;
    property->typeSymbol = accessor->typeSymbol;
    property->size = accessor->size;
  } else {
    const BiSymbol* value = LastParameter(Parameters(accessor));
    // Me does not count as the value: in a class, a Let without parameters of its own has Me as
    // its last one.
    if (!value || (value->flags & kFlagMe)) CompileError(kPropertyNeedsValue);
    if (headKind == kHeadPropertySet && value->typeCode != kTypeObject &&
        value->typeCode != kTypeVariant)
      CompileError(kPropertySetNotObject);
  }
  BiSymbol* get = words.getAccessor;
  for (BiSymbol* assign : {words.letAccessor, words.setAccessor}) {
    // An assigning accessor without parameters has not had its list read yet. A Get without any is
    // still compared, as its list may rightly be empty.
    if (!assign || !get || !Parameters(assign) || (assign != accessor && get != accessor))
      continue;
    if (get->typeCode == 0) continue;  // a Get head whose result is not read yet
    MatchAccessorParameters(Parameters(assign), Parameters(get), 1);
    // The match above proved one extra parameter, so the last one exists.
    if (!SameValueType(get, LastParameter(Parameters(assign)))) CompileError(kPropertyGetType);
  }
  // Both lists end in the assigned value, so its type must agree too: a Variant in Let does not
  // match an object in Set.
  if (words.letAccessor && words.setAccessor && Parameters(words.letAccessor) &&
      Parameters(words.setAccessor))
    MatchAccessorParameters(Parameters(words.letAccessor), Parameters(words.setAccessor), 0);
  if (!(property->flags & kFlagEventOrParameterList)) PropertyParameterCounts(property);
}

}  // namespace decl_internal
