#pragma once

struct CallCacheEntry;
struct ObjectRef;
class ZynObjectBinding;

// The connection that a call of a registry member uses on a registry
// object. A member of the object's own class (or its bases) uses the
// object's connection. A member that an extension class of the object's
// class provides uses the binding that the extension made of the instance
// for that class: the object keeps it as a part reference (its key and
// part handle the instance the extension keeps, its class the extension
// class), made when the member is first called on the object, so that the
// object's own connection stays for its own members and both go with the
// object. `rebound` is the binding that binding the member gave back: the
// connection itself, or a new binding of the extension (the object's from
// now on). Without a record (nothing bound) the connection, a binding
// the extension made going. No binding for the extension's member raises
// 438.
ZynObjectBinding* MemberConnection(ObjectRef* ref, const CallCacheEntry* record,
                                   ZynObjectBinding* connection, ZynObjectBinding* rebound);
