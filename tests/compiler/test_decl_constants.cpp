// Constants: normalised values, type suffixes, deferred values of forward
// references, and constants shared between modules.
#include "compiler/biscan.h"
#include "decl_fixture.h"
#include "symbols/zinterp_preload.h"

namespace {

class ConstantTest : public DeclTest {
protected:
  static int32_t IntegerValue(const BiSymbol* constant) {
    ValueCell cell{};
    // The value is copied out as bytes into a whole cell, so the member can be read without a cast
    // of the symbol's storage.
    std::memcpy(&cell, constant->kindWords.constant.value, sizeof cell);
    return cell.integer;
  }
  // Returns the whole cell, for the types other than Integer. The caller has to read the member
  // that matches the symbol's typeCode; for a string the copy holds the text pointer and length,
  // not the characters.
  static ValueCell ValueOf(const BiSymbol* constant) {
    ValueCell cell{};
    std::memcpy(&cell, constant->kindWords.constant.value, sizeof cell);
    return cell;
  }
  // A reference to a constant inside a value expression.
  static ParseNode* Use(BiSymbol* constant) { return NewVariableNode(constant, nullptr); }
};

TEST_F(ConstantTest, ValuesTakeTheSmallestType) {
  // A whole Double is narrowed as far as it goes: 2.0 becomes an Integer. 70000 is past 32767 and
  // stays a Long, and 0.5 has a fraction and stays a Double.
  BiSymbol* two = DeclareConstant(NewName("two"), Double(2.0), false, false);
  EXPECT_EQ(two->typeCode, kTypeInteger);
  EXPECT_EQ(IntegerValue(two), 2);
  BiSymbol* big = DeclareConstant(NewName("big"), Long(70000), false, false);
  EXPECT_EQ(big->typeCode, kTypeLong);
  EXPECT_EQ(ValueOf(big).longValue, 70000);
  BiSymbol* half = DeclareConstant(NewName("half"), Double(0.5), false, false);
  EXPECT_EQ(half->typeCode, kTypeDouble);
  BiSymbol* text = DeclareConstant(NewName("text"), NewStringConstant("abc"), false, false);
  EXPECT_EQ(text->typeCode, kTypeString);
  // The text is compared by an explicit length of 3, so nothing here depends on a terminator.
  EXPECT_EQ(std::string(ValueOf(text).string.text, 3), "abc");
  EXPECT_EQ(two->storageClass, kStorageModule);
  EXPECT_EQ(two->scopeLevel, kScopeModule);
}

TEST_F(ConstantTest, SuffixDecidesTheType) {
  // A suffix switches the narrowing off: 3 is stored as the Single 3.0, not as an Integer. Values
  // the type cannot hold are errors: 1e300 is too large for a Single and gives 6, 1e-300 is too
  // small and gives 8 instead of turning into 0, and a String for an Integer gives 13.
  BiSymbol* single = DeclareConstant(NewName("s", kTypeSingle), Integer(3), false, false);
  EXPECT_EQ(single->typeCode, kTypeSingle);
  EXPECT_EQ(ValueOf(single).single, 3.0f);
  EXPECT_EQ(ErrorOf([] { DeclareConstant(NewName("x", kTypeSingle), Double(1e300), false, false); }), 6);
  EXPECT_EQ(ErrorOf([] { DeclareConstant(NewName("y", kTypeSingle), Double(1e-300), false, false); }), 8);
  EXPECT_EQ(ErrorOf([] { DeclareConstant(NewName("z", kTypeInteger), NewStringConstant("q"), false, false); }), 13);
}

TEST_F(ConstantTest, ForwardReferenceResolvesAtFirstUse) {
  BiSymbol* a = nullptr;
  BiSymbol* b = nullptr;
  {
    PreloadPass pass;
    // Const a = b + 1 (b still unknown), then Const b = 2, as pre-scanned.
    ParseContext.constantValue = true;
    TokenRecord* bName = ResolveOrDeclareName(NewName("b"));
    ParseContext.constantValue = false;
    b = bName->symbol;
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->flags & kFlagDeclaredOnly);
    ParseNode* sum = BuildBinaryOperator(Use(b), kOpFamilyAdd, Integer(1));
    a = DeclareConstant(NewName("a"), sum, false, true);
    // The definition must fill in the symbol that the expression for a already points to. A second
    // symbol for b would leave that reference without a value.
    EXPECT_EQ(DeclareConstant(NewName("b"), Integer(2), false, true), b);
  }
  // The scanner asks through its declaration actions before it reads a.
  InstallDeclarationActions();
  ASSERT_NE(ScannerActions.constantValueKnown, nullptr);
  // Asking is what evaluates the deferred expression: b + 1 with b = 2 gives 3, and a then has its
  // type and value.
  EXPECT_TRUE(ScannerActions.constantValueKnown(a));
  ScannerActions = {};
  EXPECT_EQ(a->typeCode, kTypeInteger);
  EXPECT_EQ(IntegerValue(a), 3);
  // False does not mean failure here, since a already holds 3; the circular case below returns
  // false as well.
  EXPECT_FALSE(ResolveConstantValue(a));
}

