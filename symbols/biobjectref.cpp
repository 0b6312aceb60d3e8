/*
 * Keeps object records in a process-wide hash table keyed by handle, with unused ones on a free
 * list threaded through the same next field, so a record must leave its chain before it is put
 * there. Creation reuses a free record or allocates one, links it if it has a handle, then exposes
 * it. Release gives up the attached parts, the bucket and the exposure before the record is
 * zeroed, because those steps read its fields. Records with handle 0 sit in no bucket, so lookups
 * and sweeps of the chains do not meet them.
 */
#include "symbols/biobjectref.h"

#include <bit>
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biobjectref_table.h"
#include "symbols/bisym.h"

namespace {

constexpr uint32_t kFirstGrownBuckets = 1024;
constexpr uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;

ObjectRefTable g_table{std::vector<ObjectRef*>(kObjectRefBuckets), 0, 0, nullptr, 0};

bool HasRegistryCounterpart(const BiSymbol* classDeclaration) {
  return classDeclaration && (classDeclaration->flags & kFlagExternal);
}

void Expose(ObjectRef* ref) {
  if (!ref->handle || !HasRegistryCounterpart(ref->classDeclaration)) return;
  if (auto expose = GetObjectRefServices().registerExposure) expose(ref);
}

void Unexpose(ObjectRef* ref) {
  if (auto unexpose = GetObjectRefServices().unregisterExposure) unexpose(ref);
}

// The bucket count itself selects the hash: 101 means the table has not grown, and grown sizes are
// powers of two, so the two cases cannot be confused.
uint32_t BucketIndex(uintptr_t handle, size_t bucketCount, uint32_t shift) {
  if (bucketCount == kObjectRefBuckets) return ObjectRefBucket(handle);
  return static_cast<uint32_t>((static_cast<uint64_t>(handle) * kHashMultiplier) >> shift);
}

ObjectRef*& ChainOf(uintptr_t handle) {
  return g_table.buckets[BucketIndex(handle, g_table.buckets.size(), g_table.shift)];
}

// Rehashes into twice the buckets (1024 the first time); each chain's
// records keep their order.
void Grow() {
  const size_t count = g_table.buckets.size() == kObjectRefBuckets
                           ? kFirstGrownBuckets
                           : g_table.buckets.size() * 2;
  // The shift leaves just enough top bits of the product for an index: 1024 buckets give 64 - 10 =
  // 54, so the result lies in 0 to 1023.
  const uint32_t shift = 64 - static_cast<uint32_t>(std::countr_zero(count));
  std::vector<ObjectRef*> buckets(count);
  // Each tail points at the link where the next record of that bucket goes, so appending needs no
  // walk and keeps the order.
  std::vector<ObjectRef**> tails(count);
  for (size_t i = 0; i < count; ++i) tails[i] = &buckets[i];
  for (ObjectRef* chain : g_table.buckets) {
    while (ObjectRef* ref = chain) {
      chain = ref->next;
      ObjectRef**& tail = tails[BucketIndex(ref->handle, count, shift)];
      ref->next = nullptr;
      *tail = ref;
      tail = &ref->next;
    }
  }
  g_table.buckets.swap(buckets);
  g_table.shift = shift;
}

void LinkIntoBucket(ObjectRef* ref) {
  // Growth comes before the chain is looked up, since it replaces the bucket vector and the hash.
  // With 101 buckets the 203rd record triggers it; with 1024, the 2049th.
  if (++g_table.hashed > 2 * g_table.buckets.size()) Grow();
  ObjectRef*& head = ChainOf(ref->handle);
  ref->next = head;
  head = ref;
}

// Takes the record at the link out of its chain. The last one out takes a
// grown table back to its first 101 buckets.
void Unlink(ObjectRef** link) {
  ObjectRef* ref = *link;
  *link = ref->next;
  ref->next = nullptr;
  if (--g_table.hashed == 0 && g_table.buckets.size() != kObjectRefBuckets) {
    g_table.buckets.assign(kObjectRefBuckets, nullptr);
    g_table.shift = 0;
  }
}

// A record that should be in its bucket and is not is a broken table.
void UnlinkFromBucket(ObjectRef* ref) {
  for (ObjectRef** link = &ChainOf(ref->handle); *link; link = &(*link)->next) {
    if (*link == ref) {
      Unlink(link);
      return;
    }
  }
  InternalError(-1, __LINE__, "bievcall");
}

ObjectRef* TakeFreeRecord() {
  ObjectRef* ref = g_table.freeList;
  if (ref) {
    // The allocation count stays as it is, because it includes free records. The whole record is
    // cleared since its class field still holds a module.
    g_table.freeList = ref->next;
    std::memset(ref, 0, sizeof *ref);
    return ref;
  }
  ref = static_cast<ObjectRef*>(ZuCalloc(1, sizeof(ObjectRef)));
  if (ref) ++g_table.allocated;
  return ref;
}

void ReleaseConnectionOf(void*& connection) {
  if (!connection) return;
  if (auto release = GetObjectRefServices().releaseConnection) release(connection);
  // Cleared even when no release service is installed, so a second release of the same record does
  // nothing.
  connection = nullptr;
}

void FreeObjectRefRecord(ObjectRef* ref) {
  ZuFree(ref);
  --g_table.allocated;
}

// A record already out of its bucket: its parts released, off the broker,
// onto the free list.
void DropRecord(ObjectRef* ref, BiSymbol* module) {
  // These calls must precede PutOnFreeList, which zeroes the pointers they need. The module is
  // passed in because the record's own class is wiped there too.
  ReleaseObjectConnection(ref);
  ReleaseEventSinks(ref);
  ReleaseObjectAux(ref);
  Unexpose(ref);
  PutOnFreeList(ref, module);
}

// The parts whose object a sweep takes count their uses themselves again.
template <typename Goes>
void DetachPartsOf(Goes goes) {
  // Has to run before the sweep drops anything: it reads the class through ref->whole, and a
  // dropped whole is already zeroed and reusable.
  for (ObjectRef* chain : g_table.buckets) {
    for (ObjectRef* ref = chain; ref; ref = ref->next) {
      if (ref->whole && goes(ref->whole)) DetachBasePart(ref);
    }
  }
}

}  // namespace

