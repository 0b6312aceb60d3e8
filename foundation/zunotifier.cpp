/*
 * Tells listeners when they join or leave, and gathers a subject's items once per change.
 * SetChanged arms the flag; the next Collect clears it and goes from the principal to its subject,
 * then to the items and their linked items.
 */
#include "foundation/zunotifier.h"

#include "foundation/zuextensible.h"
#include "foundation/zuproperty.h"

ZuMixinId& ZuSubject::MixinId() {
  static ZuMixinId id("ZU:Application.Mixin.Subject");
  return id;
}

ZuNotifier::~ZuNotifier() { DetachAll(); }

int32_t ZuNotifier::OnEvent(ZuEvent&) { return 0; }

int32_t ZuNotifier::Attach(ZuListener* listener) {
  if (!listener || !listeners_.AddUnique(listener)) return 0;
  return listener->OnAttach(this);
}

int32_t ZuNotifier::Detach(ZuListener* listener) {
  if (!listener) {
    DetachAll();
    return 0;
  }
  if (!listeners_.Remove(listener)) return 0;
  return listener->OnDetach(this);
}

void ZuNotifier::DetachAll() {
  for (int32_t i = listeners_.Count() - 1; i >= 0; --i) {
    if (auto* listener = static_cast<ZuListener*>(listeners_.GetAt(i))) listener->OnDetach(this);
  }
  // Emptied only after the loop, so the callbacks run while the list still holds the listeners.
  listeners_.RemoveAll();
}

int32_t ZuNotifier::SetChanged() {
  flags_ |= kChanged;
  return 0;
}

void ZuNotifier::Collect(ZuPtrArray& out) {
  ZuPtrArray items;
  if (flags_ & kChanged) {
    // Cleared before the gathering, so a SetChanged made during it still counts for the next
    // Collect.
    flags_ &= ~kChanged;
    GatherItems(items);
  }
  out.Assign(items);
}

void ZuNotifier::GatherItems(ZuPtrArray& items) {
  // The virtual Principal is asked only when none is stored, and its answer is kept for later
  // calls.
  ZuExtensible* principal = StoredPrincipal();
  if (!principal) {
    principal = Principal();
    SetPrincipal(principal);
  }
  if (!principal) return;
  auto* subject =
      static_cast<ZuSubject*>(principal->Mixin(ZuSubject::MixinId(), ZuMixinOwner()));
  if (!subject) return;

  ZuPtrArray listed;
  subject->ListItems(listed);
  items.AddAllUnique(listed);
  // Only the subject's own items are asked for their linked items.
  for (int32_t i = items.Count() - 1; i >= 0; --i) {
    const auto* item = static_cast<const ZuProperty*>(items.GetAt(i));
    if (!item) continue;
    ZuPtrArray linked;
    item->ListLinkedItems(linked);
    // New items go in at the end, above the indexes still to come, so the downward walk never
    // reaches them.
    items.AddAllUnique(linked);
  }
}
