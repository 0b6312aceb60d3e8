/*
 * Finds the factory that makes a mixin for an owner, through a map of maps keyed by mixin name and
 * then by owner name. Create tries the exact owner name, then the bases or aliased types that the
 * name leads to through the broker, then the default name, and stops at the first factory.
 * Register fills the maps; the destructor deletes the inner tables and the factories.
 */
#include "broker/zyndefaultmixin.h"

#include <algorithm>
#include <vector>

#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zynpath.h"
#include "broker/zyntype.h"

namespace {

// Create casts what this filter lets through to ZynClass without a check, so it must admit classes
// only.
inline constexpr uint8_t ClassFilter = 0x2F;
inline constexpr uint8_t TypeFilter = 0x5F;

}  // namespace

ZynDefaultMixin::ZynDefaultMixin(ZynBroker* broker)
    : broker_(broker), name_(ZuIntern("DefaultMixin")) {}

ZynDefaultMixin::~ZynDefaultMixin() {
  // One factory may serve several owners: each is deleted once.
  std::vector<ZynMixinFactory*> factories;
  std::vector<ZuAtomMap*> tables;
  tables_.ForEach(
      [](void* user, ZuAtom* const*, void* value) {
        static_cast<std::vector<ZuAtomMap*>*>(user)->push_back(static_cast<ZuAtomMap*>(value));
      },
      &tables);
  // Factories are only gathered here, since the same pointer may also stand in a table still to
  // come.
  for (ZuAtomMap* table : tables) {
    table->ForEach(
        [](void* user, ZuAtom* const*, void* value) {
          auto* list = static_cast<std::vector<ZynMixinFactory*>*>(user);
          auto* factory = static_cast<ZynMixinFactory*>(value);
          if (std::find(list->begin(), list->end(), factory) == list->end())
            list->push_back(factory);
        },
        &factories);
    delete table;
  }
  for (ZynMixinFactory* factory : factories) delete factory;
}

ZuAtomMap* ZynDefaultMixin::Table(ZuMixinId& id) const {
  void* table = nullptr;
  ZuAtom* atom = id.Atom();
  return atom && tables_.Find(atom, &table) ? static_cast<ZuAtomMap*>(table) : nullptr;
}

ZynMixinFactory* ZynDefaultMixin::FactoryOf(ZuAtomMap* table, ZuAtom* owner) {
  void* factory = nullptr;
  return owner && table->Find(owner, &factory) ? static_cast<ZynMixinFactory*>(factory) : nullptr;
}

int32_t ZynDefaultMixin::Register(ZuMixinId& id, ZuAtom* owner, ZynMixinFactory* factory) {
  ZuAtom* atom = id.Atom();
  if (!atom || !owner || !factory) return 0;
  ZuAtomMap* table = Table(id);
  if (!table) {
    table = ZuAtomMap::Create(0);
    if (!table) return 0;
    if (!tables_.Insert(atom, table)) {
      delete table;
      return 0;
    }
  }
  if (FactoryOf(table, owner)) return 0;
  return table->Insert(owner, factory) ? 1 : 0;
}

ZynBase* ZynDefaultMixin::Resolve(ZuAtom* owner, uint8_t filter) const {
  ZynPath path;
  if (!broker_ || !ZynParsePath(owner->WideText(), &path)) return nullptr;
  ZynPathCursor cursor{&path};
  return broker_->ResolvePath(cursor, 0, -1, -1, 0, filter, nullptr);
}

ZynMixinFactory* ZynDefaultMixin::BaseFactory(ZuAtomMap* table, ZynClass* cls) {
  // The class's own name is not tried, as Create has done that. With bases B and C, where B
  // derives from A, the order is B, A, C.
  ZynVector bases = cls->Bases();
  for (int32_t i = 0; i < bases.Count(); ++i) {
    auto* base = static_cast<ZynClass*>(bases.At(i));
    if (ZynMixinFactory* factory = FactoryOf(table, base->QualifiedName())) return factory;
    if (ZynMixinFactory* factory = BaseFactory(table, base)) return factory;
  }
  return nullptr;
}

ZynMixinFactory* ZynDefaultMixin::AliasedFactory(ZuAtomMap* table, ZynType* type) {
  // For an alias X of an alias Y of a type T, Y is tried, then T, where the loop ends. A type that
  // is no alias yields none.
  while (type && type->Code() == ZynTypeAlias) {
    type = type->Referenced();
    if (!type) break;
    if (ZynMixinFactory* factory = FactoryOf(table, type->QualifiedName())) return factory;
  }
  return nullptr;
}

ZuMixin* ZynDefaultMixin::Create(ZuMixinId& id, ZuAtom* owner, ZuExtensible* principal,
                                 int32_t classSearch, int32_t useDefault) {
  ZuAtomMap* table = Table(id);
  if (!table) return nullptr;
  ZynMixinFactory* factory = FactoryOf(table, owner);
  if (!factory && classSearch && owner) {
    // A name that resolves to a class is not tried as a type, even when no base has a factory. The
    // reference from Resolve is held until the walk is done.
    if (ZynBase* found = Resolve(owner, ClassFilter)) {
      factory = BaseFactory(table, static_cast<ZynClass*>(found));
      found->Release();
    } else if (ZynBase* type = Resolve(owner, TypeFilter)) {
      factory = AliasedFactory(table, static_cast<ZynType*>(type));
      type->Release();
    }
  }
  if (!factory && useDefault) factory = FactoryOf(table, name_);
  return factory ? factory->Create(principal) : nullptr;
}
