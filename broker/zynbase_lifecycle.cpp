// The lifecycle of broker objects: release through the three counts, and
// the collection of cycles that only link references keep, by trial
// deletion along the references each object holds.
#include "broker/zynbase.h"

namespace {

// Whether a use or containment reference still holds the object.
bool Held(const ZynBase* object) {
  return object->References() > 0 || object->Containments() > 0;
}

}  // namespace

int32_t ZynBase::Destroy() {
  if (int32_t uses = References(); uses > 0) return uses;
  if (Containments() > 0) return 0;
  ReleaseUnreferenced();
  return 0;
}

void ZynBase::ReleaseReference(int32_t kind) {
  if (kind == ZynRefContainment) containments_.fetch_sub(1, std::memory_order_acq_rel);
  else if (kind == ZynRefLink) links_.fetch_sub(1, std::memory_order_acq_rel);
  else return;
  if (References() <= 0 && Containments() <= 0 && !HasState(ZynStateDead)) ReleaseUnreferenced();
}

void ZynBase::ReleaseUnreferenced() {
  if (Links() <= 0) {
    SetState(ZynStateDead);
    if (!HasState(ZynStateQuiet)) HandleLifecycle(ZynEventRelease, 0, nullptr);
    delete this;
    return;
  }
  if (!HasState(ZynStateQuiet)) Collect();
}

// Only links keep the object: it may head a cycle. The references inside
// what it reaches are subtracted, the objects that still have outside
// references mark what they reach live, and the rest is deleted, the last
// listed first.
void ZynBase::Collect() {
  ZynVector deletions(false);
  HandleLifecycle(ZynEventTrialDecrement, 0, &deletions);
  HandleLifecycle(ZynEventScan, 0, &deletions);
  HandleLifecycle(ZynEventCollect, 0, &deletions);
  for (int32_t i = deletions.Count() - 1; i >= 0; --i) delete deletions.At(i);
}

int32_t ZynBase::Shutdown() {
  SetState(ZynStateKeep);
  HandleLifecycle(ZynEventRelease, 0, nullptr);
  SetState(ZynStateQuiet);
  ClearState(ZynStateKeep);
  if (!HasState(ZynStateDead)) return 0;
  delete this;
  return 1;
}

void ZynBase::PassOn(int32_t event, ZynBase* held, int32_t kind, ZynVector* deletions) {
  if (held && held != this) held->HandleLifecycle(event, kind, deletions);
}

int32_t ZynBase::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const bool counted = kind == ZynRefContainment || kind == ZynRefLink;
  std::atomic<int32_t>& count = kind == ZynRefLink ? links_ : containments_;
  int32_t result = 0;
  switch (event) {
    case ZynEventRelease:
      if (!counted) {
        result = 1;
        break;
      }
      // The holder is going: a parent that is being deleted or shut down
      // is forgotten, so that no member keeps a pointer to it.
      if (parent_ && parent_->HasState(ZynStateDead | ZynStateKeep)) {
        parent_ = nullptr;
        ClearState(ZynStateUnpinned);
      }
      ReleaseReference(kind);  // may delete this object
      return 0;
    case ZynEventTrialDecrement:
      if (counted) count.fetch_sub(1, std::memory_order_acq_rel);
      if (HasState(ZynStateWhite) && !Held(this)) {
        ClearState(ZynStateWhite | ZynStateScanned);
        result = ZynEventTrialDecrement;
      }
      break;
    case ZynEventScan:
      if (HasState(ZynStateWhite | ZynStateScanned) || Held(this)) break;
      SetState(ZynStateScanned);
      if (Links() <= 0) {
        result = ZynEventScan;
      } else {
        SetState(ZynStateWhite);
        result = ZynEventMarkLive;
      }
      break;
    case ZynEventMarkLive:
      if (HasState(ZynStateWhite) || Held(this)) break;
      SetState(ZynStateWhite | ZynStateScanned);
      result = ZynEventMarkLive;
      break;
    case ZynEventRestore:
      if (counted) count.fetch_add(1, std::memory_order_acq_rel);
      if (HasState(ZynStateScanned)) {
        ClearState(ZynStateScanned);
        result = ZynEventRestore;
      }
      break;
    case ZynEventCollect:
      // A dead parent is forgotten whatever becomes of this object.
      if (parent_ && parent_->HasState(ZynStateDead)) {
        parent_ = nullptr;
        ClearState(ZynStateUnpinned);
      }
      if (!HasState(ZynStateScanned)) break;
      ClearState(ZynStateScanned);
      if (HasState(ZynStateWhite)) {
        result = ZynEventRestore;
        break;
      }
      SetState(ZynStateDead);
      if (!HasState(ZynStateKeep) && deletions) deletions->Append(this);
      result = ZynEventCollect;
      break;
    default:
      break;
  }
  return HasState(ZynStateQuiet) ? 0 : result;
}
