/*
 * Pairs a class's mixins with those of a peer system and runs the life of the resulting binding.
 * Obtain selects the pairs, numbers their storage words and then creates their data, in that
 * order. Object bindings later have their words filled and freed by those numbers, while Enter and
 * Leave keep the class and sub-contexts held. The destructor undoes all of it, letting the class
 * go last.
 */
#include "broker/zynmixinbinding.h"


namespace {

// The key under which a class collects the mixins its bindings take.
inline constexpr intptr_t CollectBindingMixins = 1;

// Whether the list holds an identifier of the same name.
bool Listed(ZynMixinIdList list, ZuMixinId* id) {
  // Lists end with a null identifier, and a null list holds nothing. Names are compared by atom,
  // so two identifier objects with one name count as equal.
  if (!list) return false;
  for (; *list; ++list)
    if ((*list)->Atom() == id->Atom()) return true;
  return false;
}

}  // namespace

ZynMixinBinding::ZynMixinBinding(ZynClass* cls, ZynToplevel* peer)
    : class_(cls), peer_(peer), peerRoot_(peer) {
  class_->AddRef();
  if (peer_) {
    peer_->AddRef();
    // The root is not counted; only the reference on the peer is.
    if (ZynBase* root = peer_->RootAdapter()) peerRoot_ = static_cast<ZynToplevel*>(root);
  }
}

ZynMixinBinding* ZynMixinBinding::Obtain(ZynClass* cls, ZynToplevel* peer,
                                         ZynMixinIdList required, ZynMixinIdList allowed,
                                         ZynMixinIdList accepted, intptr_t word) {
  if (!cls) return nullptr;
  if (peer && peer->SystemId() == cls->SystemId()) return nullptr;
  auto* binding = new ZynMixinBinding(cls, peer);
  if (!binding) return nullptr;
  binding->AddRef();

  std::vector<ZuMixinId*> candidates;
  ZuMixinId* first = nullptr;
  cls->Query5(&first);
  if (first) candidates.push_back(first);
  cls->Collect(candidates, CollectBindingMixins, word);

  std::vector<ZuMixinId*> missing;
  for (ZynMixinIdList id = required; id && *id; ++id) missing.push_back(*id);
  std::vector<ZuMixinId*> taken;
  for (ZuMixinId* id : candidates) {
    // A null allowed list lets everything through, unlike a null accepted list below, which admits
    // nothing.
    if (!id || (allowed && !Listed(allowed, id))) continue;
    bool seen = false;
    // The class may name a mixin both in Query5 and in Collect; a second pair would create its
    // data and storage twice.
    for (ZuMixinId* done : taken) seen = seen || done->Atom() == id->Atom();
    if (seen) continue;
    ZuMixin* own = cls->Mixin(*id, ZuMixinOwner());
    if (!own) continue;
    ZuMixin* peerMixin = binding->peerRoot_ ? binding->peerRoot_->Mixin(*id, ZuMixinOwner()) : nullptr;
    if (!peerMixin && !Listed(accepted, id)) continue;
    // The mixins named for bindings implement the binding protocol.
    binding->mixins_.push_back(Taken{static_cast<ZynBindingMixin*>(own),
                                     static_cast<ZynPeerBindingMixin*>(peerMixin)});
    taken.push_back(id);
    std::erase_if(missing, [id](ZuMixinId* wanted) { return wanted->Atom() == id->Atom(); });
  }
  // If A and B are required and only A was taken, B is still here and the binding fails. The pairs
  // are cleared first because the destructor would otherwise release data that CreateData has not
  // yet made.
  if (!missing.empty()) {
    binding->mixins_.clear();
    binding->Release();
    return nullptr;
  }
  binding->AssignStorage();
  binding->CreateData();
  return binding;
}

void ZynMixinBinding::AssignStorage() {
  // All own words come before all peer words. If A needs both and B only its own, A gets 0, B gets
  // 1 and A's peer gets 2. Mixins without a word keep -1.
  for (Taken& pair : mixins_)
    if (pair.own->NeedsStorage()) pair.ownIndex = storageCount_++;
  for (Taken& pair : mixins_)
    if (pair.peer && pair.peer->NeedsStorage(pair.own)) pair.peerIndex = storageCount_++;
}

void ZynMixinBinding::CreateData() {
  for (Taken& pair : mixins_) pair.ownData = pair.own->CreateData(this, pair.ownIndex);
  for (Taken& pair : mixins_)
    if (pair.peer) pair.peerData = pair.peer->CreateData(this, pair.own, pair.peerIndex);
}

ZynMixinBinding::~ZynMixinBinding() {
  // Runs first, while entries, mixin data and sub-contexts are still there for the callback to
  // use.
  if (cleanup_) cleanup_(this, cleanupWord_);
  for (ZynMemberEntry* entry : entries_) FreeEntry(entry);
  for (Taken& pair : mixins_) {
    pair.own->ReleaseData(pair.ownData);
    if (pair.peer) pair.peer->ReleaseData(pair.own, pair.peerData);
  }
  for (ZynMixinBinding* context : subContexts_) context->Release();
  ZynRelease(mapped_);
  ZynRelease(peer_);
  ZynRelease(class_);
}

void ZynMixinBinding::InitObject(void* instance, intptr_t* storage, int32_t first) {
  for (Taken& pair : mixins_) {
    // A mixin without storage has index -1 and is skipped as long as first is not negative.
    // FreeObject must get the same first, or it frees words that were not filled.
    if (pair.ownIndex >= first)
      pair.own->InitStorage(pair.ownData, instance, &storage[pair.ownIndex]);
    if (pair.peerIndex >= first)
      pair.peer->InitStorage(pair.own, pair.peerData, instance, &storage[pair.peerIndex]);
  }
}

void ZynMixinBinding::FreeObject(intptr_t* storage, int32_t first) {
  for (Taken& pair : mixins_) {
    if (pair.ownIndex >= first) pair.own->FreeStorage(pair.ownData, &storage[pair.ownIndex]);
    if (pair.peerIndex >= first)
      pair.peer->FreeStorage(pair.own, pair.peerData, &storage[pair.peerIndex]);
  }
}

void ZynMixinBinding::Enter() {
  if (nesting_++ != 0) return;
  class_->AddRef();
  for (ZynMixinBinding* context : subContexts_) context->Enter();
}

void ZynMixinBinding::Leave() {
  // A surplus Leave at zero does nothing, so the count cannot go negative.
  if (nesting_ <= 0 || --nesting_ != 0) return;
  for (ZynMixinBinding* context : subContexts_) context->Leave();
  class_->Release();
}

void ZynMixinBinding::SetMappedClass(ZynClass* cls) {
  // The new class is held before the old one is released, so setting the same class again cannot
  // destroy it.
  if (cls) cls->AddRef();
  ZynRelease(mapped_);
  mapped_ = cls;
}

void ZynMixinBinding::AddSubContext(ZynMixinBinding* context) {
  if (!context) return;
  context->AddRef();
  subContexts_.push_back(context);
  // A context entered already enters its new sub-context as well.
  if (nesting_ > 0) context->Enter();
}

void ZynMixinBinding::AddReservedClass(ZynClass* cls) {
  if (cls) reserved_.Append(cls);
}

void ZynMixinBinding::SetCleanup(ZynBindingCleanup cleanup, intptr_t word) {
  cleanup_ = cleanup;
  cleanupWord_ = word;
}
