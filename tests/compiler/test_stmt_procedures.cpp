/*
 * Compiles procedures from hand-built symbols and trees and checks the statements they end up
 * with, given as text by Body(). One group opens a procedure, appends to it and looks at
 * prologues, initializers and the service callbacks. The other starts at module level and turns a
 * single statement into a generated procedure that yields a value or none. Both work on shared
 * parser state, ParseContext and Statements(), so what a compile leaves behind there is checked
 * too.
 */
#include "test_stmt_fixture.h"

#include <cstring>

#include "compiler/bicompiler.h"
#include "compiler/bimemory.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/bidestroy.h"
#include "symbols/builtin_slots.h"

// Constructor prologues, base-class initializers, the generated procedures
// of initial values and debugger statements, and the statement services.

namespace {

class ProceduresTest : public StatementTest {
protected:
  // Takes no arguments so that it can be handed to ErrorOf, which gives 0 when no error was
  // raised.
  static void End() { EndProcedure(Keyword(kTokenSub), {1, 1, 0}); }
};

TEST_F(ProceduresTest, AConstructorMakesItsInstanceAndItsBaseParts) {
  BiSymbol* widget = Class("Widget");
  widget->kindWords.type.instanceSize = 32;
  BiSymbol* base = Class("Part");
  base->kindWords.type.instanceSize = 8;
  BaseClassEntry* entry = AddBaseClass(widget, base, true, nullptr);
  ASSERT_NE(entry, nullptr);
  // The base part starts at byte 16 of the 32-byte instance, and its 8 bytes end at 24, inside it.
  entry->offset = 16;
  BiSymbol* constructor = Procedure("New", kTypeObject, widget);
  constructor->typeSymbol = widget;
  constructor->value = kTokenSub;
  widget->kindWords.type.constructor = constructor;
  OpenProcedure(constructor);
  // Me is declared after the procedure is opened and before BeginProcedure, whose prologue
  // statements refer to an object variable (varO).
  Variable("Me", kTypeObject, widget);
  AppendStatement(BeginProcedure(constructor, {1, 1, 0}));
  EXPECT_EQ(Body(),
            "letO(builtinO(varO,constN)) store@O(toA(instO(varO)),builtinO(constO,constN))");
  ParseNode* instance = stmt_internal::Statements().procedure->statements->next->children[0];
  EXPECT_EQ(instance->children[1]->value.longValue, 32);
  ASSERT_EQ(ErrorOf(End), 0);
  EXPECT_NE(constructor->kindWords.procedure.code, nullptr);
}

TEST_F(ProceduresTest, AnOrdinaryProcedureHasOnlyItsHead) {
  BiSymbol* procedure = Begin("Plain");
  EXPECT_EQ(Body(), "");
  EXPECT_EQ(stmt_internal::Statements().procedure->head->symbol, procedure);
  EXPECT_EQ(stmt_internal::Statements().procedure->kind, stmt_internal::BlockKind::Sub);
}

TEST_F(ProceduresTest, ClassInitializersNeedAConstructor) {
  BiSymbol* bare = Class("Bare");
  TokenRecord* token = Keyword(kTokenClassInit);
  token->symbol = bare;
  EXPECT_EQ(ErrorOf([&] { BuildClassInitializerCall(token, nullptr); }), -231);
  // With preDeclaration set, the same class without a constructor gives no node and no error. The
  // flag is shared, so it is put back before the unknown name is tried.
  ParseContext.preDeclaration = true;
  EXPECT_EQ(BuildClassInitializerCall(token, Chain({Int(1)})), nullptr);
  ParseContext.preDeclaration = false;
  TokenRecord* unknown = NewIdentifierToken("Nowhere", 0);
  unknown->code = kTokenIdentifier;
  EXPECT_EQ(ErrorOf([&] { BuildClassInitializerCall(unknown, nullptr); }), -232);
}

TEST_F(ProceduresTest, AnInitializerInTheMiddleOfAProcedureLeavesItsStateAlone) {
  Begin("P");
  AppendStatement(NewLabelNode());
  const std::string body = Body();
  BiSymbol* initializer = CompileInitializer(Int(5));
  ASSERT_NE(initializer, nullptr);
  EXPECT_EQ(initializer->kind, kSymbolCodeBlock);
  EXPECT_EQ(std::strncmp(initializer->name, "$gCtor", 6), 0);
  EXPECT_EQ(initializer->typeCode, kTypeInteger);
  EXPECT_EQ(initializer->typeSymbol, PredefinedTypeSymbol(kTypeInteger));
  EXPECT_NE(initializer->kindWords.codeBlock.code, nullptr);
  EXPECT_EQ(Body(), body);
  // Numbering has to go on from the procedure's own labels; a count disturbed by the initializer
  // would show here as another number.
  EXPECT_EQ(NewLabelNode()->value.longValue, 3);
  EXPECT_FALSE(ParseContext.moduleCode);
  // The code block belongs to the caller, which has to destroy it.
  DestroySymbol(initializer);
}

class DebuggerStatementTest : public StatementTest {
protected:
  void SetUp() override {
    StatementTest::SetUp();
    EnterModuleLevel();
    ParseContext.moduleCode = true;
    value_ = Variable("x", kTypeInteger);
  }
  // The generated procedure is destroyed before the base fixture is torn down. The pointer is
  // still null when the compile raised an error.
  void TearDown() override {
    if (compiled_) DestroySymbol(compiled_);
    ParseContext.moduleCode = false;
    StatementTest::TearDown();
  }

