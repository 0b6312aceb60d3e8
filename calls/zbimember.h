#pragma once
#include <cstdint>

struct BiSymbol;
struct CallCacheEntry;
class ZynClass;
class ZynCodedProperty;
class ZynFunction;
class ZynObjectBinding;

// Members of registry classes as calls from BASIC find them: in the class
// itself or in the classes its extension mixin adds, and bound once per
// symbol and class into a call-binding record.

// The property (or method) of that name, case ignored, in the class; with
// extensions (always for methods) first in the extension classes of the
// class's extension mixin. Found in an extension class, *cls becomes that
// class and its compiler class symbol is marked as reached through an
// extension; with a binding, the extension must take the instance over
// (Rebind) and *binding becomes the extension's binding, which the caller
// then owns. A new use reference, or none.
ZynCodedProperty* ZbiFindProperty(ZynClass** cls, const char* name, ZynObjectBinding** binding,
                                  bool useExtensions);
ZynFunction* ZbiFindMethod(ZynClass** cls, const char* name, ZynObjectBinding** binding);

// What the extension of the binding's class makes of the instance for one
// of its extension classes: a new binding (the caller's), or none.
ZynObjectBinding* ZbiRebindForExtension(ZynObjectBinding* binding, ZynClass* extensionClass);
// The instance that the extension of the class keeps for a binding it
// made, or none.
void* ZbiExtensionInstance(ZynClass* cls, ZynObjectBinding* rebound);

// Binds a call of the member (none: the constructor of the class) to its
// registry function: the class is the class symbol's bound class, else the
// class of its name; a member of no class is a free function of the search
// list. Fills the record's function (one use reference), entry, calling
// state, accessor mode, parameters, result TypeCode and registry call
// information; *classSymbol follows the class the member was found in, and
// the record's owningClass is that symbol. wantedResult 19 prefers a
// method, then a property's setter; another a property's getter. 0, or -1
// when nothing could be bound (the record then holds nothing).
int32_t ZbiBindMemberCall(BiSymbol* member, BiSymbol* module, int32_t wantedResult,
                          ZynObjectBinding** binding, BiSymbol** classSymbol,
                          CallCacheEntry* record);
// Gives back what a bound record holds (its function, parameter list and
// their types) and zeroes those fields.
void ZbiUnbindMemberCall(CallCacheEntry* record);

// The name of the class of the object that the function (none: the free
// function of that name) returns, the class itself (a new use reference)
// in *cls; none when the result is no object of a known class. value is
// the address of the returned value (a VARIANT or an instance handle).
const char* ZbiReturnClassName(ZynFunction* function, const char* name, BiSymbol* module,
                               void* value, ZynClass** cls);

// The compiler class symbol of the class the instance really has, found
// through the class bound to the symbol; the symbol itself otherwise.
BiSymbol* ZbiDynamicClassSymbol(BiSymbol* classSymbol, void** instance);

// Tells the extension of the symbol's registry class that the interpreter
// dropped the instance: its answer, or 0 without an extension.
int32_t ZbiNotifyExtensionRelease(void* instance, BiSymbol* classSymbol);
