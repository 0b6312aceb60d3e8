/*
 * Makes target refer to source's object: an empty source first gets a record of its own, and
 * AssignObject is handed a newly added use.
 */
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievsupport.h"
#include "values/biobjectrecord.h"

void CopyObjectReference(ObjectRef** target, ObjectRef** source) {
  if (!source) {
    RaiseError(kObjectNotSet);
    return;
  }
  if (!*source) {
    ObjectRef* made = FindOrCreateObjectRef(0, nullptr);
    if (!made) return;
    made->count = ObjectRefOwnsInstance | 1;
    *source = made;
  }
  ObjectRefAddUse(*source);
  AssignObject(target, *source);
}
