#include "compiler/bicompiler.h"
#include "compiler/bidecl_internal.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biclass.h"
#include "symbols/bideftype.h"
#include "symbols/bideplinks.h"
#include "symbols/biresolveclass.h"
#include "symbols/bistorage.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zinterp_preload.h"
#include "symbols/zwbi_hooks.h"

// Variable declarations: Dim, Static, Private, Public and Global items,
// parameters, the pre-scanned global declarations and ReDim.

using namespace decl_internal;

namespace {

// What the name and the As clause declare.
struct DeclaredType {
  BiSymbol* type;         // the declared type (an array's element type)
  int32_t fixedLength;    // "String * n", 0 for none
  ParseNode* newObject;   // the object As New creates
};

DeclaredType TypeOfDeclaration(TokenRecord* name, TokenRecord* asClause) {
  if (asClause) {
    if (name->declaredType) {
      PointAt(name);
      CompileError(kSuffixWithAsClause);
    }
    DeclaredType declared{asClause->symbol, asClause->payload.longValue, nullptr};
    if (asClause->flags & kTokenFlagAsNew) {
      declared.newObject = asClause->nodeList;
      asClause->nodeList = nullptr;
    }
    return declared;
  }
  return {TypeOfUntypedName(name), 0, nullptr};
}

// The innermost element type of a type.
const BiSymbol* InnermostElement(const BiSymbol* type) {
  while (type && type->typeCode == kTypeArray) type = type->typeSymbol;
  return type;
}

bool ElementTypesAgree(const BiSymbol* array, BiSymbol* type) {
  const BiSymbol* current = InnermostElement(array->typeSymbol);
  const BiSymbol* wanted = InnermostElement(type);
  if (!current || !wanted) return current == wanted;
  if (current->typeCode == kTypeObject && wanted->typeCode == kTypeObject)
    return IsClassCompatible(ClassOfValue(array), const_cast<BiSymbol*>(wanted));
  return current == wanted || (current->typeCode == wanted->typeCode &&
                               current->typeCode != kTypeUserType && current->size == wanted->size);
}

// ReDim of an existing dynamic array: only its dimensions (and, for a
// placeholder, its element type) change.
DeclarationRecord* ReDimVariable(TokenRecord* name, DimensionNode* dimensions,
                                 TokenRecord* asClause, const DeclaredType& declared) {
  BiSymbol* array = name->symbol;
  PointAt(name);
  if (!dimensions) CompileError(kSubscriptListExpected);
  if (!array || array->kind != kSymbolVariable || array->typeCode != kTypeArray)
    CompileError(kArrayNameExpected);
  if (!(array->flags & kFlagDynamicArray)) CompileError(kReDimNotDynamic);
  if ((array->flags & (kFlagDeclaredOnly | kFlagDefined)) == (kFlagDeclaredOnly | kFlagDefined)) {
    array->typeSymbol = declared.type;
    array->flags &= ~kFlagDeclaredOnly;
  } else if (asClause && !ElementTypesAgree(array, declared.type)) {
    PointAt(asClause);
    CompileError(kTypeMismatch);
  }
  FreeDimensionList(array->dimensions);
  array->dimensions = dimensions;
  DeclarationRecord* record = NewDeclarationRecord(array);
  record->last = record;
  return record;
}

// Whether an existing variable may be declared again: a pre-declared one,
// or a module-wide or member variable of this level declared alike.
bool Redeclarable(BiSymbol* existing, bool isParameter, bool isArray, bool dynamic,
                  bool fixedString, const DimensionNode* dimensions) {
  if (existing->kind != kSymbolVariable) return false;
  if ((existing->flags & kFlagPublicDeclared) && !isParameter) return true;
  const int32_t storage = existing->storageClass;
  if (storage != kStorageNone && storage != kStoragePublic && storage != kStorageMember)
    return false;
  return existing->scopeLevel == SymbolScopeState().declarationLevel &&
         (existing->typeCode == kTypeArray) == isArray &&
         static_cast<bool>(existing->flags & kFlagDynamicArray) == dynamic &&
         static_cast<bool>(existing->flags & kFlagFixedString) == fixedString &&
         DimensionsEqual(existing->dimensions, dimensions);
}

// A variable that already holds storage keeps the type its storage was
// made for: another type would read and free that storage as its own. So
// does a class member, whose place in the object is already laid out. A
// public variable's block made while only its pre-declaration was known
// (an array's without its bounds) stands in until that declaration.
bool StorageWouldChange(const BiSymbol* existing, int32_t typeCode, int32_t size) {
  if ((existing->flags & kFlagPublicDeclared) && existing->scopeLevel == kScopeProgram)
    return false;
  const bool placed = existing->kindWords.variable.storage || existing->storageClass == kStorageMember;
  return placed && (existing->typeCode != typeCode || existing->size != size);
}

void SetLevel(BiSymbol* symbol, int32_t level) {
  if (symbol->scopeLevel == level) return;
  UnlinkName(symbol);
  symbol->scopeLevel = level;
  LinkNameInLevelOrder(symbol);
}

}  // namespace

