// Registry names found through the interpreter's search list, and the
// binding of class symbols to registry classes.
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "broker/zynadapter.h"
#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zynfunction.h"
#include "broker/zynproperty.h"
#include "calls/zbievents.h"
#include "calls/zbimember.h"
#include "calls/zbiregistry.h"
#include "calls/zbisearchlist.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_table.h"

namespace {

// The keys say how an adapter takes part in a lookup: the entry under -1 is the one lookups ask
// while it is there, and the entry under INT32_MAX is asked after the others. Code that adds under
// one of them must take its entry off again.
constexpr int32_t kRestrictingKey = -1;
constexpr int32_t kHostServicesKey = 0;
constexpr int32_t kAskedLastKey = INT32_MAX;
constexpr const char* kSourceName = "bicrint";
constexpr int32_t kUnboundClass = 3491;

// Until the engine sets this, ZbiSearchListOf gives NULL and lookups find nothing:
// ZbiIsRegistryClass answers false and the imports return -1, without raising an error.
ZbiSearchListSource g_source = nullptr;

ZynClass* FindClassNamed(ZiDecl* module, const char* name) {
  ZynToplevel* found = ZbiLookup(module, name, ZbiFilterClasses);
  // The unchecked cast relies on the class filter; with another filter it would need a
  // dynamic_cast, as the constants get. The caller owns the reference.
  return static_cast<ZynClass*>(found);
}

// The adapter a found object belongs to; the reference is dropped, since
// the broker keeps its adapters.
ZuRefObject* AdapterOf(ZiDecl* module, const char* name, uint8_t filter) {
  ZynToplevel* found = ZbiLookup(module, name, filter);
  if (!found) return nullptr;
  // The adapter is fetched while the found object is still held, because dropping that reference
  // first could end the object.
  ZynAdapter* adapter = found->Adapter();
  found->Release();
  if (adapter) adapter->Release();
  return adapter;
}

// Searches depth first and never compares the class's own name. With C derived from B and B from
// A, asking C for "A" compares B, descends into B and matches there; asking C for "C" gives false.
bool BaseNamed(ZynClass* cls, const char* baseName) {
  ZynVector bases = cls->Bases();
  for (int32_t i = 0; i < bases.Count(); ++i) {
    auto* base = static_cast<ZynClass*>(bases.At(i));
    if (NamesEqual(base->Name()->Text(), baseName) || BaseNamed(base, baseName)) return true;
  }
  return false;
}

// A record without a class counts as unbound, just like no record: a failed lookup leaves such a
// record behind.
ZynClass* BoundClass(const BiSymbol* symbol) {
  return symbol->registryBinding ? symbol->registryBinding->boundClass : nullptr;
}

// The function of the class that a member of that name calls: a
// property's getter when one is wanted, else a method of the name before
// the property's setter; then the constructor or destructor of exactly
// that name. A new use reference, or none.
ZynFunction* ClassFunction(ZynClass* cls, const char* name, bool getterWanted) {
  if (!cls) return nullptr;
  ZynFunction* function = nullptr;
  // The search may move cls on to an extension class, so the method lookup below starts from the
  // class that has the property.
  if (ZynCodedProperty* property = ZbiFindProperty(&cls, name, nullptr, true)) {
    function = getterWanted ? property->Getter() : ZbiFindMethod(&cls, name, nullptr);
    if (!function && !getterWanted) function = property->Setter();
    property->Release();
    // Once a property has the name, the search ends here even with no function: a wanted getter
    // that the property lacks gives NULL, not its setter, a method or the constructor.
    return function;
  }
  if ((function = ZbiFindMethod(&cls, name, nullptr))) return function;
  // Both calls hand over a reference, so each one is either returned or released. If both carry
  // the name, the constructor wins and the destructor is released.
  for (ZynFunction* lifecycle : {cls->Constructor(), cls->Destructor()}) {
    if (lifecycle && !function && std::strcmp(lifecycle->Name()->Text(), name) == 0)
      function = lifecycle;
    else
      ZynRelease(lifecycle);
  }
  return function;
}

std::string LowerCase(const char* text) {
  std::string lower(text);
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be;
  // hence the cast.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

void ZbiSetSearchListSource(ZbiSearchListSource source) { g_source = source; }

ZbiSearchList* ZbiSearchListOf(ZiDecl* module) { return g_source ? g_source(module) : nullptr; }

void ZbiSearchHostServices(ZbiSearchList* list, ZynAdapter* codeAdapter, ZynBroker* broker) {
  list->Add(codeAdapter, kHostServicesKey, 1);
  list->SetBroker(broker);
}

ZynToplevel* ZbiLookup(ZiDecl* module, const char* name, uint8_t filter) {
  ZbiSearchList* list = ZbiSearchListOf(module);
  return list ? list->Lookup(name, filter) : nullptr;
}

void ZbiUseRegistryAdapter(ZiDecl* module, ZuRefObject* adapter) {
  ZbiSearchList* list = ZbiSearchListOf(module);
  if (!list) return;
  auto* registryAdapter = dynamic_cast<ZynAdapter*>(adapter);
  // NULL and an object that is not an adapter both end in the removal.
  if (registryAdapter) list->Add(registryAdapter, kRestrictingKey, 0);
  else list->RemoveKey(kRestrictingKey);
}

ZbiAdapterAskedLast::ZbiAdapterAskedLast(ZiDecl* module, ZuRefObject* adapter)
    : list_(ZbiSearchListOf(module)), adapter_(dynamic_cast<ZynAdapter*>(adapter)) {
  if (list_ && adapter_) list_->Add(adapter_, kAskedLastKey, 0);
}

ZbiAdapterAskedLast::~ZbiAdapterAskedLast() {
  // Removes this adapter's entry, not the whole key, so that an enclosing scope's adapter under
  // the same key stays.
  if (list_ && adapter_) list_->Remove(adapter_, kAskedLastKey);
}

void ZbiBindClassSymbol(BiSymbol* symbol) {
  // A symbol whose earlier lookup failed passes this test, so each further call tries again with
  // the record it already has.
  if (BoundClass(symbol)) return;
  if (!symbol->registryBinding) {
    symbol->registryBinding =
        static_cast<RegistryBinding*>(ZuCalloc(1, sizeof(RegistryBinding)));
    if (!symbol->registryBinding) return;
  }
  ZiDecl* module = symbol->module ? symbol->module->decl : nullptr;
  ZbiSearchList* list = ZbiSearchListOf(module);
  if (!list) return;
  if (auto* owner = dynamic_cast<ZynAdapter*>(symbol->registryOwner))
    list->Add(owner, kRestrictingKey, 0);
  // While the owner is the restricting adapter, a class of the same name in another adapter cannot
  // be picked.
  ZynClass* found = FindClassNamed(module, symbol->name);
  // Comes before the second lookup, which must not be held to the owner's adapter.
  list->RemoveKey(kRestrictingKey);
  if (!found && symbol->typeSymbol) {
    BiSymbol* type = symbol->typeSymbol;
    found = FindClassNamed(type->module ? type->module->decl : nullptr, type->name);
  }
  // The record takes over the lookup's reference; ZbiUnbindSymbol gives it back.
  symbol->registryBinding->boundClass = found;
}

void ZbiAttachRegistryClass(BiSymbol* symbol, ZynClass* cls) {
  // A symbol known by name only gets past this even when it has a class; it then keeps that class,
  // and just its flags and a missing owner are brought up to date.
  if (!cls || (BoundClass(symbol) && !(symbol->flags & kFlagDeclaredOnly))) return;
  if (!symbol->registryBinding) {
    symbol->registryBinding =
        static_cast<RegistryBinding*>(ZuCalloc(1, sizeof(RegistryBinding)));
    if (!symbol->registryBinding) RaiseError(kInsufficientMemory);
  }
  if (!BoundClass(symbol)) {
    // The caller keeps its own reference, so the record needs one of its own.
    cls->AddRef();
    symbol->registryBinding->boundClass = cls;
  }
  // Known by more than its name from now on.
  symbol->flags = (symbol->flags | kFlagExternal) & ~kFlagDeclaredOnly;
  // The broker keeps the adapter registered; the symbol names it only.
  if (!symbol->registryOwner) {
    ZynAdapter* adapter = cls->Adapter();
    symbol->registryOwner = adapter;
    ZynRelease(adapter);
  }
}

int32_t ZbiUnbindSymbol(BiSymbol* symbol) {
  if (RegistryBinding* binding = symbol->registryBinding) {
    ZbiReleaseEventMap(binding->eventMap);
    ZynRelease(binding->boundClass);
    ZuFree(binding);
    // Cleared so that a second call does nothing and the symbol can be bound anew.
    symbol->registryBinding = nullptr;
  }
  return 0;
}

bool ZbiIsRegistryClass(ZiDecl* module, const char* name) {
  ZynClass* found = FindClassNamed(module, name);
  ZynRelease(found);
  // Only tests the pointer for null; the object itself must not be touched after the release.
  return found != nullptr;
}

ZuRefObject* ZbiGetClassAdapter(ZiDecl* module, const char* name) {
  return AdapterOf(module, name, ZbiFilterClasses);
}

ZuRefObject* ZbiGetConstantAdapter(ZiDecl* module, const char* name) {
  return AdapterOf(module, name, ZbiFilterConstants);
}

bool ZbiClassDerivesFrom(ZiDecl* module, const char* className, const char* baseName) {
  ZynClass* found = FindClassNamed(module, className);
  if (!found) return false;
  const bool derives = BaseNamed(found, baseName);
  found->Release();
  return derives;
}

bool ZbiIsAssignableClass(BiSymbol* target, BiSymbol* source) {
  // Without a binding record the source is judged by name alone, in any case of letters, and the
  // target is not looked at.
  if (!source->registryBinding) return LowerCase(source->name) == "objectreference";
  ZynClass* targetClass = BoundClass(target);
  ZynClass* sourceClass = BoundClass(source);
  return targetClass && sourceClass && targetClass->DerivesFrom(sourceClass);
}

const char* ZbiNextBaseClassName(BiSymbol* classSymbol, int32_t* index) {
  if (!classSymbol->registryBinding) InternalErrorAt(kUnboundClass, __LINE__, kSourceName);
  ZynClass* cls = BoundClass(classSymbol);
  if (!cls) return nullptr;
  ZynVector bases = cls->Bases();
  if (*index < 0 || *index >= bases.Count()) return nullptr;
  // With two bases, index 0 gives the first and becomes 1, then 1 gives the second and becomes 2;
  // at 2 the answer is NULL and the index stays.
  return bases.At((*index)++)->Name()->Text();
}

int32_t ZbiVisitRegistryAdapter(const char* name, ZiDecl* module,
                                RegistryNamespaceDeclarer visit) {
  ZbiSearchList* list = ZbiSearchListOf(module);
  ZynBroker* broker = list ? list->Broker() : nullptr;
  if (!broker || !visit) return -1;
  // Asks the broker directly, so the adapters and keys on the search list play no part.
  ZynAdapter* adapter = broker->FindAdapter(ZuIntern(name), 1, 0);
  if (!adapter) return -1;
  visit(name, adapter, adapter->Parent());
  adapter->Release();
  return 0;
}

ZuRefObject* ZbiLookupRegistryAdapter(const char* name, const char* path, ZiDecl* module,
                                      RegistryNamespaceDeclarer visit) {
  // The path alone decides what is found; the name is only passed on to the callback, which may be
  // NULL here.
  ZynToplevel* found = ZbiLookup(module, path, ZynFilterAdapters);
  if (!found) return nullptr;
  ZynBase* parent = found->Parent();
  if (visit) visit(name, found, parent);
  found->Release();
  return parent;
}

ZynFunction* ZbiFindRegistryFunction(ZiDecl* module, RegistryBinding* registryClass,
                                     const char* name, bool getterWanted, void** entry) {
  ZynFunction* function =
      registryClass ? ClassFunction(registryClass->boundClass, name, getterWanted)
                    : static_cast<ZynFunction*>(ZbiLookup(module, name, ZbiFilterFunctions));
  // The caller's entry is left unwritten in this case, so the result must be tested before the
  // entry is used.
  if (!function) return nullptr;
  uint16_t callFlags = 0;
  void* self = nullptr;
  *entry = function->GetImplementation(nullptr, nullptr, &self, &callFlags);
  // The search list's adapter, or the class, keeps the function.
  function->Release();
  return function;
}
