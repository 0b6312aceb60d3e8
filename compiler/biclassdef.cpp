#include "compiler/biclassdef.h"

#include <algorithm>
#include <vector>

#include "compiler/bicompile_check.h"
#include "compiler/bicompiler.h"
#include "compiler/bidecl_internal.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/biclass.h"
#include "symbols/biclassreport.h"
#include "symbols/bidestroy.h"
#include "symbols/bilist.h"
#include "symbols/biresolveclass.h"
#include "symbols/biresolvestate.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zinterp_preload.h"
#include "symbols/zwbi_options.h"

// Class headers, End Class and the forward declarations of classes and
// Types.

using namespace decl_internal;

namespace {

int32_t LevelOf(const TokenRecord* access) {
  return access && access->code == kTokenPrivate ? kScopeModule : kScopeProgram;
}

void RefuseSuffix(TokenRecord* name) {
  if (!name->declaredType) return;
  PointAt(name);
  CompileError(kSuffixOnTypeName);
}

void RefuseUnderStrict(TokenRecord* at) {
  if (!GetOptionCompatibility()) return;
  PointAt(at);
  CompileError(kClassesNotSupported);
}

// The class or Type of the name, made when there is none.
BiSymbol* LookUpType(TokenRecord* name, int32_t level, BiSymbol** created) {
  return LookupClassEx(NameOf(name), nullptr, true, level == kScopeModule, created);
}

// A class being defined: another module's public class of the name, or
// the same module's in the preload pass, is refused.
void RefuseRedefinition(const BiSymbol* existing, int32_t level, TokenRecord* name) {
  PointAt(name);
  BiSymbol* module = CurrentModule();
  if (existing->module && existing->module != module && existing->scopeLevel == kScopeProgram &&
      level == kScopeProgram)
    CompileError(kAlreadyExists, NameOf(name));
  if (existing->module == module && PreloadPassActive())
    CompileError(kAlreadyExists, NameOf(name));
}

// The classes whose End Class the current compile has met.
std::vector<const BiSymbol*>& ClassesDefined() {
  static std::vector<const BiSymbol*> defined;
  return defined;
}

bool DefinedByThisCompile(const BiSymbol* classSymbol) {
  const std::vector<const BiSymbol*>& defined = ClassesDefined();
  return std::find(defined.begin(), defined.end(), classSymbol) != defined.end();
}

// A class symbol the new class header or Declare Class may take over.
bool IsClassToTakeOver(const BiSymbol* existing, int32_t level) {
  return existing->kind == kSymbolType && existing->typeCode == kTypeObject &&
         !(existing->flags & kFlagExternal) &&
         (!(existing->flags & kFlagDeclaredOnly) || level == kScopeProgram);
}

void SetLevel(BiSymbol* type, int32_t level) { type->scopeLevel = level; }

// A base class named in the header, found or made without the header's
// own dependency recording.
BiSymbol* LookUpBase(const char* name) {
  const bool header = ParseContext.classHeader;
  NameResolutionState& resolution = ResolutionState();
  const int32_t state = resolution.declarationState;
  ParseContext.classHeader = false;
  if (state == kDeclaringClassHeader) resolution.declarationState = kDeclaringNames;
  BiSymbol* base = GetClassByName(name, true, true);
  ParseContext.classHeader = header;
  resolution.declarationState = state;
  return base;
}

void AddBases(BiSymbol* classSymbol, TokenRecord* baseNames) {
  const bool hadBases = classSymbol->bases != nullptr;
  for (TokenRecord* token = baseNames; token; token = token->listNext) {
    const char* name = NameOf(token);
    PointAt(token);
    BiSymbol* base = token->symbol ? token->symbol : LookUpBase(name);
    if (!base || base == classSymbol ||
        (!PreloadPassActive() && (base->flags & kFlagDeclaredOnly)))
      CompileError(kBaseUndefined, name);
    BaseClassEntry* added = nullptr;
    AddBaseClass(classSymbol, base, true, &added);
    if (!added) {
      if (!hadBases) CompileError(kBaseRepeated, name);
      continue;
    }
    ReserveBaseClassSlot(classSymbol, added);
  }
}

void PlaceType(BiSymbol* type, int32_t level, const TokenRecord* name) {
  SetLevel(type, level);
  type->flags |= kFlagPublicDeclared;
  type->parent = CurrentScope();
  type->module = CurrentModule();
  type->program = CurrentProgram();
  type->line = name->position.line;
  type->column = name->position.column;
}

// Whether the scope holds the name and destroys it with itself: a class
// its member variables, methods, properties, events, constructor and
// destructor, a property its accessors, a procedure its locals.
bool HeldByScope(const BiSymbol* scope, const BiSymbol* symbol) {
  if (IsClassSymbol(scope)) {
    const TypeWords& words = scope->kindWords.type;
    for (const BiSymbol* list : {words.memberVariables, words.methods, words.properties, words.events})
      for (const BiSymbol* member = list; member; member = member->sibling)
        if (member == symbol) return true;
    return symbol == words.constructor || symbol == words.destructor;
  }
  if (scope->kind == kSymbolProperty) {
    const PropertyWords& words = scope->kindWords.property;
    return symbol == words.getAccessor || symbol == words.letAccessor || symbol == words.setAccessor;
  }
  return symbol->flags & kFlagLocal;
}

}  // namespace

