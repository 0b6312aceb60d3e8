// The event bindings that On Event makes for objects whose class publishes
// its events itself.
#include "interpreter/bieventbinding.h"

#include "foundation/zualloc.h"
#include "foundation/zustrutil.h"
#include "interpreter/bibuiltin.h"
#include "interpreter/bievobject.h"
#include "symbols/bisym.h"
#include "values/biobjectrecord.h"
#include "values/bistringvalue.h"

namespace {

EventBinding* g_bindings = nullptr;

bool SameEvent(const char* a, const char* b) { return ZuStrICmp(a, b) == 0; }

// The owner may be the handler itself as well as its program or module. A null on either side
// never matches, which lets UnbindEventHandlers run without an owner.
bool BelongsTo(const BiSymbol* handler, const BiSymbol* owner) {
  return handler && owner && (handler == owner || handler->program == owner ||
                              handler->module == owner);
}

bool IsBound(BiSymbol* handler, const char* name, ObjectRef* object) {
  for (const EventBinding* b = g_bindings; b; b = b->next)
    if (b->object == object && b->handler == handler && SameEvent(b->eventName, name)) return true;
  return false;
}

void Bind(BiSymbol* handler, const char* name, uint32_t length, ObjectRef* object) {
  auto* binding = static_cast<EventBinding*>(ZuMalloc(sizeof(EventBinding)));
  char* copy = static_cast<char*>(ZuMalloc(length + 1));
  // Both allocations are checked before anything changes: on failure the list and the object's use
  // count stay as they were, and the event stays unbound.
  if (!binding || !copy) {
    ZuFree(binding);
    ZuFree(copy);
    return;
  }
  for (uint32_t i = 0; i < length; ++i) copy[i] = name[i];
  copy[length] = '\0';
  // This use keeps the object alive while it is bound; UnbindEventHandlers gives it back.
  ObjectRefAddUse(object);
  *binding = {handler, copy, object, g_bindings};
  g_bindings = binding;
}

}  // namespace

void ZbiBuiltIn_BindEvent(BiSymbol* handler, BiString eventName, ObjectRef* object) {
  const uint32_t length = eventName.length & BiStringLengthMask;
  // An empty name must not become null, because UnbindEventHandlers takes null for any event, but
  // "" only for a binding with an empty name.
  const char* text = length ? eventName.text : "";
  if (!handler) {
    UnbindEventHandlers(nullptr, text, object);
  } else if (object && !IsBound(handler, text, object)) {
    Bind(handler, text, length, object);
  }
  // The length goes in unmasked, with the flag bits that were stripped for the comparison.
  FreeTemporaryString(eventName.text, eventName.length);
}

int32_t UnbindEventHandlers(BiSymbol* owner, const char* eventName, ObjectRef* object) {
  EventBinding* dropped = nullptr;
  // The walk holds the address of the link, not the binding, so the head is unlinked like any
  // other. After an unlinking the link already leads to the next binding and must not be advanced.
  for (EventBinding** link = &g_bindings; *link;) {
    EventBinding* binding = *link;
    const bool owned = BelongsTo(binding->handler, owner);
    const bool named = object && binding->object == object &&
                       (!eventName || SameEvent(binding->eventName, eventName));
    if (!owned && !named) {
      link = &binding->next;
      continue;
    }
    *link = binding->next;
    // Dropped bindings are pushed in front, so they are released in reverse: A, B, C go as C, B,
    // A.
    binding->next = dropped;
    dropped = binding;
  }
  // The list is whole again before any object goes (its destructor may
  // bind or unbind events itself).
  while (EventBinding* binding = dropped) {
    dropped = binding->next;
    ObjectRef* bound = binding->object;
    ZuFree(binding->eventName);
    ZuFree(binding);
    // The use is given up last, with the binding already freed and the rest held in a local list
    // that a nested call cannot reach.
    DropObjectUse(bound);
  }
  return 0;
}

const EventBinding* FirstEventBinding() { return g_bindings; }

void InstallEventBindings() { RegisterBuiltIn<BuiltInSlot::BindEvent>(ZbiBuiltIn_BindEvent); }
