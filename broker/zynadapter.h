#pragma once
#include <cstdint>

#include "broker/zynbase.h"

class ZuAtomMap;
class ZynBroker;

// Called for each object an enumeration reports.
using ZynEnumerateCallback = void (*)(void* user, ZynToplevel* object);

// An object system's side of the broker: it publishes named members
// (classes, functions, types, constants, properties, nested adapters).
class ZynAdapter : public ZynToplevel {
public:
  ZynAdapter(ZynBroker* broker, ZuAtom* name, uint32_t flags)
      : ZynToplevel(name, ZynKindAdapter, flags), broker_(broker) {}

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  ZynType* Type() override { return nullptr; }
  // The adapter itself, with a new use reference.
  ZynAdapter* Adapter() override;

  // The best member of that name (versions -1: any; depth 1: this adapter
  // only, 0: unlimited), starting from the hint; a new use reference, or
  // none.
  virtual ZynToplevel* Lookup(ZuAtom* name, int32_t caseInsensitive, int32_t major,
                              int32_t minor, int32_t noLoad, int32_t depth, uint8_t filter,
                              ZynToplevel* hint) = 0;
  // Every member of that name of at least the version, in an owning vector.
  virtual ZynVector LookupAll(ZuAtom* name, int32_t caseInsensitive, int32_t minMajor,
                              int32_t minMinor, int32_t noLoad, int32_t depth,
                              uint8_t filter) = 0;
  // The best member of that name in its own object system, or none.
  virtual ZynToplevel* LookupExternal(const char16_t* externalName, int32_t noLoad,
                                      uint8_t filter) = 0;
  virtual void Enumerate(ZynEnumerateCallback callback, void* user, int32_t noLoad,
                         uint8_t filter) = 0;
  // Lets the adapter keep the member without a containment reference; the
  // member when it was unpinned already, else none.
  virtual ZynToplevel* Unpin(ZynToplevel* member) = 0;
  virtual void UnpinAll() = 0;
  virtual void Shutdown() = 0;

  ZynBroker* Broker() const { return broker_; }

private:
  ZynBroker* broker_;  // not counted
};

// An adapter that keeps its members in a table by name.
class ZynSimpleAdapter : public ZynAdapter {
public:
  // Bucket count 0 means 64.
  ZynSimpleAdapter(ZynBroker* broker, ZuAtom* name, uint32_t flags, uint16_t buckets);
  ~ZynSimpleAdapter() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  ZynToplevel* Lookup(ZuAtom* name, int32_t caseInsensitive, int32_t major, int32_t minor,
                      int32_t noLoad, int32_t depth, uint8_t filter,
                      ZynToplevel* hint) override;
  ZynVector LookupAll(ZuAtom* name, int32_t caseInsensitive, int32_t minMajor,
                      int32_t minMinor, int32_t noLoad, int32_t depth,
                      uint8_t filter) override;
  ZynToplevel* LookupExternal(const char16_t* externalName, int32_t noLoad,
                              uint8_t filter) override;
  void Enumerate(ZynEnumerateCallback callback, void* user, int32_t noLoad,
                 uint8_t filter) override;
  ZynToplevel* Unpin(ZynToplevel* member) override;
  void UnpinAll() override;
  void Shutdown() override;
  void RemoveChild(ZynBase* child) override;
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  // A non-owning copy of the nested adapters; an adapter of a library may
  // load them here first.
  virtual ZynVector NestedAdapters(int32_t noLoad);

  // Takes the member: the adapter becomes its parent, with a containment
  // reference, and enters it by name (and by external name when the root
  // adapter keeps that table).
  void AddMember(ZynToplevel* member);

  uint16_t BucketCount() const { return buckets_; }

protected:
  // Pins an unpinned member of this adapter again.
  void Pin(ZynToplevel* member);

private:
  void BuildExternalTable(ZuAtomMap* table);
  ZuAtomMap* MemberTable();

  uint16_t buckets_;
  ZuAtomMap* members_ = nullptr;
  ZuAtomMap* externals_ = nullptr;
  ZynVector nested_{false};
};

// The adapter through which the interpreter publishes its native services
// as coded functions; its members are never unpinned.
class ZynCodeAdapter : public ZynSimpleAdapter {
public:
  using ZynSimpleAdapter::ZynSimpleAdapter;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  ZynToplevel* Unpin(ZynToplevel*) override { return nullptr; }
  // The nested code adapter of that name, made on first use; a new use
  // reference.
  virtual ZynCodeAdapter* SubAdapter(ZuAtom* name);
};
