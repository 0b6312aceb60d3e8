// Lookups and enumeration through a view: its own table, its sub-views,
// then the adapters it imported, whose answers it imports in turn.
#include "broker/zynbroker.h"
#include "broker/zynlookup.h"
#include "broker/zynview.h"
#include "foundation/zumap.h"

namespace {

bool LoadsViews(uint8_t filter) { return filter == ZynFilterAll || filter == ZynFilterViews; }

// Adapters are asked for adapters where the view is asked for views.
uint8_t AdapterFilter(uint8_t filter) {
  return (filter & 0xF0) == ZynKindView ? ZynFilterAdapters : filter;
}

bool SystemMatches(int32_t system, const ZynToplevel* object) {
  return system == -1 || object->SystemId() == system;
}

ZynToplevel* Held(ZynToplevel* object) {
  if (object) object->AddRef();
  return object;
}

}  // namespace

void ZynSimpleView::LoadFirst(ZuAtom* name, int32_t caseInsensitive, int32_t noLoad,
                              int32_t depth, uint8_t filter) {
  // Loading is left to the top view; a sub-view searched from it would repeat the work.
  if (noLoad || Parent() || !Broker()) return;
  if (LoadsViews(filter)) {
    // The loading is what counts here, so the reference to the adapter found is dropped at once.
    ZynRelease(Broker()->FindAdapter(name, caseInsensitive, 0));
  } else if (depth != 1) {
    // A search of depth 1 stays out of the sub-views, where the adapters' objects land, and loads
    // nothing.
    Broker()->Adapters(0);
  }
}

ZynToplevel* ZynSimpleView::Accept(ZynToplevel* candidate, int32_t depth) {
  // An object already visible in the family gives none. The import stays in place even when the
  // distance test below turns the candidate down.
  if (!Import(candidate)) return nullptr;
  auto* holder = static_cast<ZynView*>(candidate->ViewInFamily(this));
  int32_t distance = 0;
  if (!holder || !Relation(holder, &distance)) return nullptr;
  ZynToplevel* taken = candidate;
  if (candidate->IsAdapter()) {
    taken = holder;
    // The sub-view is itself an entry of its parent, so it counts one step nearer than what it
    // holds. For a direct sub-view, an adapter ends at 0 and passes depth 1, while an object
    // inside stays at 1 and needs depth 2 or more, or 0 for no limit.
    --distance;
  }
  if (distance < 0 || (depth != 0 && distance >= depth)) return nullptr;
  return Held(taken);
}

ZynToplevel* ZynSimpleView::Lookup(ZuAtom* name, int32_t caseInsensitive, int32_t system,
                                   int32_t major, int32_t minor, int32_t noLoad, int32_t depth,
                                   uint8_t filter, ZynToplevel* hint) {
  // SubViews may make the sub-views, so for filters that can answer with views it runs before the
  // name table is searched; otherwise their names could be missing there.
  ZynVector subViews = LoadsViews(filter) ? SubViews() : ZynVector(false);
  LoadFirst(name, caseInsensitive, noLoad, depth, filter);
  ZynLookupState state{.wantedMajor = major,
                       .wantedMinor = minor,
                       .wantedSystem = system,
                       .filter = filter,
                       .forView = true};
  state.SetBest(hint);
  state.Search(names_, name, caseInsensitive);
  // From here on result is one reference of our own, or none. Each sub-view takes it as its hint
  // and returns a new reference, perhaps to the same object, so the old one is released after each
  // step.
  ZynToplevel* result = Held(state.best);
  if (depth != 1) {
    if (!LoadsViews(filter)) subViews = SubViews();
    for (int32_t i = 0; i < subViews.Count(); ++i) {
      ZynToplevel* found = static_cast<ZynView*>(subViews.At(i))->Lookup(
          name, caseInsensitive, system, major, minor, noLoad, ZynDeeper(depth), filter, result);
      ZynRelease(result);
      result = found;
    }
  }
  // An owning copy, since an adapter's answer can lead to imports or loading that change adapters_
  // during the walk.
  ZynVector adapters(adapters_, true);
  for (int32_t i = 0; i < adapters.Count(); ++i) {
    auto* adapter = static_cast<ZynAdapter*>(adapters.At(i));
    if (!SystemMatches(system, adapter)) continue;
    ZynToplevel* candidate = adapter->Lookup(name, caseInsensitive, major, minor, noLoad, depth,
                                             AdapterFilter(filter), result);
    // An answer that is the hint itself is no new find and skips the import. Accept takes its own
    // reference, so the candidate's is released either way, and a refusal leaves result as it was.
    ZynToplevel* accepted = candidate && candidate != result ? Accept(candidate, depth) : nullptr;
    ZynRelease(candidate);
    if (accepted) {
      ZynRelease(result);
      result = accepted;
    }
  }
  return result;
}