ObjectRefTable& GetObjectRefTable() { return g_table; }

void PutOnFreeList(ObjectRef* ref, BiSymbol* module) {
  std::memset(ref, 0, sizeof *ref);
  ref->classDeclaration = module;
  ref->next = g_table.freeList;
  g_table.freeList = ref;
}

// The square wraps at 32 bits, leaving at most 15 bits after the shift. Handle 0x1000 squares to
// 2^24, shifts to 128 and lands in bucket 27. Different handles can share a bucket, so callers
// still compare the full handle.
uint32_t ObjectRefBucket(uintptr_t handle) {
  uint32_t low = static_cast<uint32_t>(handle);
  return ((low * low) >> 17) % kObjectRefBuckets;
}

ObjectRef* FindOrCreateObjectRef(uintptr_t handle, BiSymbol* classDeclaration) {
  // Handle 0 skips the search, so each such call yields a separate record. Otherwise both handle
  // and class must match, which lets one handle have several records with different classes.
  if (handle) {
    for (ObjectRef* ref = ChainOf(handle); ref; ref = ref->next) {
      if (ref->handle == handle && ref->classDeclaration == classDeclaration) return ref;
    }
  }
  ObjectRef* ref = TakeFreeRecord();
  if (!ref) {
    RaiseError(kInsufficientMemory);
    return nullptr;
  }
  ref->handle = handle;
  ref->classDeclaration = classDeclaration;
  if (handle) LinkIntoBucket(ref);
  Expose(ref);
  return ref;
}

ObjectRef* FindObjectRef(uintptr_t handle, BiSymbol** partClass) {
  if (!handle) return nullptr;
  for (ObjectRef* ref = ChainOf(handle); ref; ref = ref->next) {
    if (ref->handle == handle) return ref;
  }
  // Part handles are not hashed, so a miss in the bucket costs a walk over every record.
  // *partClass is written only on a hit here; a direct hit above leaves it untouched.
  for (ObjectRef* chain : g_table.buckets) {
    for (ObjectRef* ref = chain; ref; ref = ref->next) {
      PartReferences* parts = ref->partReferences;
      if (!parts) continue;
      for (uint64_t i = 0; i < parts->count; ++i) {
        const PartReferenceEntry& entry = parts->Entries()[i];
        if (entry.keyHandle == handle || entry.partHandle == handle) {
          if (partClass) *partClass = entry.partClass;
          return ref;
        }
      }
    }
  }
  return nullptr;
}