  // Compiles the statement ending in the node; the generated procedure
  // is destroyed at tear-down.
  BiSymbol* Compile(ParseNode* last, int32_t* type) {
    // A statement node goes in ahead of the node itself, which leaves the expression or assignment
    // as the last entry.
    AppendStatement(NewStatementNode(last));
    AppendStatement(last);
    // The type works both ways: 0 on entry takes the expression's own type, a type code asks for a
    // conversion, and on return it holds the type of the result, or 0 when there is no value.
    compiled_ = CompileStatementExpression(Keyword(kTokenExpressionMarker), type);
    return compiled_;
  }

  BiSymbol* value_ = nullptr;
  BiSymbol* compiled_ = nullptr;
};

TEST_F(DebuggerStatementTest, AnExpressionGivesItsValue) {
  int32_t type = 0;
  BiSymbol* statement = Compile(Read(value_), &type);
  EXPECT_EQ(type, kTypeInteger);
  EXPECT_EQ(statement->typeCode, kTypeInteger);
  EXPECT_EQ(std::strncmp(statement->name, "$StmtExpr", 9), 0);
  EXPECT_NE(statement->kindWords.codeBlock.code, nullptr);
  EXPECT_EQ(stmt_internal::Statements().procedure, nullptr);
}

TEST_F(DebuggerStatementTest, TheExpectedTypeConvertsTheValue) {
  int32_t type = kTypeDouble;
  BiSymbol* statement = Compile(Read(value_), &type);
  EXPECT_EQ(type, kTypeDouble);
  EXPECT_EQ(statement->typeSymbol, PredefinedTypeSymbol(kTypeDouble));
}

TEST_F(DebuggerStatementTest, AnAssignmentGivesNoValue) {
  int32_t type = kTypeLong;
  ParseNode* assignment = NewNode(kNodeAssignment, nullptr, 1, {Int(1)});
  assignment->symbol = value_;
  assignment->type = kTypeInteger;
  BiSymbol* statement = Compile(assignment, &type);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(statement->typeCode, kTypeNone);
}

TEST_F(DebuggerStatementTest, AJumpToAnUndefinedLabelIsRefused) {
  AppendStatement(NewStatementNodeAtToken(Keyword(0)));
  TokenRecord* number = Keyword(kTokenNumber);
  number->valueType = kTypeInteger;
  number->payload.integer = 100;
  AppendStatement(NewLineNumberJump(number));
  int32_t type = 0;
  EXPECT_EQ(ErrorOf([&] { CompileStatementExpression(Keyword(kTokenExpressionMarker), &type); }), -192);
}

TEST_F(ProceduresTest, TheServicesDeclareLocalsIntoTheBody) {
  ZuEngineServices services{};
  SetStatementServices(services);
  ASSERT_NE(services.compileInitializer, nullptr);
  ASSERT_NE(services.appendDeclaredReDim, nullptr);
  ASSERT_NE(services.appendInitialAssignment, nullptr);
  Begin("P");
  BiSymbol* fixed = Variable("a", kTypeArray, PredefinedTypeSymbol(kTypeInteger));
  auto* dimension = static_cast<DimensionNode*>(CompilerAllocZeroed(sizeof(DimensionNode)));
  dimension->lowerBound = 1;
  dimension->elementCount = 4;
  // In a list of one dimension, that dimension is also the last.
  dimension->last = dimension;
  fixed->dimensions = dimension;
  services.appendDeclaredReDim(fixed);
  BiSymbol* dynamic = Variable("d", kTypeArray, PredefinedTypeSymbol(kTypeInteger));
  dynamic->flags |= kFlagDynamicArray;
  services.appendDeclaredReDim(dynamic);
  // Only the fixed array, with bounds 1 to 4, adds a statement; the dynamic one adds none.
  EXPECT_EQ(Body(), "k14-(constI,constI,arraybyrefA)");
  BiSymbol* shape = Class("Shape");
  BiSymbol* object = Variable("o", kTypeObject, shape);
  TokenRecord* token = Keyword(kTokenClassInit);
  token->symbol = shape;
  services.appendInitialAssignment(object, BuildNewObject(token, nullptr));
  EXPECT_EQ(Body(), "k14-(constI,constI,arraybyrefA) letO(builtinO(constO,constN))");
}

}  // namespace
