/*
 * Keeps a client's imported objects in a tree of views with one identity. Import brings an
 * object's container in first, then hands the object to the view that holds the container; an
 * adapter gets a sub-view of its own. AddObject and RemoveObject are the pair that keeps the name
 * table, the two lists, the references and the view links in step. Shutdown and the destructor
 * undo the same bookkeeping in bulk, and Shutdown leaves the table and the adapter list empty, so
 * the destructor undoes nothing twice.
 */
#include "broker/zynview.h"

#include "foundation/zuclass.h"
#include "foundation/zumap.h"

ZuClassDescriptor* ZynView::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynView", &ZynToplevel::ClassDescriptor);
}

ZuClassDescriptor* ZynView::GetClassDescriptor() const { return ClassDescriptor(); }

ZuClassDescriptor* ZynSimpleView::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynSimpleView", &ZynView::ClassDescriptor);
}

ZuClassDescriptor* ZynSimpleView::GetClassDescriptor() const { return ClassDescriptor(); }

ZynSimpleView::~ZynSimpleView() {
  // A view deleted without its shutdown still lets go of what it imported.
  ZynVector objects = TableObjects(false);
  for (int32_t i = 0; i < objects.Count(); ++i) {
    auto* object = static_cast<ZynToplevel*>(objects.At(i));
    object->RemoveView(this);
    object->Release();
  }
  for (int32_t i = 0; i < adapters_.Count(); ++i)
    static_cast<ZynToplevel*>(adapters_.At(i))->RemoveView(this);
  delete names_;
}

// The table also names the sub-views. They are told apart by the view's
// own list, never by asking the entry: the sub-views end with the release
// pass of their parent, before its destructor runs, so their entries may
// name views that are gone.
ZynVector ZynSimpleView::TableObjects(bool owning) {
  struct Walk {
    ZynVector* objects;
    const ZynVector* subViews;
  };
  ZynVector objects(owning);
  // AddObject makes the table on first need, so a view that holds only adapters has none.
  if (!names_) return objects;
  Walk walk{&objects, &subViews_};
  names_->ForEach(
      [](void* user, ZuAtom* const*, void* value) {
        auto* walk = static_cast<Walk*>(user);
        auto* object = static_cast<ZynBase*>(value);
        if (walk->subViews->IndexOf(object) < 0) walk->objects->Append(object);
      },
      &walk);
  return objects;
}

int32_t ZynSimpleView::IsForeign(ZynToplevel* object) { return object->IsVisibleIn(this) ? 0 : 1; }

// Who holds what differs by kind: the owning adapter list counts adapters, Adopt ties a sub-view
// by containment, and other objects get a use reference by hand. Adapters stay out of the name
// table, since Import gives them a sub-view that stands there under the same name. Sub-views get
// no AddView link, so Remove recognises them by Parent() instead.
void ZynSimpleView::AddObject(ZynToplevel* object) {
  if (object->IsAdapter()) {
    adapters_.Append(object);
  } else if (object->IsView()) {
    subViews_.Append(object);
    Adopt(this, object, ZynRefContainment);
  } else {
    object->AddRef();
  }
  if (!object->IsAdapter()) {
    if (!names_) names_ = ZuAtomMap::Create(buckets_);
    if (names_) names_->Insert(object->Name(), object);
  }
  if (!object->IsView()) object->AddView(this);
}

void ZynSimpleView::RemoveObject(ZynToplevel* object) {
  // The view link and the name entry go while the object is still held; the reference dropped
  // below may be its last.
  if (!object->IsView()) object->RemoveView(this);
  if (!object->IsAdapter() && names_) names_->RemovePair(object->Name(), object);
  if (object->IsAdapter()) {
    adapters_.Remove(object);
  } else if (object->IsView()) {
    subViews_.Remove(object);
    Disown(this, object, ZynRefContainment);
  } else {
    object->Release();
  }
}