void DestroyNamesLeftIn(BiSymbol* scope) {
  std::vector<BiSymbol*> left;
  for (BiSymbol* head : SymbolNameTables().others)
    for (BiSymbol* symbol = head; symbol; symbol = symbol->next)
      if (symbol->parent == scope && !HeldByScope(scope, symbol)) left.push_back(symbol);
  for (BiSymbol* symbol : left) DestroySymbol(symbol);
}

void DefineClassHeader(TokenRecord* access, TokenRecord* classKeyword, TokenRecord* name,
                       TokenRecord* baseNames) {
  RefuseUnderStrict(classKeyword);
  // A class is defined at module level only: not inside a form module,
  // another class or a procedure.
  if (IsObjectScope(CurrentScope()) || CurrentProcedure()) {
    PointAt(classKeyword);
    CompileError(kNotAllowedAtScope);
  }
  RefuseSuffix(name);
  const int32_t level = LevelOf(access);
  BiSymbol* created = nullptr;
  BiSymbol* classSymbol = LookUpType(name, level, &created);
  if (!classSymbol) return;
  if (!created) {
    RefuseRedefinition(classSymbol, level, name);
    if (!IsClassToTakeOver(classSymbol, level) || DefinedByThisCompile(classSymbol))
      CompileError(kAlreadyExists, NameOf(name));
    classSymbol->flags &= ~kFlagDeclaredOnly;
    SetLevel(classSymbol, level);
    ReportClassMembers(classSymbol);
  }
  AddBases(classSymbol, baseNames);
  ReportDeclaration(classSymbol, classKeyword->position);
  PlaceType(classSymbol, level, name);
  ScopeState& state = SymbolScopeState();
  state.currentScope = classSymbol;
  state.declarationLevel = kScopeModule;
}

void EndClassDefinition(TokenRecord* endToken) {
  if (!InClassDefinition()) {
    PointAt(endToken);
    CompileError(kEndClassWithoutClass);
    return;
  }
  BiSymbol* classSymbol = CurrentScope();
  SupplyInheritingConstructor(classSymbol);
  // The preload pass declares a class's variables by name alone, without a
  // place in its instance, and what else its scope names (a constant, a
  // directive, which the load pass refuses there); the load pass declares
  // the variables again as members.
  if (PreloadPassActive()) DestroyNamesLeftIn(classSymbol);
  UnlinkScopeSymbols(classSymbol);
  // Registry events arrive at the front of the list; properties are
  // appended in declaration order already.
  TypeWords& words = classSymbol->kindWords.type;
  ReverseList(words.events, &words.events);
  ReportDeclaration(classSymbol, endToken->position);
  classSymbol->flags = (classSymbol->flags | kFlagDefined) & ~kFlagPublicDeclared;
  ClassesDefined().push_back(classSymbol);
  CheckCompiledClassCode(classSymbol);
  ScopeState& state = SymbolScopeState();
  state.declarationLevel = kScopeModule;
  state.currentScope = classSymbol->parent;
}

void ForgetClassesDefined() { ClassesDefined().clear(); }

void DeclareClassForward(TokenRecord* access, TokenRecord* name) {
  RefuseUnderStrict(name);
  RefuseSuffix(name);
  const int32_t level = LevelOf(access);
  BiSymbol* created = nullptr;
  BiSymbol* classSymbol = LookUpType(name, level, &created);
  if (!classSymbol) return;
  if (!created) {
    PointAt(name);
    if (!IsClassToTakeOver(classSymbol, level)) CompileError(kAlreadyExists, NameOf(name));
    classSymbol->flags &= ~kFlagDeclaredOnly;
  }
  ReportDeclaration(classSymbol, name->position);
  SetLevel(classSymbol, level);
  classSymbol->flags |= kFlagPublicDeclared;
}

void DeclareTypeForward(TokenRecord* access, TokenRecord* name) {
  RefuseSuffix(name);
  const int32_t level = LevelOf(access);
  BiSymbol* created = nullptr;
  BiSymbol* type = LookUpType(name, level, &created);
  if (!type) return;
  if (!created) {
    if (type->kind == kSymbolType && type->typeCode == kTypeUserType && type->scopeLevel == level) {
      ReportDeclaration(type, name->position);
      return;
    }
    const bool placeholder = type->kind == kSymbolType && type->typeCode == kTypeObject &&
                             (type->flags & kFlagDeclaredOnly) && !(type->flags & kFlagExternal);
    if (!placeholder || level != kScopeProgram) {
      PointAt(name);
      CompileError(kAlreadyExists, NameOf(name));
    }
    type->flags &= ~kFlagDeclaredOnly;
  }
  ReportDeclaration(type, name->position);
  BiSymbol* module = CurrentModule();
  type->parent = module;
  type->module = module;
  type->typeCode = kTypeUserType;
  type->size = 0;
  type->kindWords.type.alignment = 0;
  type->kindWords.type.typeMembers = nullptr;
  SetLevel(type, level);
  type->flags |= kFlagPublicDeclared;
}
