#pragma once
#include <cstdint>

#include "foundation/zumap.h"
#include "foundation/zumixin.h"

class ZynBase;
class ZynBroker;
class ZynClass;
class ZynType;

// What an adapter library registers with the default mixin: an object that
// creates one kind of mixin for a principal. The default mixin deletes it
// when the broker ends (through its virtual destructor, so the library's
// own deallocation runs).
class ZynMixinFactory {
public:
  virtual ~ZynMixinFactory() = default;
  // The mixin for the principal, or none.
  virtual ZuMixin* Create(ZuExtensible* principal) = 0;
};

// The broker's registry of mixin factories: the context in which the
// mixins of every broker object are created. A table per mixin name maps
// owner names (qualified names of broker objects, or "DefaultMixin" for
// every owner) to factories. The system registers no factories itself;
// adapter libraries fill the tables through the virtual Register.
class ZynDefaultMixin {
public:
  explicit ZynDefaultMixin(ZynBroker* broker);
  // Deletes every registered factory.
  virtual ~ZynDefaultMixin();

  // The mixin of the id for the owner name: the owner's factory; with
  // classSearch, the factory of a base of the class the owner names (depth
  // first), or of a type the aliases it names lead to; with useDefault,
  // the factory under "DefaultMixin". None when no factory answers.
  virtual ZuMixin* Create(ZuMixinId& id, ZuAtom* owner, ZuExtensible* principal,
                          int32_t classSearch, int32_t useDefault);
  // Registers the factory of the id for the owner name; the default mixin
  // owns it from then on. 0 (the caller keeps the factory) when the owner
  // has a factory for the id already, or memory runs out.
  virtual int32_t Register(ZuMixinId& id, ZuAtom* owner, ZynMixinFactory* factory);

  // "DefaultMixin": the owner name of the factories for every owner.
  ZuAtom* Name() const { return name_; }

private:
  // The table of the mixin name, or none.
  ZuAtomMap* Table(ZuMixinId& id) const;
  static ZynMixinFactory* FactoryOf(ZuAtomMap* table, ZuAtom* owner);
  // The factory of the first base, each followed by its own bases.
  static ZynMixinFactory* BaseFactory(ZuAtomMap* table, ZynClass* cls);
  // The factory of the first type along the alias chain.
  static ZynMixinFactory* AliasedFactory(ZuAtomMap* table, ZynType* type);
  // The object that the owner name resolves to under the filter; a new
  // use reference, or none.
  ZynBase* Resolve(ZuAtom* owner, uint8_t filter) const;

  ZynBroker* broker_;  // not counted: the broker owns the default mixin
  ZuAtomMap tables_;   // mixin name -> ZuAtomMap of owner name -> factory
  ZuAtom* name_;
};
