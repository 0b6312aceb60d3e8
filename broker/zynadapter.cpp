/*
 * Keeps the members of an adapter, finds them by name, version or external name, and manages the
 * references it holds on them. A simple adapter enters its members in a name table, lists those
 * that are adapters a second time for descending, and can index external names. A member is
 * normally held by a containment reference; Unpin gives that reference up while the member stays
 * in the tables, and a later lookup or enumeration that meets it pins it again. Walks that may
 * release members or run callbacks work on a listed copy of the table.
 */
#include "broker/zynadapter.h"

#include "broker/zynlookup.h"
#include "foundation/zuclass.h"
#include "foundation/zumap.h"

namespace {

// Under these filters the searches call NestedAdapters before they read their tables. Under the
// others, Lookup and LookupAll call it only when the depth is not 1, and Enumerate and
// LookupExternal not at all.
bool LoadsNested(uint8_t filter) { return filter == ZynFilterAll || filter == ZynFilterAdapters; }

// The object as a simple adapter, or none when it is not one.
ZynSimpleAdapter* AsSimpleAdapter(ZynBase* object) {
  return object && object->IsA(ZynSimpleAdapter::ClassDescriptor())
             ? static_cast<ZynSimpleAdapter*>(object)
             : nullptr;
}

// The members of a table, listed into a vector before a walk that may
// change the table.
void ListMembers(ZuAtomMap& members, ZynVector& listed) {
  members.ForEach(
      [](void* user, ZuAtom* const*, void* value) {
        static_cast<ZynVector*>(user)->Append(static_cast<ZynToplevel*>(value));
      },
      &listed);
}

}  // namespace

ZuClassDescriptor* ZynAdapter::ClassDescriptor() {
  // The slot is initialized at compile time, so the descriptor can be asked for even while other
  // static objects are being constructed.
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynAdapter", &ZynToplevel::ClassDescriptor);
}

ZuClassDescriptor* ZynAdapter::GetClassDescriptor() const { return ClassDescriptor(); }

// The caller receives a reference of its own and has to release it.
ZynAdapter* ZynAdapter::Adapter() {
  AddRef();
  return this;
}

ZynSimpleAdapter::ZynSimpleAdapter(ZynBroker* broker, ZuAtom* name, uint32_t flags,
                                   uint16_t buckets)
    : ZynAdapter(broker, name, flags), buckets_(buckets) {}

ZynSimpleAdapter::~ZynSimpleAdapter() {
  delete members_;
  delete externals_;
}

ZuClassDescriptor* ZynSimpleAdapter::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynSimpleAdapter", &ZynAdapter::ClassDescriptor);
}

ZuClassDescriptor* ZynSimpleAdapter::GetClassDescriptor() const { return ClassDescriptor(); }

ZynVector ZynSimpleAdapter::NestedAdapters(int32_t) { return ZynVector(nested_, false); }

// Creates the table at first need. The result can be null, so AddMember checks it before
// inserting.
ZuAtomMap* ZynSimpleAdapter::MemberTable() {
  if (!members_) members_ = ZuAtomMap::Create(buckets_);
  return members_;
}

// Takes back the containment reference that Unpin released. The flag ensures this happens once per
// unpinning, and the parent check leaves members of nested adapters to the adapter that contains
// them.
void ZynSimpleAdapter::Pin(ZynToplevel* member) {
  if (member && member->Parent() == this && member->HasState(ZynStateUnpinned)) {
    member->ClearState(ZynStateUnpinned);
    member->AddReference(ZynRefContainment);
  }
}

void ZynSimpleAdapter::AddMember(ZynToplevel* member) {
  if (!member || member == this) return;
  member->SetParent(this);
  member->AddReference(ZynRefContainment);
  if (member->IsAdapter()) nested_.Append(member);
  if (ZuAtomMap* table = MemberTable()) table->Insert(member->Name(), member);
  // The external index is updated only if the root has already built it; otherwise
  // BuildExternalTable picks the member up from the member tables later.
  ZynSimpleAdapter* root = AsSimpleAdapter(RootAdapter());
  ZuWString external = member->ExternalName();
  if (root && root->externals_ && !external.IsEmpty())
    root->externals_->Insert(ZuInternW(external.Text()), member);
}

void ZynSimpleAdapter::RemoveChild(ZynBase* child) {
  auto* member = static_cast<ZynToplevel*>(child);
  if (member->IsAdapter()) nested_.Remove(member);
  // Several members can share a name, as LookupAll shows, so the entry is given by name and
  // pointer together.
  if (members_) members_->RemovePair(member->Name(), member);
  ZynSimpleAdapter* root = AsSimpleAdapter(RootAdapter());
  ZuWString external = member->ExternalName();
  if (root && root->externals_ && !external.IsEmpty())
    root->externals_->RemovePair(ZuInternW(external.Text()), member);
  // An unpinned member has already given up its containment reference. Going on to Disown would
  // release it a second time.
  if (member->HasState(ZynStateUnpinned)) {
    member->ClearState(ZynStateUnpinned);
    return;
  }
  Disown(this, member, ZynRefContainment);
}

