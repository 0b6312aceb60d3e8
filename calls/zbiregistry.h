#pragma once
#include <cstdint>

#include "symbols/biregistry.h"
#include "symbols/bisym.h"

class ZiDecl;
class ZuRefObject;
class ZynAdapter;
class ZynArgument;
class ZynBroker;
class ZynClass;
class ZynFunction;
class ZynToplevel;
class ZbiSearchList;
struct ZbiEventMap;

// The registry as the compiler sees it: names looked up through the
// interpreter's search list and declared as compiler symbols through the
// callbacks of the symbol tables.

// What a class or Type symbol bound to the registry holds.
struct RegistryBinding {
  ZynClass* boundClass;     // the class a lookup found, with a use reference; or none
  uint32_t extensionClass;  // non-zero: reached as an extension class of another class
  ZbiEventMap* eventMap;    // the events of the class's objects (one hold), or none
};

// Kind filters of the lookups.
inline constexpr uint8_t ZbiFilterClasses = 0x2F;
inline constexpr uint8_t ZbiFilterFunctions = 0x3F;
inline constexpr uint8_t ZbiFilterProperties = 0x4F;
inline constexpr uint8_t ZbiFilterTypes = 0x5F;
inline constexpr uint8_t ZbiFilterConstants = 0x6F;

// Roles of an imported function.
inline constexpr int32_t ZbiRoleFunction = 0;

// The search list of the interpreter that owns the module's program; the
// engine tells where it is. NULL before that.
using ZbiSearchListSource = ZbiSearchList* (*)(ZiDecl* module);
void ZbiSetSearchListSource(ZbiSearchListSource source);
ZbiSearchList* ZbiSearchListOf(ZiDecl* module);

// What a host does once it has made its code adapter: the adapter goes on
// the search list under key 0, so that its services (the console "Print")
// are found wherever no adapter restricts a lookup, and "/" paths resolve
// from the broker.
void ZbiSearchHostServices(ZbiSearchList* list, ZynAdapter* codeAdapter, ZynBroker* broker);

// The object of that name and kind on the module's search list, with a new
// use reference, or none.
ZynToplevel* ZbiLookup(ZiDecl* module, const char* name, uint8_t filter);

// Puts the adapter (a class-library object) on the search list as the one
// lookups ask; NULL takes it off again.
void ZbiUseRegistryAdapter(ZiDecl* module, ZuRefObject* adapter);

// While it lives, the adapter is asked for names after the adapters on
// the module's search list (nested scopes count; no restriction).
class ZbiAdapterAskedLast {
public:
  ZbiAdapterAskedLast(ZiDecl* module, ZuRefObject* adapter);
  ~ZbiAdapterAskedLast();
  ZbiAdapterAskedLast(const ZbiAdapterAskedLast&) = delete;
  ZbiAdapterAskedLast& operator=(const ZbiAdapterAskedLast&) = delete;

private:
  ZbiSearchList* list_ = nullptr;
  ZynAdapter* adapter_ = nullptr;
};

// Binds a class or Type symbol to the registry class of its name, looked
// up in its registry owner when it has one; nothing when it is bound.
void ZbiBindClassSymbol(BiSymbol* symbol);
// Binds the class symbol to the registry class when it is bound to none
// or known by name only (the symbol then counts as a registry class bound
// to that class).
void ZbiAttachRegistryClass(BiSymbol* symbol, ZynClass* cls);
// Drops the symbol's binding record. 0.
int32_t ZbiUnbindSymbol(BiSymbol* symbol);

bool ZbiIsRegistryClass(ZiDecl* module, const char* name);
// The adapter that publishes the class or constant, or NULL; the caller
// keeps no reference (the registry's own keeps it).
ZuRefObject* ZbiGetClassAdapter(ZiDecl* module, const char* name);
ZuRefObject* ZbiGetConstantAdapter(ZiDecl* module, const char* name);
bool ZbiClassDerivesFrom(ZiDecl* module, const char* className, const char* baseName);
bool ZbiIsAssignableClass(BiSymbol* target, BiSymbol* source);
// The name of the base at the index of a bound class (the index then moves
// on), NULL past the end. An unbound class is an internal error.
const char* ZbiNextBaseClassName(BiSymbol* classSymbol, int32_t* index);

// Declares the registry function through the callbacks: 0, or -1 when the
// search list has none of that name.
int32_t ZbiImportRegistryFunction(const char* name, ZiDecl* module,
                                  RegistryProcedureDeclarer procedure,
                                  RegistryParameterDeclarer parameter);
// Declares the registry constant through the callback (the symbol given,
// else one of the constant's name): 0, or -1 when the search list has none
// of that name. A constant of a type the interpreter reads only through a
// replacement raises 13.
int32_t ZbiImportRegistryConstant(const char* name, ZiDecl* module,
                                  RegistryConstantDeclarer constant, BiSymbol* symbol);
// The registry constant named like the variable, looked up on the search
// list of the variable's module, when it holds an object of a class: its
// class's name (the adapter keeps it) and the object's handle; 0, or -1.
int32_t ZbiGetObjectConstant(BiSymbol* variable, const char** className, uintptr_t* handle);
// Declares a function with its arguments; the role and the owner are
// handed to the procedure callback.
BiSymbol* ZbiImportFunction(ZynFunction* function, RegistryProcedureDeclarer procedure,
                            RegistryParameterDeclarer parameter, int32_t role,
                            BiSymbol* owner);
// Declares the member of that name of the registry class on the class
// symbol: a property that has an accessor (with extensions, also one of an
// extension class, *classSymbol then becoming that class's symbol), with
// its getter and setter; else the class's method of that name (case
// ignored). True when it declared one.
bool ZbiImportClassMember(RegistryBinding* registryClass, const char* name,
                          const RegistryDeclarers& declarers, BiSymbol** classSymbol,
                          bool useExtensions);
// The compiler type symbol of a registry type, or NULL.
BiSymbol* ZbiImportRegistryType(ZiDecl* module, const char* name);
// Binds the class symbol to the registry class of that name: 0, or -1 when
// there is none.
int32_t ZbiImportRegistryClass(ZiDecl* module, const char* name,
                               const RegistryDeclarers& declarers, BiSymbol* classSymbol);

// Calls visit(name, adapter, adapter's parent) for the adapter of that
// name: 0, or -1 without adapter or callback.
int32_t ZbiVisitRegistryAdapter(const char* name, ZiDecl* module,
                                RegistryNamespaceDeclarer visit);
// The parent of the adapter at the path (visited as above), or NULL.
ZuRefObject* ZbiLookupRegistryAdapter(const char* name, const char* path, ZiDecl* module,
                                      RegistryNamespaceDeclarer visit);

// The registry function of that name, with its implementation entry: with
// a registry class, the member a call of that name reaches (a property's
// getter when one is wanted, else a method before the setter; then the
// constructor or destructor of exactly that name); without, the free
// function on the search list. NULL when there is none.
ZynFunction* ZbiFindRegistryFunction(ZiDecl* module, RegistryBinding* registryClass,
                                     const char* name, bool getterWanted, void** entry);

// Whether an argument is declared as a BASIC parameter: not the hidden
// self, nor a computed argument whose static SignedInt value reads -1.
bool ZbiIsDeclaredArgument(ZynArgument* argument);

// The calling state of a registry function's calling-convention word.
int32_t ZbiCallingStateOf(uint16_t callFlags);

// Fills the registry entries of the engine services.
void ZbiInstallRegistryServices();
