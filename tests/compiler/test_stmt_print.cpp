/*
 * Builds Print, Print # and Write # calls from hand-made item chains and checks the arguments that
 * BuildPrint lays out. A text helper turns a call back into a readable list, so a test compares
 * one string: the file number, the count of values that follow, then the values. Each test runs
 * inside an open procedure P. The last tests cover the form without a file number, which needs an
 * object whose class has a Print method.
 */
#include "test_stmt_fixture.h"

#include "compiler/biscan.h"
#include "symbols/builtin_slots.h"

// Print, Print # and Write #: the codes and values of their lists, and the
// Print method of an object.

namespace {

// Integer constants show as their number, because the tests compare codes and counts; other nodes
// show as their Shape, such as var$.
std::string ArgumentText(const ParseNode* node) {
  if (node->kind == ConstantKind(kTypeInteger)) return std::to_string(node->value.integer);
  return Shape(node);
}

// The arguments of a call in the routine's order.
std::string Arguments(const ParseNode* call) {
  std::string text;
  // Children are stored last argument first, so the loop walks down from childCount. The index
  // stays one above the slot because an unsigned i could not drop below zero to end the loop.
  for (uint32_t i = call->childCount; i > 0; --i) {
    if (!text.empty()) text += ", ";
    text += ArgumentText(call->children[i - 1]);
  }
  return text;
}

class PrintTest : public StatementTest {
protected:
  void SetUp() override {
    StatementTest::SetUp();
    Begin("P");
  }

  static ParseNode* Separator(uint32_t mark) {
    ParseNode* separator = Missing();
    separator->flags |= mark;
    return separator;
  }

  static ParseNode* PrintFile(ParseNode* items) {
    return BuildPrint(nullptr, Keyword(kTokenPrintFile), true, Int(1), items);
  }