ObjectRef* RebindObjectRef(ObjectRef* ref, uintptr_t handle, BiSymbol* classDeclaration) {
  if (ref->handle == handle) return ref;
  if (ref->handle) {
    // Must happen while the old handle is still set, because the bucket is computed from it.
    UnlinkFromBucket(ref);
    Unexpose(ref);
  }
  if (handle) {
    for (ObjectRef* existing = ChainOf(handle); existing;
         existing = existing->next) {
      // The match is by handle alone, whatever the class. The caller must go on with the returned
      // pointer, since the record it passed in is then on the free list.
      if (existing->handle != handle) continue;
      if (existing->owner != ref->owner) InternalError(-1, __LINE__, "bievcall");
      BiSymbol* module = ref->classDeclaration ? ref->classDeclaration->module : nullptr;
      PutOnFreeList(ref, module);
      return existing;
    }
  }
  ref->handle = handle;
  ref->classDeclaration = classDeclaration;
  if (handle) LinkIntoBucket(ref);
  Expose(ref);
  return ref;
}

void ReleaseObjectConnection(ObjectRef* ref) { ReleaseConnectionOf(ref->connection); }

void ReleaseEventSinks(ObjectRef* ref) {
  PartReferences* parts = ref->partReferences;
  if (!parts) return;
  // The connections live inside the block, so they are released before it is freed.
  for (uint64_t i = 0; i < parts->count; ++i) ReleaseConnectionOf(parts->Entries()[i].connection);
  ZuFree(parts);
  ref->partReferences = nullptr;
}

void ReleaseObjectAux(ObjectRef* ref) {
  if (!ref->eventSinks) return;
  if (auto release = GetObjectRefServices().freeEventSinks) release(ref->eventSinks);
  ref->eventSinks = nullptr;
}

void ReleaseObjectRef(ObjectRef* ref, bool keep) {
  ReleaseObjectConnection(ref);
  ReleaseEventSinks(ref);
  if (HasRegistryCounterpart(ref->classDeclaration)) {
    if (auto notify = GetObjectRefServices().notifyExtensionRelease) notify(ref);
  }
  ReleaseObjectAux(ref);
  if (ref->handle) {
    UnlinkFromBucket(ref);
    Unexpose(ref);
  }
  if (keep) {
    // The kept record retains its class, owner and use count but is in no chain, so a later
    // RebindObjectRef skips the unlinking and simply links it under its new handle.
    ref->handle = 0;
    return;
  }
  BiSymbol* module = ref->classDeclaration ? ref->classDeclaration->module : nullptr;
  PutOnFreeList(ref, module);
}

void ReleaseObjectRefsOfClass(BiSymbol* classSymbol) {
  DetachPartsOf([&](const ObjectRef* whole) { return whole->classDeclaration == classSymbol; });
  for (ObjectRef*& chain : g_table.buckets) {
    for (ObjectRef** link = &chain; *link;) {
      ObjectRef* ref = *link;
      if (ref->classDeclaration != classSymbol) {
        link = &ref->next;
        continue;
      }
      // The link is not advanced after a removal, because it already points at the successor.
      Unlink(link);
      // With no module remembered, the record is freed by the next module sweep, whichever module
      // that is for.
      DropRecord(ref, nullptr);
    }
  }
}

void ReleaseObjectRefsOfModule(BiSymbol* module) {
  const bool program = module->kind == kSymbolProgram;
  auto belongs = [&](const BiSymbol* classSymbol) {
    // A record without a class belongs to nothing and stays in its chain.
    return classSymbol && (program ? classSymbol->program == module : classSymbol->module == module);
  };
  DetachPartsOf([&](const ObjectRef* whole) { return belongs(whole->classDeclaration); });
  for (ObjectRef*& chain : g_table.buckets) {
    for (ObjectRef** link = &chain; *link;) {
      ObjectRef* ref = *link;
      if (!belongs(ref->classDeclaration)) {
        link = &ref->next;
        continue;
      }
      Unlink(link);
      DropRecord(ref, ref->classDeclaration->module);
    }
  }
  // Free records only remember the module of their last class; a program's
  // modules are gone by the time the program goes, so it frees them all.
  for (ObjectRef** link = &g_table.freeList; *link;) {
    ObjectRef* ref = *link;
    // On the free list the class field holds a module, hence the direct comparison with the module
    // symbol.
    if (program || !ref->classDeclaration || ref->classDeclaration == module) {
      *link = ref->next;
      FreeObjectRefRecord(ref);
    } else {
      link = &ref->next;
    }
  }
}

void FreeObjectRefFreeList() {
  while (ObjectRef* ref = g_table.freeList) {
    g_table.freeList = ref->next;
    FreeObjectRefRecord(ref);
  }
}

int32_t LiveObjectRefCount() { return g_table.allocated; }