int32_t ZynSimpleView::Import(ZynToplevel* object) {
  if (!object || !IsForeign(object)) return 0;
  ZynBase* parent = object->Parent();
  if (parent && parent->IsA(ZynToplevel::ClassDescriptor())) {
    auto* container = static_cast<ZynToplevel*>(parent);
    // When the container is an adapter not yet imported, this makes its sub-view first;
    // ViewInFamily then leads to that sub-view, and the object is added there, not here.
    if (IsForeign(container) && !Import(container)) return 0;
    // The object goes to the view of this family that holds its container.
    auto* holder = static_cast<ZynSimpleView*>(container->ViewInFamily(this));
    if (!holder) return 0;
    if (holder != this) return holder->Import(object);
  }
  if (!object->IsAdapter()) {
    AddObject(object);
    return 1;
  }
  ZynSimpleView* subView = CreateSubView(object->Name());
  if (!subView) return 0;
  subView->AddObject(object);
  // Drops the use reference from CreateSubView; the containment set up by Adopt remains.
  subView->Release();
  return 1;
}

void ZynSimpleView::Remove(ZynToplevel* object) {
  if (!object) return;
  if (auto* holder = static_cast<ZynSimpleView*>(object->ViewInFamily(this))) {
    holder->RemoveObject(object);
  } else if (object->IsView() && object->Parent() == this) {
    RemoveObject(object);
  }
}

void ZynSimpleView::RemoveSystem(int32_t system) {
  // The owning list keeps each object alive while Remove drops the view's reference. A system of
  // -1 matches all.
  ZynVector objects = TableObjects(true);
  for (int32_t i = 0; i < objects.Count(); ++i) {
    auto* object = static_cast<ZynToplevel*>(objects.At(i));
    if (system == -1 || object->SystemId() == system) Remove(object);
  }
  // A second handle on the same block: a removal makes adapters_ copy itself first, so the indexes
  // of this walk stay valid.
  ZynVector adapters(adapters_, true);
  for (int32_t i = adapters.Count() - 1; i >= 0; --i) {
    auto* adapter = static_cast<ZynToplevel*>(adapters.At(i));
    if (system == -1 || adapter->SystemId() == system) Remove(adapter);
  }
}

void ZynSimpleView::RemoveSystemDeep(int32_t system) {
  RemoveSystem(system);
  ZynVector subViews = SubViews();
  for (int32_t i = 0; i < subViews.Count(); ++i)
    static_cast<ZynView*>(subViews.At(i))->RemoveSystemDeep(system);
}

ZynSimpleView* ZynSimpleView::CreateSubView(ZuAtom* name) {
  auto* view = new ZynSimpleView(Broker(), Identity(), name, 0, buckets_);
  if (!view) return nullptr;
  view->AddRef();
  AddObject(view);
  return view;
}

void ZynSimpleView::Shutdown() {
  ZynVector objects = TableObjects(false);
  for (int32_t i = 0; i < objects.Count(); ++i) {
    auto* object = static_cast<ZynToplevel*>(objects.At(i));
    object->RemoveView(this);
    object->Release();
  }
  ZynVector subViews(subViews_, false);
  for (int32_t i = 0; i < subViews.Count(); ++i) static_cast<ZynView*>(subViews.At(i))->Shutdown();
  delete names_;
  names_ = nullptr;
  for (int32_t i = 0; i < adapters_.Count(); ++i)
    static_cast<ZynToplevel*>(adapters_.At(i))->RemoveView(this);
  adapters_.Clear();
  if (ZynBase::Shutdown()) return;
  subViews_.Clear();
}

int32_t ZynSimpleView::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynBase::HandleLifecycle(event, kind, deletions);
  // Zero ends the event here. Otherwise the sub-views get the event the base returned, which need
  // not be the one that came in.
  if (passed == 0) return passed;
  ZynVector subViews(subViews_, false);
  for (int32_t i = 0; i < subViews.Count(); ++i)
    PassOn(passed, subViews.At(i), ZynRefContainment, deletions);
  return passed;
}

bool ZynSimpleView::Relation(ZynView* other, int32_t* distance) {
  if (other == this) {
    *distance = 0;
    return true;
  }
  if (!other || other->Identity() != Identity()) return false;
  // Upwards from the other view: a grandchild reaches this view after 2 steps, so its distance is
  // 2.
  int32_t steps = 0;
  for (ZynBase* view = other; view; view = view->Parent(), ++steps) {
    if (view == this) {
      *distance = steps;
      return true;
    }
  }
  // Then upwards from this view: its parent is at -1, the parent's parent at -2. A sibling is met
  // on neither walk and gives false.
  steps = -1;
  for (ZynBase* view = Parent(); view; view = view->Parent(), --steps) {
    if (view == other) {
      *distance = steps;
      return true;
    }
  }
  return false;
}