BiSymbol* decl_internal::TypeOfUntypedName(const TokenRecord* name) {
  if (name->declaredType) return BuiltinTypeSymbol(name->declaredType);
  if (const BiSymbol* known = name->symbol)
    return known->typeSymbol ? known->typeSymbol : BuiltinTypeSymbol(kTypeVariant);
  return DefaultTypeForName(NameOf(name));
}

DeclarationRecord* DeclareVariable(TokenRecord* name, DimensionNode* dimensions,
                                   TokenRecord* asClause, bool isParameter, int32_t level) {
  const char* text = NameOf(name);
  PointAt(name);
  if (text[0] == '[' && !ParseContext.reDim) CompileError(kInvalidIdentifier);
  DeclaredType declared = TypeOfDeclaration(name, asClause);
  BiSymbol* type = declared.type;
  BiSymbol* elementType = type;
  int32_t elementSize;
  bool fixedString = false;
  if (declared.fixedLength > 0) {
    elementSize = declared.fixedLength;
    if (dimensions)
      elementType = FixedStringType(static_cast<uint32_t>(declared.fixedLength));
    else
      fixedString = true;
  } else {
    elementSize = type->typeCode == kTypeObject ? TypeSize(kTypeObject) : type->size;
  }
  if (type->typeCode == kTypeAny && !isParameter) {
    PointAt(asClause);
    CompileError(kInvalidVariableType);
  }
  if (ParseContext.reDim) return ReDimVariable(name, dimensions, asClause, declared);

  const bool isArray = dimensions != nullptr;
  const bool dynamic = IsDynamic(dimensions);
  const int32_t size = isArray ? ArrayByteSize(name, elementSize, dimensions, true) : elementSize;
  PointAt(name);
  if (level == kScopeProgram) {
    const BiSymbol* visible = LookupName(text, nullptr, name->declaredType, false, nullptr);
    if (visible && visible->scopeLevel == kScopeProgram && visible->module != CurrentModule())
      CompileError(kAlreadyExists, text);
  }
  BiSymbol* created = nullptr;
  BiSymbol* variable = LookupName(text, nullptr, name->declaredType, true, &created);
  if (!variable) return nullptr;
  const bool reused = !created;
  if (reused) {
    if (!Redeclarable(variable, isParameter, isArray, dynamic, fixedString, dimensions) ||
        StorageWouldChange(variable, isArray ? kTypeArray : type->typeCode, size))
      CompileError(kAlreadyExists, text);
    // A Private module variable the preload pass declared gets its storage
    // from this declaration.
    if ((variable->flags & kFlagPublicDeclared) && variable->storageClass == kStorageModule)
      variable->flags &= ~kFlagDefined;
    variable->flags &= ~kFlagPublicDeclared;
    // A New still pending from an earlier item of the statement is not this
    // declaration's: its expression stays with the statement's nodes.
    if (variable->flags & kFlagInitializerPending) variable->kindWords.variable.initialExpression = nullptr;
  }

  SetLevel(variable, level == kScopeProgram ? level : SymbolScopeState().declarationLevel);
  variable->kind = kSymbolVariable;
  variable->typeCode = isArray ? static_cast<int32_t>(kTypeArray) : type->typeCode;
  variable->line = name->position.line;
  variable->column = name->position.column;
  variable->size = size;
  uint32_t flags = variable->flags & ~(kFlagDynamicArray | kFlagFixedString |
                                       kFlagInitializerPending | kFlagArrayInPlace);
  if (dynamic) flags |= kFlagDynamicArray;
  if (fixedString) flags |= kFlagFixedString;
  if (declared.newObject) flags |= kFlagInitializerPending;
  if (!dynamic && !declared.newObject && IsObjectScope(CurrentScope())) flags |= kFlagArrayInPlace;
  // The preload pass copies a module's Private declarations; marked as
  // pre-declared, each is declared once more by the load pass that follows.
  if (PreloadPassActive() && !isParameter && variable->scopeLevel == kScopeModule)
    flags |= kFlagPublicDeclared;
  variable->flags = flags;
  if (asClause) {
    AddUsesLink(variable, type);
    AddUsedByLink(type, variable);
  }
  if (!(reused && variable->typeSymbol)) {
    variable->typeSymbol = elementType;
    if (IsObjectType(type)) {
      TokenRecord* alias = NewTypeNameToken(name->position, false);
      if (alias->symbol) {
        alias->symbol->typeSymbol = type;
        variable->typeSymbol = alias->symbol;
      }
      FreeToken(alias);
    }
  }
  if (variable->dimensions != dimensions) {
    FreeDimensionList(variable->dimensions);
    variable->dimensions = dimensions;
  }
  if (declared.newObject) variable->kindWords.variable.initialExpression = declared.newObject;
  ReportDeclaration(variable, name->position);
  DeclarationRecord* record = NewDeclarationRecord(variable);
  record->last = record;
  return record;
}

