#pragma once
#include <cstdint>

#include "broker/zynadapter.h"
#include "broker/zynbase.h"

class ZuAtomMap;
class ZynBroker;

// A client's side of the broker: it looks names up across the adapters and
// imports what it finds, so that the client sees every published object
// once, in one tree of views that share an identity.
class ZynView : public ZynToplevel {
public:
  // Without an identity the view is its own.
  ZynView(ZynBroker* broker, ZynBase* identity, ZuAtom* name, uint32_t flags)
      : ZynToplevel(name, ZynKindView, flags), broker_(broker),
        identity_(identity ? identity : this) {}

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  ZynType* Type() override { return nullptr; }
  ZynAdapter* Adapter() override { return nullptr; }

  // The best object of that name (system -1: any), starting from the hint;
  // a new use reference, or none.
  virtual ZynToplevel* Lookup(ZuAtom* name, int32_t caseInsensitive, int32_t system,
                              int32_t major, int32_t minor, int32_t noLoad, int32_t depth,
                              uint8_t filter, ZynToplevel* hint) = 0;
  virtual ZynVector LookupAll(ZuAtom* name, int32_t caseInsensitive, int32_t system,
                              int32_t minMajor, int32_t minMinor, int32_t noLoad,
                              int32_t depth, uint8_t filter) = 0;
  virtual void Enumerate(ZynEnumerateCallback callback, void* user, int32_t system,
                         int32_t noLoad, uint8_t filter) = 0;
  // An owning copy of the adapters imported into this view.
  virtual ZynVector Adapters() = 0;
  // 1 when the object was newly made visible in the view's family.
  virtual int32_t Import(ZynToplevel* object) = 0;
  virtual void Remove(ZynToplevel* object) = 0;
  virtual void RemoveSystem(int32_t system) = 0;
  virtual void RemoveSystemDeep(int32_t system) = 0;
  virtual void Changed(ZynToplevel* object) = 0;
  virtual void AdapterRegistered(ZynAdapter* adapter) = 0;
  virtual void AdapterUnregistered(ZynAdapter* adapter) = 0;
  virtual void Shutdown() = 0;

  ZynBroker* Broker() const { return broker_; }
  ZynBase* Identity() const { return identity_; }

private:
  ZynBroker* broker_;   // not counted
  ZynBase* identity_;   // not counted
};

// A view with a table of the objects it imported, its sub-views (one per
// imported adapter) and the adapters themselves.
class ZynSimpleView : public ZynView {
public:
  ZynSimpleView(ZynBroker* broker, ZynBase* identity, ZuAtom* name, uint32_t flags,
                uint16_t buckets)
      : ZynView(broker, identity, name, flags), buckets_(buckets) {}
  ~ZynSimpleView() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  ZynToplevel* Lookup(ZuAtom* name, int32_t caseInsensitive, int32_t system, int32_t major,
                      int32_t minor, int32_t noLoad, int32_t depth, uint8_t filter,
                      ZynToplevel* hint) override;
  ZynVector LookupAll(ZuAtom* name, int32_t caseInsensitive, int32_t system,
                      int32_t minMajor, int32_t minMinor, int32_t noLoad, int32_t depth,
                      uint8_t filter) override;
  void Enumerate(ZynEnumerateCallback callback, void* user, int32_t system, int32_t noLoad,
                 uint8_t filter) override;
  ZynVector Adapters() override { return ZynVector(adapters_, true); }
  int32_t Import(ZynToplevel* object) override;
  void Remove(ZynToplevel* object) override;
  void RemoveSystem(int32_t system) override;
  void RemoveSystemDeep(int32_t system) override;
  void Changed(ZynToplevel*) override {}
  void AdapterRegistered(ZynAdapter* adapter) override { Import(adapter); }
  void AdapterUnregistered(ZynAdapter* adapter) override {
    RemoveSystemDeep(adapter->SystemId());
  }
  void Shutdown() override;
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  // A new sub-view of that name in this view's family; a new use reference.
  virtual ZynSimpleView* CreateSubView(ZuAtom* name);
  // 1 when the object is not visible in this view's family.
  virtual int32_t IsForeign(ZynToplevel* object);
  // A non-owning copy of the sub-views; a view of a client may make them
  // here first.
  virtual ZynVector SubViews() { return ZynVector(subViews_, false); }

  void AddObject(ZynToplevel* object);
  void RemoveObject(ZynToplevel* object);

private:
  // Whether the other view is in this one's line of descent, and the signed
  // number of parent steps between them (positive: the other lies below).
  bool Relation(ZynView* other, int32_t* distance);
  // Offers an adapter's answer: imports it and, when that made it newly
  // visible close enough, takes it as the result (an adapter as the view
  // that now holds it).
  ZynToplevel* Accept(ZynToplevel* candidate, int32_t depth);
  // Loads adapters the broker knows of before a lookup from the top view.
  void LoadFirst(ZuAtom* name, int32_t caseInsensitive, int32_t noLoad, int32_t depth,
                 uint8_t filter);
  // The objects of the name table that are not views, listed.
  ZynVector TableObjects(bool owning);

  uint16_t buckets_;
  ZuAtomMap* names_ = nullptr;
  ZynVector subViews_{false};
  ZynVector adapters_{true};
};
