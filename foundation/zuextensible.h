#pragma once
#include <cstdint>

#include "foundation/zuinterface.h"
#include "foundation/zumixin.h"

struct ZuMixinTable;

// An object that can carry mixins: companion objects named by a ZuMixinId
// and an owner word, created on first request and kept in a table in order
// of creation. Mixins whose owned flag is set die with the object. The table
// is not guarded: it is used on the engine's one thread.
class ZuExtensible : public ZuInterface {
public:
  ZuExtensible() = default;
  // Deletes the owned mixins, from the last created to the first.
  ~ZuExtensible() override;

  ZuExtensible* Principal() override { return this; }

  // The mixin for the id and owner (owner 0 matches an entry of any owner).
  // On the first request an entry is added and CreateMixin asked; a later
  // request returns the stored answer, NULL included, without asking again.
  // NULL when nothing creates it or memory runs out.
  virtual ZuMixin* Mixin(ZuMixinId& id, ZuMixinOwner owner);
  // The context word the mixin table was created with; 0 without a table.
  // The table takes this answer when the first mixin is requested.
  virtual intptr_t MixinContext();
  // Makes the mixin for a new entry; sets *owned to 1 when this object shall
  // delete it. The default creates nothing.
  virtual ZuMixin* CreateMixin(ZuMixinId& id, ZuMixinOwner owner, intptr_t context,
                               int32_t* owned);

private:
  // Adds an entry and returns its index, or -1 when memory runs out.
  int32_t AddMixinEntry(ZuAtom* name, ZuMixinOwner owner);

  ZuMixinTable* mixins_ = nullptr;
};
