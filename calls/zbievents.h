#pragma once
#include <cstdint>
#include <span>

#include "foundation/bistringcell.h"

struct BiSymbol;
struct ObjectRef;
struct ZbiEventMap;
class ZynBase;
class ZynException;
class ZynType;
class ZynVector;

// Events of registry objects that reach BASIC handlers: On Event binds a
// handler procedure to an event of an object whose class the registry
// publishes (built-in slot 126). The object gets an event-sink array, one
// handler slot per event of its class, and is connected to its event
// sources through the Event mixin of its class and the EventSet mixin of
// the class's adapter (broker/zynevent.h). The events of one class share
// one event map, kept with the class symbol's registry binding.

// Built-in slot 126: binds the handler (none: unbinds) to the object's
// event of that name (without regard to case). The first binding of an
// object makes its sink array and connects it. Raises 91 for an object
// without instance and -252 when the class has no such event, no event
// sources, or its sources refuse the connection. A temporary name is
// freed.
void ZbiBindEvents(ObjectRef* object, BiString eventName, BiSymbol* handler);

// Whether the registry class of the class symbol (the symbol's own, else
// that of its first registry base) raises an event of the name, case
// ignored: an event function of an interface its Event mixin lists, or of
// such an interface's bases.
bool ZbiFindEvent(BiSymbol* classSymbol, const char* name);

// Disconnects and frees an event-sink array (the object references'
// freeEventSinks).
void ZbiFreeEventSinks(void* sinks);
// Gives up one hold on an event map; the last frees it.
void ZbiReleaseEventMap(ZbiEventMap* map);

// The entry of every event function: runs the handler bound to the event
// (its slot number) on the object that slot 0 points at, with the event's
// arguments (one address per slot after it). Nothing happens for an
// object without sinks or an event without handler. Never fails.
ZynException* ZbiDispatchEvent(ZynBase* function, ZynVector* extraSourceTypes,
                               void* const* slots, void* returnStorage);

// The TypeCode of the cell that the value of a registry event argument
// lays out (the event passes the value's address): Integer, Long, Single,
// Double, Currency, Variant, a C text (_CString), an object reference
// (Object); 0 for any other registry type.
int32_t ZbiEventArgumentType(ZynType* type);
// Whether a handler parameter of the TypeCode takes an event argument of
// the cell type: its own type; a number that every value of the
// argument's type converts into (Integer into Long, Single, Double or
// Currency; Long into Single, Double or Currency; Single or Currency into
// Double); a number into a Variant; a C text into a String. A parameter of
// another type than the argument's receives a converted copy. An argument
// of no known cell type reaches the handler as its address.
bool ZbiEventArgumentFits(int32_t parameterType, int32_t argumentType);
// Whether a handler's first parameter of the type can take the event's
// source object: an Object or a Variant.
bool ZbiEventSourceFits(int32_t parameterType);
// The handler's first parameter when it cannot take the object, else its
// first parameter after the object that cannot take the event's argument
// at its place, or null (also when the registry class of the class symbol
// raises no such event). The compiler's check of On Event.
const BiSymbol* ZbiEventParameterMismatch(BiSymbol* classSymbol, const char* name,
                                          const BiSymbol* handler);

// How the engine runs a handler: the registry event's arguments (one
// address each, with the cell type of each, ZbiEventArgumentType) turned
// into the handler's, the object first; the result into the storage.
// Registry events carry no index: a handler receives the object and then
// the event's own arguments.
using ZbiEventHandlerRunner = void (*)(BiSymbol* handler, ObjectRef* object,
                                       std::span<void* const> arguments,
                                       std::span<const int32_t> argumentTypes,
                                       void* returnStorage);
// The engine installs its runner when it starts.
void ZbiSetEventHandlerRunner(ZbiEventHandlerRunner runner);
// A test's runner in place of the engine's; none gives the engine's back.
void ZbiOverrideEventHandlerRunner(ZbiEventHandlerRunner runner);
