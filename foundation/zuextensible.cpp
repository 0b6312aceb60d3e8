/*
 * Finds or creates an object's mixins. Mixin searches the table, and on a miss AddMixinEntry
 * reserves an entry before CreateMixin is asked, after which the answer is stored in it. The
 * destructor deletes the owned mixins and then the table.
 */
#include "foundation/zuextensible.h"

#include "foundation/zualloc.h"

namespace {
constexpr int32_t kMixinTableStep = 4;
}  // namespace

struct ZuMixinEntry {
  ZuAtom* name;
  ZuMixinOwner owner;
  int32_t owned;
  ZuMixin* object;
};

struct ZuMixinTable {
  int32_t count;
  int32_t capacity;
  intptr_t context;
  ZuMixinEntry* entries;
};

ZuExtensible::~ZuExtensible() {
  if (!mixins_) return;
  for (int32_t i = mixins_->count - 1; i >= 0; --i) {
    const ZuMixinEntry& entry = mixins_->entries[i];
    if (entry.owned) delete entry.object;
  }
  ZuFree(mixins_->entries);
  ZuFree(mixins_);
}

intptr_t ZuExtensible::MixinContext() { return mixins_ ? mixins_->context : 0; }

ZuMixin* ZuExtensible::CreateMixin(ZuMixinId&, ZuMixinOwner, intptr_t, int32_t* owned) {
  *owned = 0;
  return nullptr;
}

int32_t ZuExtensible::AddMixinEntry(ZuAtom* name, ZuMixinOwner owner) {
  if (!mixins_) {
    // Asked while mixins_ is still NULL, so the default answers 0; an override supplies any other
    // context.
    const intptr_t context = MixinContext();
    auto* table = static_cast<ZuMixinTable*>(ZuMalloc(sizeof(ZuMixinTable)));
    auto* entries =
        static_cast<ZuMixinEntry*>(ZuMalloc(kMixinTableStep * sizeof(ZuMixinEntry)));
    if (!table || !entries) {
      ZuFree(table);
      ZuFree(entries);
      return -1;
    }
    *table = ZuMixinTable{0, kMixinTableStep, context, entries};
    mixins_ = table;
  } else if (mixins_->count >= mixins_->capacity) {
    // Grows from 4 to 8 to 12 entries; pointer and capacity change only once the new block is
    // there.
    const int32_t capacity = mixins_->capacity + kMixinTableStep;
    void* entries = ZuRealloc(mixins_->entries, capacity * sizeof(ZuMixinEntry));
    if (!entries) return -1;
    mixins_->entries = static_cast<ZuMixinEntry*>(entries);
    mixins_->capacity = capacity;
  }
  const int32_t index = mixins_->count++;
  // The NULL object is visible while CreateMixin runs, so a nested request for the same name and
  // owner returns NULL instead of recursing.
  mixins_->entries[index] = ZuMixinEntry{name, owner, 0, nullptr};
  return index;
}

ZuMixin* ZuExtensible::Mixin(ZuMixinId& id, ZuMixinOwner owner) {
  ZuAtom* name = id.Atom();
  if (!name) return nullptr;
  for (int32_t i = 0; mixins_ && i < mixins_->count; ++i) {
    const ZuMixinEntry& entry = mixins_->entries[i];
    // Atoms compare by address. An entry stored under owner 0 does not match a later request for
    // owner 5, which gets its own entry.
    if (entry.name == name && (owner.IsAny() || entry.owner == owner)) return entry.object;
  }
  const int32_t index = AddMixinEntry(name, owner);
  if (index < 0) return nullptr;

  // CreateMixin may ask for further mixins and so move the table: the new
  // entry is reached again by its index afterwards.
  int32_t owned = 0;
  ZuMixin* mixin = CreateMixin(id, owner, mixins_->context, &owned);
  // A principal the mixin already stores is kept; otherwise its own Principal() answer is stored,
  // or this object when that is NULL.
  if (mixin && !mixin->StoredPrincipal()) {
    ZuExtensible* principal = mixin->Principal();
    mixin->SetPrincipal(principal ? principal : this);
  }
  ZuMixinEntry& entry = mixins_->entries[index];
  entry.owned = owned;
  entry.object = mixin;
  return mixin;
}
