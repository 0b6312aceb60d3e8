/*
 * Turns a type name into the symbol that stands for it, making the symbol on first use and filling
 * it from the class registry when asked. The lookups go through FindOrMakeClass, which searches
 * the types table, then tries a registry adapter as owner, and only then makes a class.
 * GetClassByName adds the import step, and importing bases calls it again, so one name can pull in
 * a chain of classes. The flags carry the outcome: kFlagDeclaredOnly marks a class known by name
 * alone, which BindDeclaredClass can later turn into a kFlagExternal one.
 */
#include "symbols/biresolveclass.h"

#include <cstdio>

#include "foundation/zuclass.h"
#include "foundation/zuerror.h"
#include "foundation/zurefobject.h"
#include "symbols/biclass.h"
#include "symbols/bipredef.h"
#include "symbols/biregistry.h"
#include "symbols/biregistryconst.h"
#include "symbols/biresolvestate.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"

namespace {

constexpr const char* kSourceName = "biresolveclass";

BiSymbol* NewClass(const char* name, ZuRefObject* owner) {
  BiSymbol* classSymbol = NewSymbol(name, kSymbolType);
  if (classSymbol == nullptr) return nullptr;
  classSymbol->program = CurrentProgram();
  classSymbol->registryOwner = owner;
  classSymbol->typeCode = kTypeObject;
  classSymbol->size = kPointerLayout.size;
  classSymbol->kindWords.type.alignment = kPointerLayout.alignment;
  classSymbol->typeSymbol = PredefinedTypeSymbol(kTypeObject);
  RelinkName(classSymbol);
  ResolutionState().lastCreatedClass = classSymbol;
  // Must come after the object defaults above: for "genericfunctionpointer" it overwrites the type
  // code and the type symbol.
  ClassifyClassByName(classSymbol);
  return classSymbol;
}

// A class met while the parser declares is the host's to know about, once;
// a class the host keeps belongs to the current module.
void AnnounceClass(BiSymbol* classSymbol) {
  constexpr uint32_t kAnnouncedOrForeign = kFlagOriginMask | kFlagExternal | kFlagDeclaredToHost;
  if (classSymbol->flags & kAnnouncedOrForeign) return;
  if (SymbolScopeState().declarationLevel >= kScopeProcedure || DeclarationHookSuppressed())
    return;
  if (ResolutionState().declarationState == kNotDeclaring) return;
  // Set before the call, so a lookup of the same class from inside the hook does not announce it
  // again. The flag is read once more afterwards because the hook receives the symbol and can
  // clear it; then the class gets no parent or module here.
  classSymbol->flags |= kFlagDeclaredToHost;
  CallDeclarationHook(classSymbol->name, classSymbol);
  if (classSymbol->flags & kFlagDeclaredToHost) {
    BiSymbol* module = CurrentModule();
    classSymbol->parent = module;
    classSymbol->module = module;
  }
}

// FindClass, and for generated types also under Option Type Checking
// Static, where a type the compiler itself needs must still be made.
BiSymbol* FindOrMakeClass(const char* name, ZuRefObject* owner, bool create,
                          bool requireSameModule, bool onlyKnownUnderStatic,
                          BiSymbol** created) {
  if (created != nullptr) *created = nullptr;
  // Swapped before the search as well as the making, so both names lead to one symbol.
  if (NamesEqual(name, "control")) name = "Component";
  BiSymbol* module = CurrentModule();
  BiSymbol* found = FindTypeName(name, owner, module, -1);
  if (found == nullptr && owner == nullptr) {
    // The adapter becomes the owner for the second search and, if that fails too, the registry
    // owner of the class made below.
    if (ZuRefObject* adapter = RegistryClassAdapter(name)) {
      owner = adapter;
      found = FindTypeName(name, owner, module, -1);
    }
  }
  // With create set, dropping the match means a second class of the same name is made beside the
  // other module's.
  if (found != nullptr && requireSameModule && found->module != module) found = nullptr;
  if (found == nullptr && create) {
    // FixedStringType passes false here, so its generated names, which the registry need not know,
    // are made even under the static option.
    if (onlyKnownUnderStatic && GetOptionTypeCheckingStatic() && !RegistryIsClass(name))
      return nullptr;
    found = NewClass(name, owner);
    if (found == nullptr) return nullptr;
    if (created != nullptr) *created = found;
  }
  if (found != nullptr) AnnounceClass(found);
  return found;
}

// Adds the registry's bases in the order the registry names them, with index as the cursor between
// calls. A base made here is imported with its own bases before it is added. A slot is reserved
// only when AddBaseClass hands back an entry.
void ImportRegistryBases(BiSymbol* classSymbol) {
  int32_t index = 0;
  while (const char* baseName = RegistryNextBaseClassName(classSymbol, &index)) {
    BiSymbol* base = GetClassByName(baseName, true, true);
    if (base == nullptr) continue;
    BaseClassEntry* added = nullptr;
    AddBaseClass(classSymbol, base, true, &added);
    if (added != nullptr) ReserveBaseClassSlot(classSymbol, added);
  }
}

}  // namespace

