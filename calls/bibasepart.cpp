/*
 * Finds the object that stands for one base class within a larger object and can put its reference
 * in a cell. BasePartReference tries the object's own class and FindObjectPart first, then
 * SearchParts goes through the base lists depth first with one ClassWalk for the whole search.
 * MoveToPart and ReplaceByRegistryBasePart both change the cell through ReplaceInCell, which moves
 * the use as well.
 */
#include "calls/bibasepart.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/biclasswalk.h"
#include "symbols/biobjectref.h"

namespace {

bool IsRegistryClass(const BiSymbol* classSymbol) {
  return classSymbol && (classSymbol->flags & kFlagExternal);
}

ObjectRef* PartAt(const ObjectRef* ref, const BaseClassEntry* entry) {
  if (!ref->handle) return nullptr;
  return *reinterpret_cast<ObjectRef* const*>(ref->handle + entry->offset);
}

ObjectRef* SearchParts(ObjectRef* ref, BiSymbol* wanted, ClassWalk& walk) {
  BiSymbol* classSymbol = ref ? ref->classDeclaration : nullptr;
  if (!classSymbol) return nullptr;
  if (classSymbol == wanted) return ref;
  // The wanted class was tested above, so a registry class can itself be the result, but its bases
  // are not searched.
  if (IsRegistryClass(classSymbol) || !walk.Enter(classSymbol)) return nullptr;
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next) {
    if (!entry->baseClass) continue;
    // Bases that cannot lead to the wanted class are skipped. A null part makes the inner search
    // return null, and the next base is tried.
    if (entry->baseClass != wanted && !IsClassCompatible(entry->baseClass, wanted)) continue;
    if (ObjectRef* found = SearchParts(PartAt(ref, entry), wanted, walk)) return found;
  }
  return nullptr;
}

void ReplaceInCell(ValueCell* cell, ObjectRef* part) {
  ObjectRef* old = cell->object;
  if (part == old) return;
  // The part gets its use before the old object loses one, because the old object's instance data
  // may be what keeps the part alive.
  ObjectRefAddUse(part);
  cell->object = part;
  DropUseAtStatementEnd(old);
}

}  // namespace

BiSymbol* FindRegistryClass(BiSymbol* classSymbol) {
  if (!classSymbol || IsRegistryClass(classSymbol)) return classSymbol;
  // Direct bases only, in list order; a registry class further up is not found.
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next)
    if (IsRegistryClass(entry->baseClass)) return entry->baseClass;
  return nullptr;
}

ObjectRef* BasePartReference(ObjectRef* ref, BiSymbol* wanted) {
  if (!ref || !wanted) return nullptr;
  if (ref->classDeclaration == wanted) return ref;
  if (ObjectRef* part = FindObjectPart(ref, wanted)) return part;
  ClassWalk walk;
  return SearchParts(ref, wanted, walk);
}

void MoveToPart(ValueCell* cell, BiSymbol* classSymbol) {
  ObjectRef* part = BasePartReference(cell->object, classSymbol);
  if (!part) RaiseError(kObjectReferenceNotValid);
  ReplaceInCell(cell, part);
}

void ReplaceByRegistryBasePart(ValueCell* cell) {
  ObjectRef* ref = cell->object;
  if (!ref || !IsBasicClass(ref->classDeclaration)) return;
  BiSymbol* registryClass = FindRegistryClass(ref->classDeclaration);
  if (!registryClass || registryClass == ref->classDeclaration) return;
  // A missing part leaves the cell as it is, where MoveToPart would raise.
  if (ObjectRef* part = BasePartReference(ref, registryClass)) ReplaceInCell(cell, part);
}