// Searches its own table first, then hands the best match so far to each nested adapter as the
// hint to beat. A depth of 1 stays within this adapter. The caller owns one reference to the
// result.
ZynToplevel* ZynSimpleAdapter::Lookup(ZuAtom* name, int32_t caseInsensitive, int32_t major,
                                      int32_t minor, int32_t noLoad, int32_t depth,
                                      uint8_t filter, ZynToplevel* hint) {
  ZynVector nested = LoadsNested(filter) ? NestedAdapters(noLoad) : ZynVector(false);
  ZynLookupState state{.wantedMajor = major, .wantedMinor = minor, .filter = filter};
  state.SetBest(hint);
  state.Search(members_, name, caseInsensitive);
  ZynToplevel* result = state.best;
  if (result) result->AddRef();
  if (depth != 1) {
    if (!LoadsNested(filter)) nested = NestedAdapters(noLoad);
    for (int32_t i = 0; i < nested.Count(); ++i) {
      auto* adapter = static_cast<ZynAdapter*>(nested.At(i));
      ZynToplevel* found = adapter->Lookup(name, caseInsensitive, major, minor, noLoad,
                                           ZynDeeper(depth), filter, result);
      // The nested lookup returns its answer with a new reference, even if that is the hint
      // itself. If member A comes back unchanged it briefly has two references from this search,
      // and this release leaves one.
      ZynRelease(result);
      result = found;
    }
  }
  Pin(result);
  return result;
}

ZynVector ZynSimpleAdapter::LookupAll(ZuAtom* name, int32_t caseInsensitive, int32_t minMajor,
                                      int32_t minMinor, int32_t noLoad, int32_t depth,
                                      uint8_t filter) {
  ZynVector nested = LoadsNested(filter) ? NestedAdapters(noLoad) : ZynVector(false);
  // The callback is a plain function that cannot capture, so the limits and the result vector
  // travel through the user pointer.
  struct Collector {
    ZynVector all{true};
    int32_t minMajor, minMinor;
    uint8_t filter;
  } collector{ZynVector(true), minMajor, minMinor, filter};
  if (members_ && name) {
    members_->ForEachMatch(name, caseInsensitive ? 1 : 0,
                           [](void* user, ZuAtom* const*, void* value) {
                             auto* c = static_cast<Collector*>(user);
                             auto* candidate = static_cast<ZynToplevel*>(value);
                             if (ZynKindPasses(c->filter, candidate->Kind()) &&
                                 ZynVersionAtLeast(candidate, c->minMajor, c->minMinor))
                               c->all.Append(candidate);
                           },
                           &collector);
  }
  if (depth != 1) {
    if (!LoadsNested(filter)) nested = NestedAdapters(noLoad);
    for (int32_t i = 0; i < nested.Count(); ++i) {
      auto* adapter = static_cast<ZynAdapter*>(nested.At(i));
      collector.all.AppendAll(adapter->LookupAll(name, caseInsensitive, minMajor, minMinor,
                                                 noLoad, ZynDeeper(depth), filter));
    }
  }
  // Pin ignores members whose parent is another adapter; the nested LookupAll calls have pinned
  // theirs already.
  for (int32_t i = 0; i < collector.all.Count(); ++i)
    Pin(static_cast<ZynToplevel*>(collector.all.At(i)));
  return std::move(collector.all);
}

// Nested simple adapters add their members to the same table, so one table covers the whole tree
// below. Each member is pinned through its own parent, which may not be this adapter.
void ZynSimpleAdapter::BuildExternalTable(ZuAtomMap* table) {
  if (!members_) return;
  members_->ForEach(
      [](void* user, ZuAtom* const*, void* value) {
        auto* table = static_cast<ZuAtomMap*>(user);
        auto* member = static_cast<ZynToplevel*>(value);
        if (ZynSimpleAdapter* owner = AsSimpleAdapter(member->Parent())) owner->Pin(member);
        if (member->IsAdapter()) {
          if (ZynSimpleAdapter* nested = AsSimpleAdapter(member)) nested->BuildExternalTable(table);
          return;
        }
        ZuWString external = member->ExternalName();
        if (!external.IsEmpty()) table->Insert(ZuInternW(external.Text()), member);
      },
      table);
}

