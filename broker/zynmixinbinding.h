#pragma once
#include <cstdint>
#include <vector>

#include "broker/zynclass.h"
#include "broker/zynvector.h"
#include "foundation/zumixin.h"
#include "foundation/zurefobject.h"

class ZynMixinBinding;

// What a mixin of a class offers to a binding of the class. A binding
// takes the mixins its class names (ZynClass::Query5 and Collect); each of
// them implements this protocol.
class ZynBindingMixin : public ZuMixin {
public:
  // Appends the members it adds to the class: those that pass the filter,
  // and only those of the name when a name is given.
  virtual void AddMembers(ZynMixinBinding* binding, intptr_t data, ZynVector& members,
                          ZuAtom* name, bool caseInsensitive, bool inherit,
                          uint8_t filter) = 0;
  // Whether every object binding needs a storage word of this mixin.
  virtual int32_t NeedsStorage() = 0;
  // Fills the word for an object, and gives back what it holds.
  virtual void InitStorage(intptr_t data, void* instance, intptr_t* word) = 0;
  virtual void FreeStorage(intptr_t data, intptr_t* word) = 0;
  // The binding's data word of the mixin (storage index -1: none), and
  // its release when the binding ends.
  virtual intptr_t CreateData(ZynMixinBinding* binding, int32_t storageIndex) = 0;
  virtual void ReleaseData(intptr_t data) = 0;
};

// The same protocol for the mixin of the same identifier that the peer's
// object system offers; each operation also gets the class's own mixin.
class ZynPeerBindingMixin : public ZuMixin {
public:
  virtual void AddMembers(ZynMixinBinding* binding, ZynBindingMixin* own, intptr_t data,
                          ZynVector& members, ZuAtom* name, bool caseInsensitive,
                          bool inherit, uint8_t filter) = 0;
  virtual int32_t NeedsStorage(ZynBindingMixin* own) = 0;
  virtual void InitStorage(ZynBindingMixin* own, intptr_t data, void* instance,
                           intptr_t* word) = 0;
  virtual void FreeStorage(ZynBindingMixin* own, intptr_t data, intptr_t* word) = 0;
  virtual intptr_t CreateData(ZynMixinBinding* binding, ZynBindingMixin* own,
                              int32_t storageIndex) = 0;
  virtual void ReleaseData(ZynBindingMixin* own, intptr_t data) = 0;
};

// What a word of a member entry holds.
inline constexpr uint8_t ZynEntryHoldsNothing = 0;
inline constexpr uint8_t ZynEntryHoldsThunk = 1;  // a callback thunk (ZynMakeThunk)
inline constexpr uint8_t ZynEntryHoldsPlan = 2;   // a call plan (ZynBuildCallPlan)

// How a binding maps one member: the member of the class (source) and the
// member that stands for it (target), with a plan or thunk per call word
// (a function uses the first, a property both).
struct ZynMemberEntry {
  ZynToplevel* source = nullptr;  // use reference, or none
  ZynToplevel* target = nullptr;  // use reference, or none
  uint8_t kind = 0;               // category of the target, else of the source
  intptr_t words[2] = {0, 0};
  uint8_t holds[2] = {ZynEntryHoldsNothing, ZynEntryHoldsNothing};
};

// The name a binding gives a source member when it maps the members.
using ZynMemberNameFunction = ZuAtom* (*)(ZynToplevel* source, intptr_t word);
// Run when the binding ends.
using ZynBindingCleanup = void (*)(ZynMixinBinding* binding, intptr_t word);

// Binds a class to the mixin implementations of its own object system and
// of a peer system: the pairs of mixins it takes, the storage words every
// object binding of it needs, the member entries that map the class's
// members onto another class, sub-contexts and classes whose member names
// are reserved. Counted: the last Release deletes it.
class ZynMixinBinding : public ZuRefCounted {
public:
  // The binding of the class to the peer (none: no peer), with a new
  // reference. Of the mixins the class names, it takes those that allowed
  // (none: all) lets through and that the peer's root adapter also
  // implements, or that accepted lists. None when the peer is of the
  // class's object system, or a required mixin is not taken. The word goes
  // to the class's Collect.
  static ZynMixinBinding* Obtain(ZynClass* cls, ZynToplevel* peer, ZynMixinIdList required,
                                 ZynMixinIdList allowed, ZynMixinIdList accepted,
                                 intptr_t word);

