#pragma once
// The recording fixture for the compiler's builders (declarations,
// statements, expressions): symbol tables with the predefined symbols, a
// program with a module "Main" made current, the compiler's error services
// with a recording error hook, constant folding, and compile mode, so that
// a compile error abandons by ZuCompileAbandon. A test declares what it
// needs, opens a procedure scope, calls builders and inspects the nodes
// made or the message raised. Tear-down frees every token and live node
// and sets the program's types aside, so later tests do not meet them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compiler/bifold.h"
#include "compiler/binodekinds.h"
#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "compiler_fixture.h"
#include "symbols/biclass.h"
#include "symbols/bipredef.h"
#include "symbols/biprocdecl.h"
#include "symbols/biresolveclass.h"
#include "symbols/biresolvestate.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"

class BuilderTest : public CompilerTest {
protected:
  void SetUp() override {
    CompilerTest::SetUp();
    ZuEngineServices services = ZuGetEngineServices();
    SetFoldingServices(services);
    services.destroyModule = [](BiSymbol* module) { KeptSymbols().push_back(module); };
    ZuSetEngineServices(services);
    ASSERT_EQ(InitSymbolTables(), 0);
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
    ResolutionState() = {};
    program_ =
        std::string("Program_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    module_ = EnterModuleScope(program_.c_str(), "Main");
    ASSERT_NE(module_, nullptr);
  }

  void TearDown() override {
    CompilerTest::TearDown();
    SetAsideTypesOfProgram();
    InitSymbolTables();
    SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
    ResolutionState() = {};
    ParseOptionDirective(nullptr, "Option Compatibility Relax");
    SetDeclarationHooks(nullptr, nullptr);
  }

  // Symbols the tables hand over or set aside stay reachable to the end.
  static std::vector<BiSymbol*>& KeptSymbols() {
    static auto* kept = new std::vector<BiSymbol*>;
    return *kept;
  }

  // ---- Scopes ----------------------------------------------------------

  static void EnterScope(BiSymbol* scope, int32_t level) {
    ScopeState& state = SymbolScopeState();
    state.currentScope = scope;
    state.declarationContext = scope;
    state.declarationLevel = level;
  }

  void EnterModuleLevel() { EnterScope(module_, kScopeModule); }

  // A BASIC procedure of the module (a Sub for type 19), declared at module
  // level; the scope stays where it was.
  BiSymbol* Procedure(const char* name, int32_t type = kTypeNone, BiSymbol* parent = nullptr) {
    BiSymbol* scope = SymbolScopeState().currentScope;
    int32_t level = SymbolScopeState().declarationLevel;
    EnterModuleLevel();
    BiSymbol* procedure = Declare(name, kSymbolProcedure, kStoragePublic);
    EnterScope(scope, level);
    procedure->typeCode = type;
    procedure->typeSymbol = type == kTypeNone ? nullptr : PredefinedTypeSymbol(type);
    procedure->parent = parent ? parent : module_;
    procedure->flags |= kFlagDefined;
    return procedure;
  }

  // Opens the procedure's scope for its body.
  static void OpenProcedure(BiSymbol* procedure) { EnterScope(procedure, kScopeProcedure); }

  // A parameter appended to the procedure's list.
  static BiSymbol* Parameter(BiSymbol* procedure, const char* name, int32_t type, bool byReference,
                             const void* defaultValue = nullptr) {
    return DeclareParameter(name, type, nullptr, 0, 0, byReference ? 1 : 0, 1, defaultValue,
                            procedure);
  }

  // ---- Variables -------------------------------------------------------

  // A name declared inside a procedure is on no list of the kept module's
  // (a compile would link it to the procedure's locals), so it is kept here.
  static BiSymbol* Declare(const char* name, int32_t kind, int32_t storageClass) {
    BiSymbol* created = nullptr;
    BiSymbol* symbol = LookupName(name, nullptr, 0, true, &created);
    EXPECT_EQ(symbol, created) << name << " was declared already";
    if (created && SymbolScopeState().declarationLevel == kScopeProcedure)
      KeptSymbols().push_back(created);
    symbol->kind = kind;
    symbol->storageClass = storageClass;
    return symbol;
  }

  // A variable of the current scope (a local inside a procedure) of a
  // built-in type, or of the class or Type given.
  static BiSymbol* Variable(const char* name, int32_t type, BiSymbol* typeSymbol = nullptr) {
    bool local = SymbolScopeState().declarationLevel == kScopeProcedure;
    BiSymbol* variable = Declare(name, kSymbolVariable, local ? kStorageFrame : kStorageModule);
    variable->typeCode = type;
    variable->typeSymbol = typeSymbol ? typeSymbol : PredefinedTypeSymbol(type);
    variable->size =
        typeSymbol && type == kTypeUserType ? typeSymbol->size : BuiltinTypeLayout(type).size;
    variable->flags |= kFlagDefined;
    return variable;
  }

  // ---- Classes and Types -----------------------------------------------

  // A class of the module "Main", whose methods see the module's names.
  BiSymbol* Class(const char* name) {
    BiSymbol* created = nullptr;
    BiSymbol* classSymbol = FindClass(name, nullptr, true, false, &created);
    EXPECT_NE(created, nullptr) << name << " existed already";
    classSymbol->flags &= ~kFlagDeclaredOnly;
    classSymbol->parent = module_;
    classSymbol->module = module_;
    return classSymbol;
  }

  // Appends a member to one of a class's lists.
  static BiSymbol* Member(BiSymbol*& list, const char* name, int32_t kind, BiSymbol* owner) {
    BiSymbol* member = NewSymbol(name, kind);
    member->parent = owner;
    member->module = owner->module;
    member->program = owner->program;
    BiSymbol** link = &list;
    while (*link) link = &(*link)->sibling;
    *link = member;
    return member;
  }

  // A member variable of the class's instance at the offset.
  static BiSymbol* Field(BiSymbol* classSymbol, const char* name, int32_t type, int32_t offset,
                         BiSymbol* typeSymbol = nullptr) {
    BiSymbol* field =
        Member(classSymbol->kindWords.type.memberVariables, name, kSymbolVariable, classSymbol);
    field->typeCode = type;
    field->typeSymbol = typeSymbol ? typeSymbol : PredefinedTypeSymbol(type);
    field->storageClass = kStorageMember;
    field->scopeLevel = kScopeModule;
    field->size = BuiltinTypeLayout(type).size;
    field->kindWords.variable.offset = offset;
    return field;
  }

  // A property with a BASIC Get accessor of its type, whose first
  // parameter receives the object.
  static BiSymbol* Property(BiSymbol* classSymbol, const char* name, int32_t type,
                            BiSymbol* typeSymbol = nullptr) {
    BiSymbol* property =
        Member(classSymbol->kindWords.type.properties, name, kSymbolProperty, classSymbol);
    property->typeCode = type;
    property->typeSymbol = typeSymbol ? typeSymbol : PredefinedTypeSymbol(type);
    BiSymbol* get = NewSymbol(name, kSymbolProcedure);
    get->parent = property;
    get->typeCode = type;
    get->typeSymbol = property->typeSymbol;
    get->flags |= kFlagDefined;
    BiSymbol* me = DeclareParameter("Me", kTypeObject, nullptr, 0, 1, 0, 1, nullptr, get);
    me->flags |= kFlagMe;
    me->typeSymbol = classSymbol;
    property->kindWords.property.getAccessor = get;
    return property;
  }

  // A method of the class whose first parameter receives the object.
  static BiSymbol* Method(BiSymbol* classSymbol, const char* name, int32_t type) {
    BiSymbol* method =
        Member(classSymbol->kindWords.type.methods, name, kSymbolProcedure, classSymbol);
    method->typeCode = type;
    method->flags |= kFlagDefined;
    BiSymbol* me = DeclareParameter("Me", kTypeObject, nullptr, 0, 1, 0, 1, nullptr, method);
    me->flags |= kFlagMe;
    me->typeSymbol = classSymbol;
    return method;
  }

  // ---- Tokens and nodes ------------------------------------------------

  // An identifier token with the symbol the name resolves to (or none).
  static TokenRecord* Name(const char* name) {
    TokenRecord* token = NewIdentifierToken(name, 0);
    token->code = kTokenIdentifier;
    token->symbol = LookupName(name, nullptr, 0, false, nullptr);
    token->position = {1, 1, static_cast<uint16_t>(std::char_traits<char>::length(name))};
    return token;
  }

  // A token of a member name after ".", left for the builder to resolve.
  static TokenRecord* MemberName(const char* name, BiSymbol* symbol = nullptr) {
    TokenRecord* token = NewIdentifierToken(name, 0);
    token->code = kTokenIdentifier;
    token->symbol = symbol;
    token->position = {1, 10, static_cast<uint16_t>(std::char_traits<char>::length(name))};
    return token;
  }

  static TokenRecord* Punctuation(int32_t code) {
    TokenRecord* token = NewToken();
    token->code = code;
    token->position = {1, 5, 1};
    return token;
  }

  // Chains nodes as an argument list, in order.
  static ParseNode* Chain(std::initializer_list<ParseNode*> nodes) {
    ParseNode* head = nullptr;
    ParseNode* last = nullptr;
    for (ParseNode* node : nodes) {
      node->next = nullptr;
      if (!head)
        head = node;
      else
        last->next = node;
      last = node;
    }
    if (head) head->previousStatement = last;
    return head;
  }

  static ParseNode* Missing() { return NewNode(kNodeMissingArgument, nullptr, 0); }

  // ---- Messages --------------------------------------------------------

  // Runs the builder step; the number of the compile error that abandoned
  // it, or 0 when it finished.
  static int32_t ErrorOf(const std::function<void()>& step) {
    messages().clear();
    try {
      step();
    } catch (const ZuCompileAbandon&) {
      return messages().empty() ? -1 : messages().back().number;
    }
    return 0;
  }

  BiSymbol* module_ = nullptr;
  std::string program_;

private:
  // Takes the types of this test's program out of the types table.
  void SetAsideTypesOfProgram() {
    const BiSymbol* program = FindProgramSymbol(program_.c_str(), false);
    if (!program) return;
    for (BiSymbol*& head : SymbolNameTables().types) {
      for (BiSymbol** link = &head; *link;) {
        BiSymbol* type = *link;
        if (type->program != program) {
          link = &type->next;
          continue;
        }
        *link = type->next;
        type->next = nullptr;
        KeptSymbols().push_back(type);
      }
    }
  }
};
