#pragma once
#include <cstdint>

#include "platform/oleauto.h"
#include "values/bivaluecell.h"

struct ObjectRef;

// The default property of an object of a registry class, reached through
// the registry when the call runs: the property the class names as its
// default member, read or assigned on the object's instance.

// Whether the object's class is a registry class.
bool IsRegistryObject(const ObjectRef* ref);

// The property's value as a Variant in *out. Errors: 91 for an empty
// reference, 390 when the class has no readable default property, 13 for
// a property that is not a number, and the getter's failure.
void RegistryDefaultValue(VARIANT* out, ObjectRef* ref);

// Assigns the value (of TypeCode valueType) to the property. Unless
// convert is set, the value must be of the property's own type. Errors:
// 91, 13 when there is no writable default property of a number type or
// the value does not convert, and the setter's failure.
void AssignRegistryDefault(ObjectRef* ref, ValueCell* value, int32_t valueType, bool convert);