  ZynMixinBinding(const ZynMixinBinding&) = delete;
  ZynMixinBinding& operator=(const ZynMixinBinding&) = delete;

  // The class's members, then those the mixins add.
  ZynVector Members(bool inherit, uint8_t filter);
  // The first of the class's member of the name and those the mixins add.
  // A new use reference, or none.
  ZynToplevel* FindMember(ZuAtom* name, bool caseInsensitive, bool inherit, intptr_t word,
                          uint8_t filter);

  // An object binding's storage: StorageCount words, those from index
  // `first` on filled for the instance by the mixins and given back to them.
  int32_t StorageCount() const { return storageCount_; }
  void InitObject(void* instance, intptr_t* storage, int32_t first = 0);
  void FreeObject(intptr_t* storage, int32_t first = 0);
  // Object bindings nest: the first Enter holds the class and enters the
  // sub-contexts, the last Leave lets them go.
  void Enter();
  void Leave();
  int32_t Nesting() const { return nesting_; }

  // Appends an entry of the source and target (either may be none).
  ZynMemberEntry* AddEntry(ZynToplevel* source, ZynToplevel* target);
  // Maps every entry's source onto the member of the mapped class that
  // bears its name (the name function's answer, else its own) made unique;
  // drops entries without such a member; then adds the missing entries and
  // sorts them.
  void MapMembers(bool caseInsensitive, bool kindFlag, ZynMemberNameFunction name,
                  intptr_t word);
  // An entry for every own member of the mapped class that no entry
  // targets, with the binding's member of the same name and kind as
  // source.
  void AddMissingEntries(bool caseInsensitive);
  // The name, or the name with a number after its digits cut off, that no
  // other entry's target, sub-context or reserved class uses.
  ZuAtom* UniqueName(ZuAtom* name, bool caseInsensitive, uint8_t filter,
                     const ZynMemberEntry* entry);
  // Orders the entries of the filter's kinds by their target's sort order.
  void SortEntries(uint8_t filter);

  void SetMappedClass(ZynClass* cls);
  void AddSubContext(ZynMixinBinding* context);
  void AddReservedClass(ZynClass* cls);
  void SetCleanup(ZynBindingCleanup cleanup, intptr_t word);

  ZynClass* BoundClass() const { return class_; }
  ZynToplevel* Peer() const { return peer_; }
  ZynClass* MappedClass() const { return mapped_; }
  const std::vector<ZynMemberEntry*>& Entries() const { return entries_; }
  // The number of mixin pairs taken.
  int32_t MixinCount() const { return static_cast<int32_t>(mixins_.size()); }

protected:
  ~ZynMixinBinding() override;

private:
  // One mixin the binding takes, with the peer's of the same identifier.
  struct Taken {
    ZynBindingMixin* own;
    ZynPeerBindingMixin* peer;  // none when the peer has none
    int32_t ownIndex = -1;
    int32_t peerIndex = -1;
    intptr_t ownData = 0;
    intptr_t peerData = 0;
  };

  ZynMixinBinding(ZynClass* cls, ZynToplevel* peer);
  void AssignStorage();
  void CreateData();
  void AddContributions(ZynVector& members, ZuAtom* name, bool caseInsensitive,
                        bool inherit, uint8_t filter);
  bool NameInUse(ZuAtom* name, bool caseInsensitive, uint8_t filter,
                 const ZynMemberEntry* entry);
  static void FreeEntry(ZynMemberEntry* entry);

  ZynClass* class_;          // use reference
  ZynToplevel* peer_;        // use reference, or none
  ZynToplevel* peerRoot_;    // the peer's root adapter, else the peer (not counted)
  std::vector<Taken> mixins_;
  int32_t storageCount_ = 0;
  int32_t nesting_ = 0;
  std::vector<ZynMemberEntry*> entries_;
  std::vector<ZynMixinBinding*> subContexts_;  // counted
  ZynVector reserved_{true};
  ZynClass* mapped_ = nullptr;  // use reference
  ZynBindingCleanup cleanup_ = nullptr;
  intptr_t cleanupWord_ = 0;
};
