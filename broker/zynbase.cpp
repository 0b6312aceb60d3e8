/*
 * Maintains the tree of parents, the reference counts and the recorded views of broker objects.
 * Adopting and disowning change the parent pointer and the count together, and the adapter lookups
 * climb that pointer. Parent pointers are not counted, so an unpinned member must leave its parent
 * while it is being destroyed.
 */
#include "broker/zynbase.h"

#include "broker/zynadapter.h"
#include "broker/zynbroker.h"
#include "broker/zyndefaultmixin.h"
#include "broker/zynview.h"
#include "foundation/zuclass.h"

ZynBase::ZynBase(ZuAtom* name, uint8_t kind, uint32_t flags)
    : name_(name), flags_(flags), kind_(kind) {}

ZynBase::~ZynBase() { LeaveParentIfUnpinned(); }

void ZynBase::LeaveParentIfUnpinned() {
  // A pinned member needs no such step, since its parent's containment reference keeps it from
  // being released. Clearing the state and parent afterwards makes a second call harmless.
  if (!HasState(ZynStateUnpinned) || !parent_) return;
  ZynBase* parent = parent_;
  parent->RemoveChild(this);
  ClearState(ZynStateUnpinned);
  parent_ = nullptr;
}

ZuClassDescriptor* ZynBase::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynBase", &ZuRefObject::ClassDescriptor);
}

ZuClassDescriptor* ZynBase::GetClassDescriptor() const { return ClassDescriptor(); }

intptr_t ZynBase::MixinContext() {
  ZynAdapter* adapter = Adapter();
  if (!adapter) return 0;
  // The broker is read before the release, which may delete the adapter.
  ZynBroker* broker = adapter->Broker();
  adapter->Release();
  return broker ? broker->MixinContext() : 0;
}

ZuMixin* ZynBase::CreateMixin(ZuMixinId& id, ZuMixinOwner owner, intptr_t context,
                              int32_t* owned) {
  *owned = 1;
  // Zero is what MixinContext answers without an adapter or broker; the owned flag is already 1 by
  // then.
  if (!context) return nullptr;
  ZuAtom* name = owner.IsAny() ? QualifiedName() : reinterpret_cast<ZuAtom*>(owner.Word());
  return reinterpret_cast<ZynDefaultMixin*>(context)->Create(id, name, this, 1, 1);
}

ZynType* ZynBase::Type() { return nullptr; }

ZynAdapter* ZynBase::Adapter() {
  // The climb starts at the parent, so the object never finds itself here. The caller must release
  // the result.
  for (ZynBase* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
    if (ancestor->IsAdapter()) {
      ancestor->AddRef();
      return static_cast<ZynAdapter*>(ancestor);
    }
  }
  return nullptr;
}

void ZynBase::RemoveChild(ZynBase*) {}

ZynBase* ZynBase::RootAdapter() {
  ZynBase* root = this;
  while (root->parent_) root = root->parent_;
  // Only the topmost object is tested: an adapter lying below a root of another kind is not
  // reported.
  return root->IsAdapter() ? root : nullptr;
}

void ZynBase::AddReference(int32_t kind) {
  if (kind == ZynRefContainment) containments_.fetch_add(1, std::memory_order_relaxed);
  if (kind == ZynRefLink) links_.fetch_add(1, std::memory_order_relaxed);
}

void ZynBase::Adopt(ZynBase* container, ZynBase* child, int32_t kind) {
  if (!child || child == container) return;
  // The reference is taken even when the parent stays unchanged. If A is B's parent and B adopts
  // A, A gains a count but no parent, which keeps the upward walks finite.
  if (!child->parent_ && !child->HasState(ZynStateShared) && !child->IsAncestorOf(container))
    child->parent_ = container;
  child->AddReference(kind);
}

bool ZynBase::IsAncestorOf(const ZynBase* object) const {
  // The walk starts at the object itself, so an object counts as its own ancestor.
  for (const ZynBase* above = object; above; above = above->parent_)
    if (above == this) return true;
  return false;
}

void ZynBase::Disown(ZynBase* container, ZynBase* child, int32_t kind) {
  if (!child || child == container) return;
  // The parent is cleared first because dropping the reference may delete the child. A child with
  // another parent keeps it.
  if (child->parent_ == container) child->parent_ = nullptr;
  child->ReleaseReference(kind);
}

ZuClassDescriptor* ZynToplevel::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynToplevel", &ZynBase::ClassDescriptor);
}

ZuClassDescriptor* ZynToplevel::GetClassDescriptor() const { return ClassDescriptor(); }

// Runs before the base destructor, whose own call then finds the unpinned state cleared and does
// nothing.
ZynToplevel::~ZynToplevel() { LeaveParentIfUnpinned(); }

void ZynToplevel::AddView(ZynView* view) { views_.Append(view); }

void ZynToplevel::RemoveView(ZynView* view) { views_.Remove(view); }

ZynView* ZynToplevel::ViewInFamily(ZynView* view) {
  if (!view) return nullptr;
  for (int32_t i = 0; i < views_.Count(); ++i) {
    auto* recorded = static_cast<ZynView*>(views_.At(i));
    // Identities are compared instead of pointers, so a different view of the same family also
    // matches.
    if (recorded && recorded->Identity() == view->Identity()) return recorded;
  }
  return nullptr;
}

bool ZynToplevel::IsVisibleIn(ZynView* view) { return ViewInFamily(view) != nullptr; }