BiSymbol* FindClass(const char* name, ZuRefObject* owner, bool create, bool requireSameModule,
                    BiSymbol** created) {
  return FindOrMakeClass(name, owner, create, requireSameModule, true, created);
}

BiSymbol* GetClassByName(const char* name, bool create, bool import) {
  BiSymbol* created = nullptr;
  BiSymbol* classSymbol = FindClass(name, nullptr, create, false, &created);
  // The import argument matters only for a class made by this very call. A class that was made
  // earlier as declared only comes back unchanged even with import true; BindDeclaredClass is the
  // way to bind it later. "control" also returns here, with Component neither flagged nor
  // imported.
  if (created == nullptr || NamesEqual(name, "control")) return classSymbol;
  if (!import) {
    classSymbol->flags |= kFlagDeclaredOnly;
    return classSymbol;
  }
  classSymbol->parent = CurrentModule();
  // Zero means the import succeeded. On any other result the bases and the owner's namespace are
  // left alone.
  if (RegistryImportClass(name, classSymbol) != 0) {
    classSymbol->flags |= RegistryImportType(name) ? kFlagExternal : kFlagDeclaredOnly;
    return classSymbol;
  }
  classSymbol->flags |= kFlagExternal;
  ImportRegistryBases(classSymbol);
  RecordOwnerNamespace(classSymbol->registryOwner);
  return classSymbol;
}

// The first match ends the chain: "mdiform" gets kClassMdiForm but not kClassForm, and the
// registry is asked about derivation only when none of the fixed names fits.
void ClassifyClassByName(BiSymbol* classSymbol) {
  const char* name = classSymbol->name;
  if (NamesEqual(name, "form")) {
    classSymbol->classFlags |= kClassForm;
  } else if (NamesEqual(name, "mdiform")) {
    classSymbol->classFlags |= kClassMdiForm;
  } else if (NamesEqual(name, "genericfunctionpointer")) {
    classSymbol->typeCode = kTypeAddress;
    classSymbol->flags |= kFlagExternal;
    classSymbol->typeSymbol = nullptr;
  } else if (NamesEqual(name, "component") || RegistryClassDerivesFrom(name, "Component")) {
    classSymbol->classFlags |= kClassComponent;
  }
}

void RecordOwnerNamespace(ZuRefObject* owner) {
  if (owner == nullptr) return;
  const ZuClassDescriptor* descriptor = owner->GetClassDescriptor();
  DefineNamespaceName(descriptor != nullptr ? descriptor->Name() : "", owner,
                      RegistryOwnerContainer(owner));
}

// Walks by the address of the pointer that leads to each symbol, so the head of the chain and a
// later entry are removed the same way. The bucket comes from the symbol's present name, so a
// rename has to wait until after this call.
void UnlinkTypeName(BiSymbol* symbol) {
  NoteNameTablesChanged();
  for (BiSymbol** link = &SymbolNameTables().types[NameBucket(symbol->name)]; *link != nullptr;
       link = &(*link)->next) {
    if (*link == symbol) {
      *link = symbol->next;
      symbol->next = nullptr;
      return;
    }
  }
}

// Reports the result without touching the symbol's flags; BindDeclaredClass changes them for a
// class.
bool ResolveDeclaredSymbol(BiSymbol* symbol) {
  if (GetOptionTypeCheckingStatic()) return false;
  switch (symbol->kind) {
    case kSymbolType: return RegistryImportClass(symbol->name, symbol) == 0;
    case kSymbolVariable: return BindRegistryObjectConstant(symbol);
    default: InternalErrorAt(-1, __LINE__, kSourceName); return false;
  }
}

bool BindDeclaredClass(BiSymbol* symbol) {
  if (!IsClassSymbol(symbol)) return true;
  // Equality with kFlagDeclaredOnly needs that flag set and the alias flag clear. An alias that is
  // also declared only has both bits, compares unequal and returns true unbound.
  if ((symbol->flags & (kFlagDeclaredOnly | kFlagAliasType)) != kFlagDeclaredOnly) return true;
  if (!ResolveDeclaredSymbol(symbol)) return false;
  // Changed only after success, so a failed binding leaves the class declared only and a later
  // call can try again.
  symbol->flags = (symbol->flags & ~kFlagDeclaredOnly) | kFlagExternal;
  return true;
}

BiSymbol* FixedStringType(uint32_t length) {
  char name[32];
  // The longest name, with length 4294967295, takes 25 characters and the terminator, which fits
  // the 32 bytes.
  std::snprintf(name, sizeof name, "$Tmp_FixString_%u", length);
  BiSymbol* type = FindOrMakeClass(name, nullptr, true, false, false, nullptr);
  if (type == nullptr) return nullptr;
  // FindOrMakeClass makes a pointer-sized object class, so these fields turn it into a string
  // type. For a type found again they write the same values.
  type->kind = kSymbolType;
  type->typeCode = kTypeString;
  type->flags |= kFlagFixedString;
  type->size = static_cast<int32_t>(length);
  type->kindWords.type.alignment = 1;
  return type;
}
