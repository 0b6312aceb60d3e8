#pragma once
#include <cstdint>

#include "foundation/zuevent.h"
#include "foundation/zumixin.h"
#include "foundation/zuptrarray.h"

class ZuNotifier;

// The part of an object that listens to a notifier: it hears when it is
// attached to or detached from one.
class ZuListener {
public:
  virtual int32_t OnAttach(ZuNotifier* notifier) = 0;
  virtual int32_t OnDetach(ZuNotifier* notifier) = 0;

protected:
  ~ZuListener() = default;
};

// The mixin "ZU:Application.Mixin.Subject" of an object whose items a
// notifier collects. Whatever makes a mixin for this id makes a ZuSubject.
class ZuSubject : public ZuMixin {
public:
  using ZuMixin::ZuMixin;

  static ZuMixinId& MixinId();

  // Appends the subject's items (ZuProperty pointers) to items.
  virtual void ListItems(ZuPtrArray& items) const = 0;
};

// A mixin that keeps a list of listeners and a changed flag, and hands the
// items of its principal's subject to whoever collects them after a change.
// The list is not guarded: it is used on the engine's one thread.
class ZuNotifier : public ZuMixin {
public:
  // No principal, no listeners, the changed flag set.
  ZuNotifier() = default;
  // Detaches every listener, from the last to the first.
  ~ZuNotifier() override;

  // Receives an event; the default ignores it and answers 0.
  virtual int32_t OnEvent(ZuEvent& event);
  // Adds the listener unless it is there already (or NULL); a new
  // listener's OnAttach answers, else 0.
  virtual int32_t Attach(ZuListener* listener);
  // Removes the listener; when it was there its OnDetach answers, else 0.
  // NULL detaches every listener, from the last to the first, and answers 0.
  virtual int32_t Detach(ZuListener* listener);
  // Stores into out (a new reference) the changed items: when the changed
  // flag is set, it is cleared and out gets the items of the principal's
  // subject and, after them, the items linked to each of those, without
  // duplicates. Otherwise out gets an empty list.
  virtual void Collect(ZuPtrArray& out);
  // Sets the changed flag; answers 0.
  virtual int32_t SetChanged();

private:
  static constexpr uint32_t kChanged = 1;

  // Detaches every listener, from the last to the first, and empties the list.
  void DetachAll();
  // Appends the items that the principal's subject lists and those linked
  // to them.
  void GatherItems(ZuPtrArray& items);

  ZuPtrArray listeners_;
  uint32_t flags_ = kChanged;
};