  static ParseNode* Write(ParseNode* items) {
    return BuildPrint(nullptr, Keyword(kTokenWrite), true, Int(1), items);
  }
};

TEST_F(PrintTest, SeparatorsBecomeCodesAndATrailingOneSuppressesTheLineEnd) {
  ParseNode* call =
      PrintFile(Chain({Int(1), Separator(kNodePrintSemicolon), Int(2), Separator(kNodePrintComma)}));
  EXPECT_EQ(GetCallRoutine(call).slot, static_cast<int32_t>(BuiltInSlot::Print));
  EXPECT_EQ(call->type, kTypeNone);
  // After file number 1, the count 5 covers 1, text, 1, text, 0. Code 1 precedes each text, the
  // semicolon adds nothing, and the trailing comma leaves 0 where the line-end code 4 would stand.
  EXPECT_EQ(Arguments(call), "1, 5, 1, builtin$(to$(constI)), 1, builtin$(to$(constI)), 0");
  const ParseNode* number = call->children[3];
  EXPECT_EQ(GetCallRoutine(number).slot, static_cast<int32_t>(BuiltInSlot::PrintNumberText));
  EXPECT_EQ(number->children[0]->value.longValue, -10);
}

TEST_F(PrintTest, AnEmptyPrintEndsTheLine) {
  EXPECT_EQ(Arguments(PrintFile(nullptr)), "1, 1, 4");
  EXPECT_EQ(Arguments(PrintFile(Chain({Int(7)}))), "1, 3, 1, builtin$(to$(constI)), 4");
}

TEST_F(PrintTest, ItemsPrintAsText) {
  BiSymbol* v = Variable("v", kTypeVariant);
  BiSymbol* text = Variable("t", kTypeString);
  ParseNode* tab = Int(10);
  tab->flags |= kNodePrintTab;
  ParseNode* spc = Int(2);
  spc->flags |= kNodePrintSpc;
  ParseNode* call = PrintFile(Chain({Read(v), tab, Read(text), spc}));
  // The count 9 covers all that follows it: the tab gives 3 and its value 10, the spc gives 2 and
  // its value 2, and the closing 4 ends the line.
  EXPECT_EQ(Arguments(call), "1, 9, 1, builtin$(varV), 3, 10, 1, var$, 2, 2, 4");
  EXPECT_EQ(GetCallRoutine(call->children[7]).slot,
            static_cast<int32_t>(BuiltInSlot::PrintItemText));
  BiSymbol* record = Variable("r", kTypeUserType, PredefinedTypeSymbol(kTypeInteger));
  EXPECT_EQ(ErrorOf([&] { PrintFile(Chain({Read(record)})); }), -161);
}

TEST_F(PrintTest, WritePassesEachValueWithItsTypeCode) {
  BiSymbol* fixed = Variable("s", kTypeString);
  fixed->flags |= kFlagFixedString;
  fixed->size = 10;
  ParseNode* call = Write(Chain({Read(fixed)}));
  EXPECT_EQ(GetCallRoutine(call).slot, static_cast<int32_t>(BuiltInSlot::Write));
  // A fixed string passes its size 10 between type code and value, so it takes three values where
  // the variables below take two. No line-end code follows.
  EXPECT_EQ(Arguments(call), "1, 3, 14, 10, var$");
  BiSymbol* a = Variable("a", kTypeInteger);
  BiSymbol* v = Variable("v", kTypeVariant);
  BiSymbol* text = Variable("t", kTypeString);
  EXPECT_EQ(Arguments(Write(Chain({Read(a), Read(v), Read(text)}))),
            "1, 6, 4, varI, 1, varV, 13, var$");
}

TEST_F(PrintTest, ThePrintFlagIsCleared) {
  // BuildPrint is called directly, so the shared flag is set by hand; left set, it would carry
  // over into the next statement.
  ScannerShared.printStatement = true;
  PrintFile(nullptr);
  EXPECT_FALSE(ScannerShared.printStatement);
}

TEST_F(PrintTest, ThePrintMethodNeedsAnObjectThatHasOne) {
  EXPECT_EQ(ErrorOf([] { BuildPrint(nullptr, Keyword(kTokenPrint), false, nullptr, nullptr); }),
            424);
  BiSymbol* number = Variable("n", kTypeInteger);
  EXPECT_EQ(ErrorOf([&] { BuildPrint(Read(number), Keyword(kTokenPrint), false, nullptr, nullptr); }),
            424);
  // Plain has no methods, so the object itself is accepted and the error is 422 for the absent
  // Print, not 424.
  BiSymbol* plain = Class("Plain");
  BiSymbol* object = Variable("o", kTypeObject, plain);
  EXPECT_EQ(ErrorOf([&] { BuildPrint(Read(object), Keyword(kTokenPrint), false, nullptr, nullptr); }),
            422);
}

TEST_F(PrintTest, ThePrintMethodIsAGeneralCallWithNulTerminatedText) {
  BiSymbol* drawable = Class("Drawable");
  BiSymbol* print = Member(drawable->kindWords.type.methods, "Print", kSymbolNative, drawable);
  print->typeCode = kTypeNone;
  print->flags |= kFlagVariadic | kFlagExternal | kFlagDefined;
  BiSymbol* object = Variable("o", kTypeObject, drawable);
  ParseNode* call = BuildPrint(Read(object), Keyword(kTokenPrint), false, nullptr,
                               Chain({NewStringConstant("hi")}));
  EXPECT_EQ(call->kind, kOpGeneralCall);
  EXPECT_EQ(call->symbol, print);
  EXPECT_EQ(call->flags & (kNodeLateBound | kNodeNulTerminated), kNodeLateBound | kNodeNulTerminated);
  ASSERT_EQ(call->childCount, 5u);
  EXPECT_EQ(Shape(call->children[0]), "constI");
  EXPECT_EQ(Shape(call->children[1]), "toZ(const$)");
  EXPECT_EQ(call->children[4]->kind, kOpMemberObject);
}

}  // namespace