ZynVector ZynSimpleView::LookupAll(ZuAtom* name, int32_t caseInsensitive, int32_t system,
                                   int32_t minMajor, int32_t minMinor, int32_t noLoad,
                                   int32_t depth, uint8_t filter) {
  ZynVector subViews = LoadsViews(filter) ? SubViews() : ZynVector(false);
  LoadFirst(name, caseInsensitive, noLoad, depth, filter);
  // The map's callback has no captures, so the list and the conditions travel together through its
  // user pointer.
  struct Collector {
    ZynVector all;
    int32_t system, minMajor, minMinor;
    uint8_t filter;
  } collector{ZynVector(true), system, minMajor, minMinor, filter};
  if (names_ && name) {
    names_->ForEachMatch(name, caseInsensitive ? 1 : 0,
                         [](void* user, ZuAtom* const*, void* value) {
                           auto* c = static_cast<Collector*>(user);
                           auto* candidate = static_cast<ZynToplevel*>(value);
                           if (ZynKindPasses(c->filter, candidate->Kind()) &&
                               SystemMatches(c->system, candidate) &&
                               ZynVersionAtLeast(candidate, c->minMajor, c->minMinor))
                             c->all.Append(candidate);
                         },
                         &collector);
  }
  if (depth != 1) {
    if (!LoadsViews(filter)) subViews = SubViews();
    for (int32_t i = 0; i < subViews.Count(); ++i) {
      collector.all.AppendAll(static_cast<ZynView*>(subViews.At(i))->LookupAll(
          name, caseInsensitive, system, minMajor, minMinor, noLoad, ZynDeeper(depth), filter));
    }
  }
  ZynVector adapters(adapters_, true);
  for (int32_t i = 0; i < adapters.Count(); ++i) {
    auto* adapter = static_cast<ZynAdapter*>(adapters.At(i));
    if (!SystemMatches(system, adapter)) continue;
    ZynVector found = adapter->LookupAll(name, caseInsensitive, minMajor, minMinor, noLoad,
                                         depth, AdapterFilter(filter));
    // Accept refuses what was visible before, so objects already listed from the table and the
    // sub-views are not appended again.
    for (int32_t j = 0; j < found.Count(); ++j) {
      if (ZynToplevel* accepted = Accept(static_cast<ZynToplevel*>(found.At(j)), depth)) {
        collector.all.Append(accepted);
        // The owning list has taken its own reference.
        accepted->Release();
      }
    }
  }
  // A member is not moved implicitly on return, and copying a ZynVector is deleted.
  return std::move(collector.all);
}

namespace {

// What the import callback of an enumeration needs.
struct ImportContext {
  ZynSimpleView* view;
  ZynEnumerateCallback callback;
  void* user;
};

}  // namespace

void ZynSimpleView::Enumerate(ZynEnumerateCallback callback, void* user, int32_t system,
                              int32_t noLoad, uint8_t filter) {
  const bool viewsOnly = (filter & 0xF0) == ZynKindView;
  if (!viewsOnly) {
    // Taken before the adapters are asked, so an object imported further down is reported by the
    // import callback and not here as well. Owning, as the callback may remove objects.
    ZynVector objects = TableObjects(true);
    for (int32_t i = 0; i < objects.Count(); ++i) {
      auto* object = static_cast<ZynToplevel*>(objects.At(i));
      if (ZynKindPasses(filter, object->Kind()) && SystemMatches(system, object))
        callback(user, object);
    }
  }
  // An adapter found is imported only; any other object is imported and,
  // when that made it newly visible in this very view, reported.
  ZynEnumerateCallback import = [](void* user, ZynToplevel* object) {
    auto* context = static_cast<ImportContext*>(user);
    if (!context->view->Import(object) || object->IsAdapter()) return;
    // An import that lands in a sub-view is not reported: the enumeration covers this view's own
    // level.
    if (object->ViewInFamily(context->view) == context->view)
      context->callback(context->user, object);
  };
  ImportContext context{this, callback, user};
  if (LoadsViews(filter)) {
    // Called first because it may make sub-views; the list is read again below, once the adapters
    // found have been imported.
    ZynVector subViews = SubViews();
    if (!noLoad && !Parent() && Broker()) Broker()->Adapters(0);
    ZynVector adapters(adapters_, true);
    for (int32_t i = 0; i < adapters.Count(); ++i) {
      auto* adapter = static_cast<ZynAdapter*>(adapters.At(i));
      if (SystemMatches(system, adapter))
        adapter->Enumerate(import, &context, noLoad, ZynFilterAdapters);
    }
    subViews = SubViews();
    for (int32_t i = 0; i < subViews.Count(); ++i)
      callback(user, static_cast<ZynToplevel*>(subViews.At(i)));
    if (viewsOnly) return;
  }
  ZynVector adapters(adapters_, true);
  for (int32_t i = 0; i < adapters.Count(); ++i) {
    auto* adapter = static_cast<ZynAdapter*>(adapters.At(i));
    if (SystemMatches(system, adapter)) adapter->Enumerate(import, &context, noLoad, filter);
  }
}
