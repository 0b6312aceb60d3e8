#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The class registry of the object broker, as the symbol tables ask it. The
// broker fills a ZbiRegistryServices table and hangs it in the engine
// services; the symbol tables call it only through the functions below,
// which answer "not found" (false, -1, NULL) when there is no table or the
// table has no entry for the question. Module arguments are the module
// declaration object of the current module.

// The callbacks through which an import declares what it finds.
using RegistryPropertyDeclarer = BiSymbol* (*)(const char* name, int32_t typeCode,
                                               const char* typeName, int32_t isDefault,
                                               int32_t readOnly, int32_t writeOnly,
                                               int32_t flag15, BiSymbol* classSymbol);
// A property with its own parameter list (an indexed property).
using RegistryIndexedPropertyDeclarer = BiSymbol* (*)(const char* name, int32_t typeCode,
                                                      const char* typeName,
                                                      BiSymbol* classSymbol);
using RegistryProcedureDeclarer = BiSymbol* (*)(const char* name, int32_t resultTypeCode,
                                                const char* resultTypeName,
                                                void* registryFunction, void* nativeEntry,
                                                int32_t callingValue, int32_t variadic,
                                                int32_t memberRole, BiSymbol* owner);
using RegistryParameterDeclarer = BiSymbol* (*)(const char* name, int32_t typeCode,
                                                const char* typeName, int32_t optional,
                                                int32_t hidden, int32_t byReference,
                                                int32_t flag3Inverse, const void* defaultValue,
                                                BiSymbol* procedure);
using RegistryConstantDeclarer = BiSymbol* (*)(const char* name, int32_t typeCode,
                                               const char* typeName, ZuRefObject* registryConstant,
                                               void* value, int32_t reserved, BiSymbol* symbol);
using RegistryNamespaceDeclarer = BiSymbol* (*)(const char* name, ZuRefObject* classLibrary,
                                                ZuRefObject* owner);

// The member-declaring callbacks handed to every import together.
struct RegistryDeclarers {
  RegistryPropertyDeclarer property;
  RegistryIndexedPropertyDeclarer indexedProperty;
  RegistryProcedureDeclarer procedure;
  RegistryParameterDeclarer parameter;
};

struct ZbiRegistryServices {
  bool (*isRegistryClass)(ZiDecl* module, const char* name);
  ZuRefObject* (*classAdapter)(ZiDecl* module, const char* name);
  bool (*classDerivesFrom)(ZiDecl* module, const char* className, const char* baseName);
  bool (*isAssignableClass)(BiSymbol* target, BiSymbol* source);
  // 0, or -1 when the registry has no such class.
  int32_t (*importClass)(ZiDecl* module, const char* name, const RegistryDeclarers& declarers,
                         BiSymbol* classSymbol);
  BiSymbol* (*importType)(ZiDecl* module, const char* name);
  // True when it declared the member; the class may be replaced by the
  // class in which the registry found it (with useExtensions, an extension
  // class of the registry class).
  bool (*importClassMember)(RegistryBinding* registryClass, const char* name,
                            const RegistryDeclarers& declarers, BiSymbol** classSymbol,
                            bool useExtensions);
  // Whether the registry class of the class symbol raises the event.
  bool (*findEvent)(BiSymbol* classSymbol, const char* name);
  // The handler's first parameter after the object that cannot take the
  // event's argument at its place, or NULL.
  const BiSymbol* (*eventParameterMismatch)(BiSymbol* classSymbol, const char* name,
                                            const BiSymbol* handler);
  // The base-class name at the index (the index then moves on), NULL past
  // the end.
  const char* (*nextBaseClassName)(BiSymbol* classSymbol, int32_t* index);
  // 0 when a registry constant named like the variable holds an object:
  // its class name and its handle.
  int32_t (*objectConstant)(BiSymbol* variable, const char** className, uintptr_t* handle);
  int32_t (*importFunction)(const char* name, ZiDecl* module, RegistryProcedureDeclarer procedure,
                            RegistryParameterDeclarer parameter);
  int32_t (*importConstant)(const char* name, ZiDecl* module, RegistryConstantDeclarer constant,
                            BiSymbol* symbol);
  int32_t (*visitAdapter)(const char* name, ZiDecl* module, RegistryNamespaceDeclarer visit);
  // The container of the adapter found at the path, or NULL.
  ZuRefObject* (*lookupAdapter)(const char* name, const char* path, ZiDecl* module,
                                RegistryNamespaceDeclarer visit);
  // Puts the adapter on the module's search list; NULL removes the entries
  // put there this way.
  void (*useAdapter)(ZiDecl* module, ZuRefObject* adapter);
  // The container a class-library object belongs to.
  ZuRefObject* (*ownerContainer)(ZuRefObject* owner);
};

bool RegistryIsClass(const char* name);
ZuRefObject* RegistryClassAdapter(const char* name);
bool RegistryClassDerivesFrom(const char* className, const char* baseName);
bool RegistryIsAssignableClass(BiSymbol* target, BiSymbol* source);
int32_t RegistryImportClass(const char* name, BiSymbol* classSymbol);
BiSymbol* RegistryImportType(const char* name);
// Members of extension classes are imported too.
bool RegistryImportClassMember(BiSymbol** classSymbol, const char* name);
bool RegistryFindEvent(BiSymbol* classSymbol, const char* name);
const BiSymbol* RegistryEventParameterMismatch(BiSymbol* classSymbol, const char* name,
                                               const BiSymbol* handler);
const char* RegistryNextBaseClassName(BiSymbol* classSymbol, int32_t* index);
int32_t RegistryObjectConstant(BiSymbol* variable, const char** className, uintptr_t* handle);
int32_t RegistryImportFunction(const char* name);
int32_t RegistryImportConstant(const char* name, BiSymbol* symbol);
int32_t RegistryVisitAdapter(const char* name);
ZuRefObject* RegistryLookupAdapter(const char* name, const char* path);
void RegistryUseAdapter(ZuRefObject* adapter);

// Puts a class library on the current module's search list for the length
// of a scope, so that lookups ask only it; none: nothing.
class RegistryAdapterScope {
public:
  explicit RegistryAdapterScope(ZuRefObject* library) : library_(library) {
    if (library_) RegistryUseAdapter(library_);
  }
  ~RegistryAdapterScope() {
    if (library_) RegistryUseAdapter(nullptr);
  }
  RegistryAdapterScope(const RegistryAdapterScope&) = delete;
  RegistryAdapterScope& operator=(const RegistryAdapterScope&) = delete;

private:
  ZuRefObject* library_;
};
ZuRefObject* RegistryOwnerContainer(ZuRefObject* owner);