TEST_F(ConstantTest, CircularAndMissingDefinitions) {
  BiSymbol* a = nullptr;
  BiSymbol* b = nullptr;
  {
    PreloadPass pass;
    ParseContext.constantValue = true;
    b = ResolveOrDeclareName(NewName("b"))->symbol;
    ParseContext.constantValue = false;
    // a is defined as b and b as a, so neither ever gets a value. Resolving a just returns false;
    // the error, -247, comes when another constant uses it.
    a = DeclareConstant(NewName("a"), Use(b), false, true);
    DeclareConstant(NewName("b"), Use(a), false, true);
  }
  EXPECT_FALSE(ResolveConstantValue(a));
  EXPECT_EQ(ErrorOf([&] { DeclareConstant(NewName("c"), Use(a), false, false); }), -247);

  BiSymbol* never = nullptr;
  ParseContext.constantValue = true;
  // This name is declared but never given a definition, which is told apart from a circle by its
  // own number, -248, and a text that names the constant.
  never = ResolveOrDeclareName(NewName("never"))->symbol;
  ParseContext.constantValue = false;
  EXPECT_EQ(ErrorOf([&] { DeclareConstant(NewName("d"), Use(never), false, false); }), -248);
  EXPECT_EQ(messages().back().text, "Constant 'never' not defined");
}

TEST_F(ConstantTest, NotConstantValue) {
  BiSymbol* variable = Dim("v");
  EXPECT_EQ(ErrorOf([&] { DeclareConstant(NewName("k"), NewVariableNode(variable, nullptr), false, false); }),
            -129);
}

TEST_F(ConstantTest, PublicConstantsOfTwoModulesMustAgree) {
  BiSymbol* k = DeclareConstant(NewName("k"), Integer(1), true, false);
  EXPECT_EQ(k->scopeLevel, kScopeProgram);
  EXPECT_EQ(k->storageClass, kStoragePublic);
  EnterOtherModule("Second");
  // The same name with an equal value yields the first module's symbol, so both modules share one
  // constant; a different value gives -130.
  EXPECT_EQ(DeclareConstant(NewName("k"), Integer(1), true, false), k);
  EXPECT_EQ(ErrorOf([] { DeclareConstant(NewName("k"), Integer(2), true, false); }), -130);
}

TEST_F(ConstantTest, LocalConstantJoinsTheProcedure) {
  BiSymbol* procedure = Procedure("Work");
  // The procedure has to be open before the declaration, because that is what gives the constant
  // frame storage and a place in the procedure's locals.
  OpenProcedure(procedure);
  BiSymbol* local = DeclareConstant(NewName("limit"), Integer(9), false, false);
  EXPECT_EQ(local->storageClass, kStorageFrame);
  EXPECT_EQ(procedure->kindWords.procedure.locals, local);
}

TEST_F(ConstantTest, PublicConstantOfAProcedureBelongsToTheModule) {
  // A Public Const written in a procedure is a constant of the program and
  // outlives the procedure: its parent is the module, so that the module's
  // teardown, after the procedure has gone, reaches nothing freed.
  BiSymbol* procedure = Procedure("Setup");
  OpenProcedure(procedure);
  BiSymbol* limit = DeclareConstant(NewName("limit"), Integer(5), true, false);
  EXPECT_EQ(limit->storageClass, kStoragePublic);
  EXPECT_EQ(limit->scopeLevel, kScopeProgram);
  EXPECT_EQ(limit->parent, procedure->module);
  EXPECT_EQ(procedure->kindWords.procedure.locals, nullptr);
}

TEST_F(ConstantTest, ValueComparison) {
  ValueCell a{}, b{};
  a.single = 1.0f;
  // Floats near 1 are about 1.2e-7 apart, so adding 1e-8 rounds back to 1; 1.001 is far enough
  // away to differ.
  b.single = 1.0f + 1e-8f;
  EXPECT_TRUE(ConstantValuesEqual(kTypeSingle, &a, &b));
  b.single = 1.001f;
  EXPECT_FALSE(ConstantValuesEqual(kTypeSingle, &a, &b));
  a.string = {const_cast<char*>("ab"), 2, 0};
  // The length decides how much is compared: with 2 the final c is left out and the strings are
  // equal, with 3 they differ.
  b.string = {const_cast<char*>("abc"), 2, 0};
  EXPECT_TRUE(ConstantValuesEqual(kTypeString, &a, &b));
  b.string.length = 3;
  EXPECT_FALSE(ConstantValuesEqual(kTypeString, &a, &b));
}

}  // namespace
