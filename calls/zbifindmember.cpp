// Members of a registry class found by name: in the classes its extension
// mixin adds, then in the class itself.
#include "broker/zynclass.h"
#include "broker/zynextensionmixin.h"
#include "broker/zynfunction.h"
#include "broker/zynmixinids.h"
#include "broker/zynobjectbinding.h"
#include "broker/zynproperty.h"
#include "calls/zbimember.h"
#include "calls/zbiregistry.h"
#include "symbols/biresolveclass.h"

namespace {

constexpr uint8_t kFilterProperties = 0x4F;

ZynExtensionMixin* ExtensionOf(ZynClass* cls) {
  return dynamic_cast<ZynExtensionMixin*>(cls->Mixin(ZynExtensionMixinId, ZuMixinOwner()));
}

// The compiler class symbol named like the extension class is marked as
// reached through an extension; false when it has no binding record.
bool MarkExtensionClass(ZynClass* extensionClass) {
  BiSymbol* symbol = GetClassByName(extensionClass->Name()->Text(), true, true);
  if (!symbol || !symbol->registryBinding) return false;
  symbol->registryBinding->extensionClass = 1;
  return true;
}

ZynToplevel* FindOwn(ZynClass* cls, const char* name, uint8_t filter) {
  return cls->FindMember(ZuIntern(name), true, true, 0, filter);
}

// The member of the name in the first extension class that has it (and,
// with a binding, that takes the instance over).
ZynToplevel* FindInExtensions(ZynClass** cls, const char* name, ZynObjectBinding** binding,
                              uint8_t filter) {
  ZynExtensionMixin* extension = ExtensionOf(*cls);
  ZynClass* const* classes = extension ? extension->ExtensionClasses() : nullptr;
  for (; classes && *classes; ++classes) {
    ZynClass* extensionClass = *classes;
    ZynToplevel* member = FindOwn(extensionClass, name, filter);
    if (!member) continue;
    ZynObjectBinding* rebound = nullptr;
    if (binding) {
      rebound = extension->Rebind(*cls, *binding, extensionClass);
      if (!rebound) {
        member->Release();
        continue;
      }
    }
    if (!MarkExtensionClass(extensionClass)) {
      delete rebound;
      member->Release();
      return nullptr;
    }
    if (binding) *binding = rebound;
    *cls = extensionClass;
    return member;
  }
  return nullptr;
}

ZynToplevel* FindMember(ZynClass** cls, const char* name, ZynObjectBinding** binding,
                        bool useExtensions, uint8_t filter) {
  if (!*cls || !name) return nullptr;
  if (useExtensions) {
    if (ZynToplevel* member = FindInExtensions(cls, name, binding, filter)) return member;
  }
  return FindOwn(*cls, name, filter);
}

}  // namespace

ZynCodedProperty* ZbiFindProperty(ZynClass** cls, const char* name, ZynObjectBinding** binding,
                                  bool useExtensions) {
  ZynToplevel* found = FindMember(cls, name, binding, useExtensions, kFilterProperties);
  auto* property = dynamic_cast<ZynCodedProperty*>(found);
  if (found && !property) found->Release();
  return property;
}

ZynFunction* ZbiFindMethod(ZynClass** cls, const char* name, ZynObjectBinding** binding) {
  ZynToplevel* found = FindMember(cls, name, binding, true, ZbiFilterFunctions);
  auto* function = dynamic_cast<ZynFunction*>(found);
  if (found && !function) found->Release();
  return function;
}

ZynObjectBinding* ZbiRebindForExtension(ZynObjectBinding* binding, ZynClass* extensionClass) {
  ZynClass* cls = binding ? binding->Class() : nullptr;
  ZynExtensionMixin* extension = cls && extensionClass ? ExtensionOf(cls) : nullptr;
  return extension ? extension->Rebind(cls, binding, extensionClass) : nullptr;
}

void* ZbiExtensionInstance(ZynClass* cls, ZynObjectBinding* rebound) {
  ZynExtensionMixin* extension = cls ? ExtensionOf(cls) : nullptr;
  return extension ? extension->InstanceOf(rebound) : nullptr;
}
