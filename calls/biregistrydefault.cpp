#include "calls/biregistrydefault.h"

#include "broker/zynclass.h"
#include "broker/zynfunction.h"
#include "broker/zyntype.h"
#include "broker/zynproperty.h"
#include "calls/zbiclassobject.h"
#include "calls/zbiconvert.h"
#include "calls/zbiheld.h"
#include "calls/zbiimporttypes.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

// Values the property gives and takes as the cell holds them: numbers.
bool IsCellValue(int32_t type) { return type >= kTypeInteger && type <= kTypeCurrency; }

// The default property of the object's registry class, with the type the
// interpreter reads it as; none when the class has no such property.
struct DefaultProperty {
  ZynClass* cls = nullptr;
  ZbiHeld<ZynCodedProperty> property;
  int32_t type = 0;
};

DefaultProperty FindDefault(ObjectRef* ref) {
  if (!ref || !ref->handle) RaiseError(kObjectNotSet);
  DefaultProperty found;
  found.cls = ZbiRegistryClassOf(ref->classDeclaration);
  if (!found.cls) return found;
  found.property.reset(dynamic_cast<ZynCodedProperty*>(found.cls->DefaultMember(true, 0)));
  if (!found.property) return found;
  ZynType* replacement = nullptr;
  found.type = ZbiCvtToInterpType(found.property->Type(), &replacement);
  // A value read through another type is not one a cell holds as it is.
  if (replacement) found.type = 0;
  ZynRelease(replacement);
  return found;
}

void* InstanceOf(const ObjectRef* ref) { return reinterpret_cast<void*>(ref->handle); }

}  // namespace

bool IsRegistryObject(const ObjectRef* ref) {
  return ref && ref->classDeclaration && (ref->classDeclaration->flags & kFlagExternal);
}

void RegistryDefaultValue(VARIANT* out, ObjectRef* ref) {
  DefaultProperty found = FindDefault(ref);
  if (!found.property) RaiseError(kValueUndefined);
  ZbiHeld<ZynFunction> getter(found.property->Getter());
  if (!getter) RaiseError(kValueUndefined);
  if (!IsCellValue(found.type)) RaiseError(kTypeMismatch);
  ValueCell value{};
  ZwCallClassObjectProperty(found.cls, found.property->Name()->Text(), InstanceOf(ref), &value,
                            nullptr, false, false);
  ValueToVariant(out, &value, found.type);
}

void AssignRegistryDefault(ObjectRef* ref, ValueCell* value, int32_t valueType, bool convert) {
  DefaultProperty found = FindDefault(ref);
  ZbiHeld<ZynFunction> setter(found.property ? found.property->Setter() : nullptr);
  if (!setter || !IsCellValue(found.type)) RaiseError(kTypeMismatch);
  if (!convert && valueType != found.type) RaiseError(kTypeMismatch);
  ValueCell converted{};
  ZbiCvtValue(&converted, found.type, value, valueType);
  ZwCallClassObjectProperty(found.cls, found.property->Name()->Text(), InstanceOf(ref), &converted,
                            nullptr, true, false);
}
