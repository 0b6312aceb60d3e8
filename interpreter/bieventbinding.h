#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"

struct BiSymbol;
struct ObjectRef;

// The handlers that On Event binds to the events of objects whose class
// publishes them itself: a process-wide list, newest first. Each binding
// holds one use of its object.
struct EventBinding {
  BiSymbol* handler;  // the handler procedure
  char* eventName;    // own copy
  ObjectRef* object;  // the object whose event it handles
  EventBinding* next;
};

// Built-in slot 177. With a handler: binds it to the object's event,
// unless the same handler is bound to that event of the object already
// (names compared without regard to case). Without one (Remove): drops the
// bindings of that event of the object. A temporary name is freed.
void ZbiBuiltIn_BindEvent(BiSymbol* handler, BiString eventName, ObjectRef* object);

// Drops every binding whose handler belongs to the owner (a program or
// module; none: no such test), and every binding of the object (none: no
// such test) whose event has the name (none: any). Each dropped binding
// gives up its use of the object, which goes when it was the last. 0.
int32_t UnbindEventHandlers(BiSymbol* owner, const char* eventName, ObjectRef* object);

// The first binding of the list, or none.
const EventBinding* FirstEventBinding();

void InstallEventBindings();
