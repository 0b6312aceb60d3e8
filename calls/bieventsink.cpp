/*
 * Finds or appends an object's part-reference entry in a single block, the count followed by the
 * entries. Growing can move the block, so a returned pointer holds only until the next append.
 */
#include "calls/bieventsink.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"

PartReferenceEntry* AddEventSink(ObjectRef* ref, uintptr_t keyHandle, BiSymbol* partClass) {
  PartReferences* parts = ref->partReferences;
  const uint64_t count = parts ? parts->count : 0;
  // A match on the key alone is enough; the stored class is not compared or changed.
  for (uint64_t i = 0; i < count; ++i)
    if (parts->Entries()[i].keyHandle == keyHandle) return &parts->Entries()[i];
  const uint64_t size = sizeof(PartReferences) + (count + 1) * sizeof(PartReferenceEntry);
  // ZuRealloc is given a 32-bit size, which a larger value would not fit.
  if (size > UINT32_MAX) RaiseError(kInsufficientMemory);
  auto* grown = static_cast<PartReferences*>(ZuRealloc(parts, static_cast<uint32_t>(size)));
  if (!grown) RaiseError(kInsufficientMemory);
  grown->count = count + 1;
  ref->partReferences = grown;
  PartReferenceEntry* entry = &grown->Entries()[count];
  *entry = {};
  entry->keyHandle = keyHandle;
  entry->partClass = partClass;
  entry->flags = PartReferenceMark;
  return entry;
}
