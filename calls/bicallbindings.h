#pragma once
#include <cstdint>

struct BiSymbol;
struct CallCacheEntry;
class ZynObjectBinding;

// The call-binding records kept on a procedure's or member's callCache
// list, newest first: one for a registry procedure, one per object class
// and accessor for a member.

// Binds a registry procedure (a registry-flagged symbol of kind 6 or 10)
// once, in its module (else the current one), for its declared result: the
// record, or none when nothing binds (the list then stays empty). A native
// procedure that the registry does not know but whose entry is bound (a
// run-time service) gets a record of a foreign routine, without function.
CallCacheEntry* BindRegistryCall(BiSymbol* symbol);

// The record of the member bound for the object class that fits a call
// with or without result: a Get record for a call that wants a result, a
// Let or Set record for one that does not, any other for either. Made
// through the registry when there is none (binding: the object's
// connection, which the lookup may replace by an extension's); none when
// nothing binds.
CallCacheEntry* BindRegistryMember(BiSymbol* member, BiSymbol* objectClass, int32_t wantedResult,
                                   ZynObjectBinding** binding);

// Frees one record: its parameter list, the references it holds and the
// record itself.
void FreeCallBinding(CallCacheEntry* record);
// Frees the symbol's records. The symbol teardown and the module reset
// call it.
void ReleaseCallCache(BiSymbol* symbol);
