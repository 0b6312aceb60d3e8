#include "symbols/bidestroy.h"

#include <algorithm>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/bidestroy_internal.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"

namespace {

bool g_typeTeardown = false;

[[noreturn]] void UnknownKind(int32_t line) { InternalError(-1, line, "bidestroy"); }

// Takes the symbol out of a `sibling` list; true when it was there.
bool Unchain(BiSymbol*& first, const BiSymbol* symbol) {
  for (BiSymbol** link = &first; *link; link = &(*link)->sibling) {
    if (*link == symbol) {
      *link = symbol->sibling;
      return true;
    }
  }
  return false;
}

// The class whose member the symbol is: its parent, or the class of the
// class module that is its parent.
BiSymbol* OwningClass(const BiSymbol* symbol) {
  BiSymbol* parent = symbol->parent;
  if (parent && parent->kind == kSymbolModule && parent->typeCode == kTypeObject)
    return parent->typeSymbol;
  return IsClassSymbol(parent) ? parent : nullptr;
}

// The instance of a class without member variables holds its base-class
// references alone.
int64_t BaseReferencesEnd(const BiSymbol* classSymbol) {
  int64_t end = 0;
  for (const BaseClassEntry* base = classSymbol->bases; base; base = base->next)
    end = std::max<int64_t>(end, base->offset + kPointerLayout.size);
  return end;
}

// A member leaves its class. The automatic form variable of a form module
// stays: it belongs to the module rather than to the class.
void LeaveClass(BiSymbol* symbol) {
  if (symbol->kind == kSymbolType) return;
  if (symbol->storageClass == kStoragePublic && (symbol->flags & kFlagAutoFormVariable)) return;
  BiSymbol* classSymbol = OwningClass(symbol);
  if (!classSymbol) return;
  TypeWords& words = classSymbol->kindWords.type;
  if (Unchain(words.memberVariables, symbol)) {
    if (!words.memberVariables) words.instanceSize = BaseReferencesEnd(classSymbol);
    return;
  }
  if (Unchain(words.properties, symbol) || Unchain(words.methods, symbol) ||
      Unchain(words.events, symbol))
    return;
  if (words.constructor == symbol) words.constructor = nullptr;
  if (words.destructor == symbol) words.destructor = nullptr;
}

// False when the symbol stays alive.
bool DestroyContents(BiSymbol* symbol) {
  switch (symbol->kind) {
    case kSymbolProgram: DestroyProgramContents(symbol); return true;
    case kSymbolModule: DestroyModuleContents(symbol); return true;
    case kSymbolType: return DestroyTypeContents(symbol);
    case kSymbolConstant: DestroyConstantContents(symbol); return true;
    case kSymbolVariable: DestroyVariableContents(symbol); return true;
    case kSymbolProcedure: DestroyProcedureContents(symbol); return true;
    case kSymbolRoutine: DestroyRoutineContents(symbol); return true;
    case kSymbolCodeBlock: DestroyCodeBlockContents(symbol); return true;
    case kSymbolTypeMember: FreeDimensions(symbol); return true;
    case kSymbolNative: DestroyNativeContents(symbol); return true;
    case kSymbolProperty: DestroyPropertyContents(symbol); return true;
    default: UnknownKind(__LINE__);
  }
}

}  // namespace

TypeTeardown::TypeTeardown() : previous_(g_typeTeardown) { g_typeTeardown = true; }

TypeTeardown::~TypeTeardown() { g_typeTeardown = previous_; }

bool TypeTeardownActive() { return g_typeTeardown; }

void DestroySymbol(BiSymbol* symbol) {
  if (!symbol || (symbol->flags & kFlagDeclaredToHost)) return;
  if (symbol->flags & kFlagLocal) {
    UnlinkName(symbol);
    symbol->flags &= ~kFlagLocal;
    DetachDeclaration(symbol);
    return;
  }
  LeaveClass(symbol);
  if (DestroyContents(symbol)) FreeSymbolRecord(symbol);
}

void DestroySymbolChain(BiSymbol* first) {
  while (first) {
    BiSymbol* symbol = first;
    first = first->sibling;
    if (symbol->flags & kFlagLocal) {
      UnlinkName(symbol);
      symbol->flags &= ~kFlagLocal;
    }
    DestroySymbol(symbol);
  }
}

void FreeSymbolRecord(BiSymbol* symbol) {
  NoteNameTablesChanged();
  // Kinds whose teardown names no dependency links have them too; none may
  // be left pointing at a freed record.
  RemoveDependencyLinks(symbol);
  if (symbol->objectNumber) ClearObject(symbol->objectNumber);
  if (symbol->registryClass) {
    if (auto release = ZuGetEngineServices().releaseBrokerObject) release(symbol->registryClass);
    symbol->registryClass = nullptr;
  }
  DetachDeclaration(symbol);
  if (symbol->kind == kSymbolType) {
    UnlinkTypeName(symbol);
  } else {
    UnlinkName(symbol);
  }
  if (GetSymbolOrigin(symbol->flags) == kOriginOwn) ZuFree(symbol->name);
  ZuFree(symbol);
}

void DetachDeclaration(BiSymbol* symbol) {
  if (!symbol->decl) return;
  if (auto detach = ZuGetEngineServices().detachDeclaration) detach(symbol->decl);
  symbol->decl = nullptr;
}

void FreeDimensions(BiSymbol* symbol) {
  while (DimensionNode* node = symbol->dimensions) {
    symbol->dimensions = node->next;
    ZuFree(node);
  }
}
