// The registry entries of the engine services.
#include "broker/zynbase.h"
#include "broker/zynfunction.h"
#include "calls/zbievents.h"
#include "calls/zbiimporttypes.h"
#include "calls/zbiregistry.h"
#include "foundation/zuengine.h"

namespace {

// The cast gives null both for a null owner and for an object that is no ZynBase, so neither
// reaches Parent. The result is passed on without taking a reference here.
ZuRefObject* OwnerContainer(ZuRefObject* owner) {
  auto* object = dynamic_cast<ZynBase*>(owner);
  return object ? object->Parent() : nullptr;
}

// Built on the first call and kept until the process ends. That lifetime matters because the
// installed services hold only the table's address, not a copy of it.
const ZbiRegistryServices& RegistryTable() {
  static const ZbiRegistryServices table = [] {
    // The braces set every entry to null first, so an entry that has no assignment below reads as
    // null and not as garbage.
    ZbiRegistryServices services{};
    services.isRegistryClass = ZbiIsRegistryClass;
    services.classAdapter = ZbiGetClassAdapter;
    services.classDerivesFrom = ZbiClassDerivesFrom;
    services.isAssignableClass = ZbiIsAssignableClass;
    services.importClass = ZbiImportRegistryClass;
    services.importType = ZbiImportRegistryType;
    services.importClassMember = ZbiImportClassMember;
    services.findEvent = ZbiFindEvent;
    services.eventParameterMismatch = ZbiEventParameterMismatch;
    services.nextBaseClassName = ZbiNextBaseClassName;
    services.importFunction = ZbiImportRegistryFunction;
    services.importConstant = ZbiImportRegistryConstant;
    services.objectConstant = ZbiGetObjectConstant;
    services.visitAdapter = ZbiVisitRegistryAdapter;
    services.lookupAdapter = ZbiLookupRegistryAdapter;
    services.useAdapter = ZbiUseRegistryAdapter;
    services.ownerContainer = OwnerContainer;
    return services;
  }();
  return table;
}

}  // namespace

void ZbiInstallRegistryServices() {
  // Begins with the services already set, so entries that are not assigned here survive when the
  // whole structure is written back at the end.
  ZuEngineServices services = ZuGetEngineServices();
  services.registry = &RegistryTable();
  services.constantAdapter = ZbiGetConstantAdapter;
  services.unbindRegistrySymbol = [](BiSymbol* symbol) { ZbiUnbindSymbol(symbol); };
  services.forgetTypeName = ZbiForgetTypeName;
  services.findRegistryFunction = [](ZiDecl* module, RegistryBinding* registryClass,
                                     const char* name, bool hasResult, void** entry) -> void* {
    return ZbiFindRegistryFunction(module, registryClass, name, hasResult, entry);
  };
  // Null when the library is no ZynBase. The text is not copied here, so it must not be used after
  // the name it belongs to is gone.
  services.classLibraryName = [](ZuRefObject* classLibrary) -> const char* {
    auto* object = dynamic_cast<ZynBase*>(classLibrary);
    return object ? object->QualifiedName()->Text() : nullptr;
  };
  // Hands out the address of a field inside the binding: a write through it changes the binding,
  // and the pointer is valid only as long as the binding exists.
  services.registryBindingFlags = [](RegistryBinding* binding) {
    return &binding->extensionClass;
  };
  ZuSetEngineServices(services);
}