DeclarationRecord* DeclareReDimVariable(ParseNode* reference, DimensionNode* dimensions,
                                        TokenRecord* asClause, bool isParameter, int32_t level) {
  BiSymbol* symbol = reference->symbol;
  TokenRecord* name = NewIdentifierToken(symbol ? symbol->name : "", symbol ? symbol->suffixType : 0);
  name->symbol = symbol;
  name->position = reference->position;
  DeclarationRecord* record = DeclareVariable(name, dimensions, asClause, isParameter, level);
  FreeToken(name);
  return record;
}

DeclarationRecord* DeclarePredeclaredVariable(TokenRecord* name, bool isArray,
                                              TokenRecord* asClause) {
  // The statement's pending bounds hold the array's until the declaration
  // takes them: a compile error on the way frees them with the statement.
  DimensionNode* dimensions = nullptr;
  if (isArray) dimensions = PendingDeclarations.bounds = NewDimension(name, nullptr, 0, 0, true);
  DeclarationRecord* record = DeclareVariable(name, dimensions, asClause, false, kScopeProgram);
  PendingDeclarations.bounds = nullptr;
  if (!record) {
    FreeDimensionList(dimensions);
    return nullptr;
  }
  BiSymbol* variable = record->symbol;
  variable->flags |= kFlagPublicDeclared;
  variable->storageClass = kStoragePublic;
  if (!(variable->flags & kFlagDeclaredToHost)) {
    variable->flags |= kFlagDeclaredToHost;
    CallDeclarationHook(variable->name, variable);
  }
  return record;
}

// Every storage class is set before any record is freed: when a symbol's
// storage raises, the pending list is still whole for the cleanup.
void SetDeclaredStorage(int32_t storageClass, DeclarationRecord* list) {
  for (DeclarationRecord* record = list; record; record = record->next)
    if (record->symbol) SetStorageClass(storageClass, record->symbol);
  while (list) {
    DeclarationRecord* next = list->next;
    ZuFree(list);
    list = next;
  }
}
