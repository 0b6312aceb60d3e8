#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievsupport.h"
#include "symbols/biclass.h"
#include "symbols/biclasswalk.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym_table.h"
#include "values/biscopedstring.h"

// TypeOf ... Is: whether an object is of a class, by the class's name.

namespace {

bool ClassHasName(BiSymbol* classSymbol, const char* name) {
  ClassWalk walk;
  for (BiSymbol* symbol = classSymbol; walk.Enter(symbol); symbol = symbol->typeSymbol)
    if (symbol->name && NamesEqual(symbol->name, name)) return true;
  return InheritsFromName(name, classSymbol);
}

}  // namespace

int16_t ZbiBuiltIn_TypeOfIs(ObjectRef* object, BiString className) {
  ScopedString owned(className);
  if (!object || !object->handle) {
    DropObjectUse(object);
    RaiseError(kObjectNotSet);
    return 0;
  }
  std::string name(owned.Text());
  // A base-class variable holds the base part: the class is that of the
  // object it is part of.
  BiSymbol* classSymbol = MostDerivedObjectRef(object)->classDeclaration;
  bool is = classSymbol && ClassHasName(classSymbol, name.c_str());
  DropObjectUse(object);
  return is ? -1 : 0;
}
