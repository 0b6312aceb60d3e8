#include "calls/bidefaultproperty.h"

#include "calls/bibasepart.h"
#include "calls/biregistrydefault.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievsupport.h"
#include "interpreter/bithread.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/biobjectref.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

// The default property of the object's class, with the cell moved to the
// part of the object that declares it; NULL when there is none.
BiSymbol* DefaultProperty(ValueCell* cell) {
  BiSymbol* classSymbol = cell->object ? cell->object->classDeclaration : nullptr;
  BiSymbol* property = classSymbol ? FindDefaultMember(classSymbol, true) : nullptr;
  if (!property || property->kind != kSymbolProperty) return nullptr;
  BiSymbol* declaringClass = nullptr;
  FindMember(classSymbol, property->name, true, false, &declaringClass);
  if (declaringClass && declaringClass != classSymbol) MoveToPart(cell, declaringClass);
  return property;
}

int32_t ValueParameterCount(const BiSymbol* accessor) {
  int32_t count = 0;
  for (const BiSymbol* p = accessor->kindWords.procedure.parameters; p; p = p->sibling)
    if (!(p->flags & kFlagMe)) ++count;
  return count;
}

// Runs the Get accessor with the object as its Me; its value in *result.
void ReadAccessor(BiSymbol* accessor, ObjectRef* object, ValueCell* result) {
  if (accessor->kind != kSymbolProcedure) RaiseError(kMethodNotFound);
  ObjectRef* me = object;
  void* arguments[] = {&me};
  *result = {};
  const int32_t error = ExecuteProcedure(accessor, arguments, result, nullptr, nullptr, nullptr, false);
  if (error > 0) RaiseError(error);
}

// The cell's object replaced by the object its Get accessor returns.
void FollowObject(ValueCell* cell, BiSymbol* getAccessor) {
  ValueCell next{};
  ReadAccessor(getAccessor, cell->object, &next);
  ObjectRef* old = cell->object;
  cell->object = next.object;
  DropUseAtStatementEnd(old);
}

}  // namespace

BiSymbol* DefaultAssignmentTarget(ValueCell* cell) {
  // Each round reaches another object; a chain that comes back ends.
  for (int32_t round = 0; round < 64 && cell->object; ++round) {
    BiSymbol* property = DefaultProperty(cell);
    if (!property) return nullptr;
    const PropertyWords& words = property->kindWords.property;
    if (words.letAccessor && ValueParameterCount(words.letAccessor) == 1) return words.letAccessor;
    BiSymbol* get = words.getAccessor;
    if (!get || get->typeCode != kTypeObject) return nullptr;
    FollowObject(cell, get);
  }
  return nullptr;
}

void DefaultPropertyValue(VARIANT* out, ObjectRef* ref) {
  if (!ref || !ref->handle) RaiseError(kObjectNotSet);
  if (IsRegistryObject(ref)) {
    RegistryDefaultValue(out, ref);
    return;
  }
  ValueCell cell{};
  cell.object = ref;
  ObjectRefAddUse(ref);
  for (int32_t round = 0; round < 64; ++round) {
    BiSymbol* property = DefaultProperty(&cell);
    BiSymbol* get = property ? property->kindWords.property.getAccessor : nullptr;
    if (!get) {
      DropUseAtStatementEnd(cell.object);
      RaiseError(kValueUndefined);
    }
    ValueCell value{};
    ReadAccessor(get, cell.object, &value);
    const int32_t type = get->typeCode;
    if (type != kTypeObject || !value.object || value.object == cell.object) {
      DropUseAtStatementEnd(cell.object);
      if (type == kTypeObject) {
        // An object that stands for itself has no value of its own.
        if (value.object) DropUseAtStatementEnd(value.object);
        RaiseError(kTypeMismatch);
      }
      if (type == kTypeVariant) *out = value.variant;
      else ValueToVariant(out, &value, type);
      return;
    }
    ObjectRef* old = cell.object;
    cell.object = value.object;
    DropUseAtStatementEnd(old);
  }
  DropUseAtStatementEnd(cell.object);
  RaiseError(kValueUndefined);
}
