#pragma once
// Helpers for the tests of the declaration actions, the Class and Type
// definitions and the built-in binder, over the recording builder fixture.
#include <cstring>

#include "builder_fixture.h"
#include "compiler/biclassdef.h"
#include "compiler/bicompiler.h"
#include "compiler/biexpr.h"
#include "compiler/biparse.h"
#include "values/bistringvalue.h"

class DeclTest : public BuilderTest {
protected:
  // What an abandoned compile leaves is freed as the compile entry frees
  // it; the modules of the test stay reachable to the end.
  void TearDown() override {
    FreePendingTypeMembers();
    FreePendingVariables(true);
    FreePendingBounds();
    ParseContext = {};
    FreeImplicitDeclarations(false);
    for (BiSymbol* module = FirstModuleSymbol(); module; module = module->sibling)
      if (module->program == module_->program) KeptSymbols().push_back(module);
    BuilderTest::TearDown();
  }

  // As the fixture's ErrorOf; what the abandoned step left on the pending
  // lists is freed then, as the compile entry frees it.
  static int32_t ErrorOf(const std::function<void()>& step) {
    const int32_t error = BuilderTest::ErrorOf(step);
    if (error) {
      FreePendingTypeMembers();
      FreePendingVariables(true);
      FreePendingBounds();
    }
    return error;
  }

  // A name being declared (no symbol), optionally with a type suffix.
  static TokenRecord* NewName(const char* name, int32_t suffixType = 0, uint16_t column = 5) {
    TokenRecord* token = NewIdentifierToken(name, suffixType);
    token->position = {3, column, static_cast<uint16_t>(std::strlen(name))};
    return token;
  }

  // The As clause of a type: its TYPE-NAME token, with a fixed length for
  // "String * n".
  static TokenRecord* AsType(BiSymbol* type, int32_t fixedLength = 0) {
    TokenRecord* token = NewToken();
    token->code = kTokenTypeName;
    token->symbol = type;
    token->payload.longValue = fixedLength;
    token->position = {3, 20, 4};
    return token;
  }
  static TokenRecord* AsBuiltin(int32_t typeCode, int32_t fixedLength = 0) {
    return AsType(PredefinedTypeSymbol(typeCode), fixedLength);
  }

  static TokenRecord* Keyword(int32_t code, uint16_t column = 1) {
    TokenRecord* token = NewToken();
    token->code = code;
    token->position = {3, column, 3};
    return token;
  }

  // Tokens chained as the parser chains a list.
  static TokenRecord* TokenList(std::initializer_list<TokenRecord*> tokens) {
    TokenRecord* head = nullptr;
    TokenRecord* last = nullptr;
    for (TokenRecord* token : tokens) {
      if (!head)
        head = token;
      else
        last->listNext = token;
      last = token;
    }
    if (head) head->listTail = last;
    return head;
  }

  static TokenRecord* StringToken(const char* text) {
    TokenRecord* token = NewToken();
    token->code = kTokenString;
    const auto length = static_cast<uint32_t>(std::strlen(text));
    token->payload.string = CopyString(text, length);
    token->position = {3, 30, static_cast<uint16_t>(length + 2)};
    return token;
  }

  static ParseNode* Integer(int16_t value) { return NewIntegerConstant(value, nullptr); }
  static ParseNode* Long(int32_t value) { return NewLongConstant(value, nullptr); }
  static ParseNode* Double(double value) { return NewDoubleConstant(value, nullptr); }

  // A parameter record kept on the parser's pending list.
  static DeclarationRecord* Pending(DeclarationRecord* record) {
    PendingDeclarations.variables = AppendDeclaration(PendingDeclarations.variables, record);
    return PendingDeclarations.variables;
  }

  // The fixed dimension lower To upper of a declaration.
  static DimensionNode* Bounds(int32_t lower, int32_t upper, DimensionNode* list = nullptr) {
    return AppendDimension(list, NewDimension(nullptr, nullptr, lower, upper, false));
  }
  static DimensionNode* OpenBounds() { return NewDimension(nullptr, nullptr, 0, 0, true); }

  // Declares a module variable (Dim at module level) and gives it storage.
  BiSymbol* Dim(const char* name, TokenRecord* asClause = nullptr,
                DimensionNode* dimensions = nullptr, int32_t suffixType = 0) {
    PendingDeclarations.bounds = dimensions;
    DeclarationRecord* record =
        DeclareVariable(NewName(name, suffixType), dimensions, asClause, false,
                        SymbolScopeState().declarationLevel);
    PendingDeclarations.bounds = nullptr;
    BiSymbol* symbol = record->symbol;
    SetDeclaredStorage(SymbolScopeState().declarationLevel == kScopeProcedure ? kStorageFrame
                                                                             : kStorageModule,
                       record);
    return symbol;
  }

  // A module of this test's program made current.
  BiSymbol* EnterOtherModule(const char* name) {
    BiSymbol* module = EnterModuleScope(program_.c_str(), name);
    EXPECT_NE(module, nullptr);
    return module;
  }

  // One member line of a Type, kept as the parser keeps its list.
  static DeclarationRecord* TypeMember(DeclarationRecord* list, const char* name,
                                       TokenRecord* asClause, DimensionNode* bounds = nullptr) {
    PendingDeclarations.bounds = bounds;
    list = NewTypeMember(NewName(name), bounds, asClause, list);
    PendingDeclarations.bounds = nullptr;
    PendingDeclarations.typeMembers = list;
    return list;
  }

  // Type name ... End Type with members of built-in types.
  static BiSymbol* UserType(const char* name,
                            std::initializer_list<std::pair<const char*, int32_t>> members) {
    DeclarationRecord* list = nullptr;
    for (const auto& [member, type] : members) list = TypeMember(list, member, AsBuiltin(type));
    TokenRecord* typeName = NewName(name);
    DefineUserType(nullptr, typeName, list);
    return LookupClassEx(name, nullptr, false, false, nullptr);
  }
};