ZynToplevel* ZynSimpleAdapter::LookupExternal(const char16_t* externalName, int32_t noLoad,
                                              uint8_t filter) {
  // The index is built on the first call, before the name is checked, so a call with a null name
  // still builds it.
  if (!externals_) {
    externals_ = ZuAtomMap::Create(buckets_);
    if (!externals_) return nullptr;
    BuildExternalTable(externals_);
  }
  if (LoadsNested(filter)) NestedAdapters(noLoad);
  if (!externalName) return nullptr;
  ZynLookupState state{.filter = filter};
  state.Search(externals_, ZuInternW(externalName), 0);
  Pin(state.best);
  if (state.best) state.best->AddRef();
  return state.best;
}

void ZynSimpleAdapter::Enumerate(ZynEnumerateCallback callback, void* user, int32_t noLoad,
                                 uint8_t filter) {
  if (LoadsNested(filter)) NestedAdapters(noLoad);
  if (!members_) return;
  // The members are listed first: a callback may change the table.
  ZynVector listed(true);
  ListMembers(*members_, listed);
  for (int32_t i = 0; i < listed.Count(); ++i) {
    auto* member = static_cast<ZynToplevel*>(listed.At(i));
    if (!ZynKindPasses(filter, member->Kind())) continue;
    // Pinned before the callback runs, so the callback sees a member that its adapter holds again.
    Pin(member);
    callback(user, member);
  }
}

// Returns null once the reference is given up, and the member itself if it was unpinned before, in
// which case nothing is released twice.
ZynToplevel* ZynSimpleAdapter::Unpin(ZynToplevel* member) {
  if (!member) return nullptr;
  if (member->HasState(ZynStateUnpinned)) return member;
  // The flag has to be set before the release, which may drop the last reference and delete the
  // member.
  member->SetState(ZynStateUnpinned);
  if (member != this) member->ReleaseReference(ZynRefContainment);
  return nullptr;
}

// Goes depth first: nested adapters unpin their members before this adapter lets go of the nested
// adapters themselves.
void ZynSimpleAdapter::UnpinAll() {
  ZynVector nested(nested_, false);
  for (int32_t i = 0; i < nested.Count(); ++i) static_cast<ZynAdapter*>(nested.At(i))->UnpinAll();
  if (!members_) return;
  ZynVector listed(false);
  ListMembers(*members_, listed);
  for (int32_t i = 0; i < listed.Count(); ++i) Unpin(static_cast<ZynToplevel*>(listed.At(i)));
}

void ZynSimpleAdapter::Shutdown() {
  // The base tells whether there is anything left to do here. The pointers are set to null below
  // because the destructor deletes both tables again, and because the other methods take a null
  // table as having no members.
  if (ZynBase::Shutdown()) return;
  delete members_;
  members_ = nullptr;
  delete externals_;
  externals_ = nullptr;
  nested_.Clear();
}

int32_t ZynSimpleAdapter::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynBase::HandleLifecycle(event, kind, deletions);
  // What the base returns is what gets passed on to the members; 0 means they are not visited.
  if (passed == 0 || !members_) return passed;
  // The members are listed first: a release may delete a member, which
  // then leaves the table.
  ZynVector listed(false);
  ListMembers(*members_, listed);
  for (int32_t i = 0; i < listed.Count(); ++i) {
    auto* member = static_cast<ZynToplevel*>(listed.At(i));
    if (member == this) continue;
    if (member->HasState(ZynStateUnpinned)) {
      // An unpinned member outlives the adapter that lets it go: it keeps
      // no pointer to it.
      if (HasState(ZynStateDead | ZynStateKeep)) {
        member->ClearState(ZynStateUnpinned);
        if (member->Parent() == this) member->SetParent(nullptr);
      }
      // There is no containment reference to pass the event along, so PassOn is left out for
      // unpinned members.
      continue;
    }
    PassOn(passed, member, ZynRefContainment, deletions);
  }
  return passed;
}

ZuClassDescriptor* ZynCodeAdapter::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynCodeAdapter",
                                 &ZynSimpleAdapter::ClassDescriptor);
}

ZuClassDescriptor* ZynCodeAdapter::GetClassDescriptor() const { return ClassDescriptor(); }

// Finds or creates the direct child adapter of that name. Both ways return a reference for the
// caller: Lookup adds one to a found adapter, and the AddRef below does so for a new one, besides
// the containment reference from AddMember. The cast relies on adapters found here being code
// adapters.
ZynCodeAdapter* ZynCodeAdapter::SubAdapter(ZuAtom* name) {
  ZynToplevel* found = Lookup(name, 0, -1, -1, 0, 1, ZynFilterAdapters, nullptr);
  if (found) return static_cast<ZynCodeAdapter*>(found);
  auto* adapter = new ZynCodeAdapter(Broker(), name, 0, BucketCount());
  if (!adapter) return nullptr;
  AddMember(adapter);
  adapter->AddRef();
  return adapter;
}
