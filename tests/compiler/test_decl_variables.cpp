// Variable declarations: their types (suffixes, As clauses, Def-type
// letters), sizes, arrays, fixed-length Strings, implicit declarations and
// their messages.
#include "decl_fixture.h"
#include "foundation/zualloc.h"
#include "symbols/bideftype.h"
#include "symbols/zinterp_preload.h"

namespace {

class VariableTest : public DeclTest {};

// One Dim statement and the type it must give. A suffix of 0 means that the name has none.
struct TypeCase {
  const char* name;
  int32_t suffix;
  int32_t asType;  // 0: no As clause
  int32_t typeCode;
};

TEST_F(VariableTest, TypeComesFromTheClauseTheSuffixOrTheLetter) {
  {
    // The letter ranges are set while this pass object lives. The block ends it before the first
    // variable is declared.
    PreloadPass pass;
    // The range takes in i, j and k. Kilo below also becomes an Integer, so a capital letter falls
    // into it too.
    SetDefTypeRange('i', 'k', kTypeInteger, 1, 1);
    SetDefTypeRange('s', 's', kTypeString, 1, 1);
  }
  // A suffix or an As clause wins over the letter: index2 begins with i but is Currency by its
  // suffix, and jValue is Double by its clause. Names outside both ranges, such as v and count,
  // become Variant.
  const TypeCase cases[] = {
      {"v", 0, 0, kTypeVariant},          {"count", 0, 0, kTypeVariant},
      {"index", 0, 0, kTypeInteger},      {"Kilo", 0, 0, kTypeInteger},
      {"sName", 0, 0, kTypeString},       {"total", kTypeLong, 0, kTypeLong},
      {"ratio", kTypeDouble, 0, kTypeDouble}, {"index2", kTypeCurrency, 0, kTypeCurrency},
      {"jValue", 0, kTypeDouble, kTypeDouble}, {"price", 0, kTypeCurrency, kTypeCurrency},
  };
  for (const TypeCase& c : cases) {
    TokenRecord* as = c.asType ? AsBuiltin(c.asType) : nullptr;
    BiSymbol* variable = Dim(c.name, as, nullptr, c.suffix);
    EXPECT_EQ(variable->typeCode, c.typeCode) << c.name;
    EXPECT_EQ(variable->size, TypeSize(c.typeCode)) << c.name;
    EXPECT_EQ(variable->kind, kSymbolVariable);
    EXPECT_EQ(variable->storageClass, kStorageModule);
    EXPECT_TRUE(variable->flags & kFlagDefined);
  }
}

TEST_F(VariableTest, EachGenericObjectVariableGetsItsOwnAlias) {
  BiSymbol* first = Dim("o1", AsBuiltin(kTypeObject));
  BiSymbol* second = Dim("o2", AsBuiltin(kTypeObject));
  EXPECT_EQ(first->typeCode, kTypeObject);
  EXPECT_EQ(first->size, TypeSize(kTypeObject));
  ASSERT_NE(first->typeSymbol, nullptr);
  EXPECT_TRUE(first->typeSymbol->flags & kFlagAliasType);
  // The alias leads on to the predefined Object type, so a check for a generic object has to
  // follow typeSymbol twice, while a variable of a named class reaches its class in one step.
  EXPECT_EQ(first->typeSymbol->typeSymbol, PredefinedTypeSymbol(kTypeObject));
  EXPECT_NE(first->typeSymbol, second->typeSymbol);
  // A named class is the variable's type itself.
  BiSymbol* shape = Class("Shape");
  EXPECT_EQ(Dim("s", AsType(shape))->typeSymbol, shape);
}

TEST_F(VariableTest, FixedLengthStrings) {
  BiSymbol* text = Dim("t", AsBuiltin(kTypeString, 10));
  EXPECT_EQ(text->typeCode, kTypeString);
  EXPECT_TRUE(text->flags & kFlagFixedString);
  // The size is the declared length of 10 and not the TypeSize of a String.
  EXPECT_EQ(text->size, 10);

  BiSymbol* names = Dim("names", AsBuiltin(kTypeString, 5), Bounds(1, 4));
  EXPECT_EQ(names->typeCode, kTypeArray);
  // For an array the fixed length belongs to the element type, so the flag and the length 5 are
  // found on typeSymbol. The bounds 1 to 4 give 4 elements, and 4 times 5 is the 20 checked below.
  EXPECT_FALSE(names->flags & kFlagFixedString);
  ASSERT_NE(names->typeSymbol, nullptr);
  EXPECT_TRUE(names->typeSymbol->flags & kFlagFixedString);
  EXPECT_EQ(names->typeSymbol->size, 5);
  EXPECT_EQ(names->size, 20);
}

TEST_F(VariableTest, ArraysAreSizedByTheirDimensions) {
  // The inner Bounds is the next dimension: 1 to 5 has 5 elements, 0 to 2 has 3, so the array has
  // 15 Doubles.
  BiSymbol* fixed = Dim("d", AsBuiltin(kTypeDouble), Bounds(1, 5, Bounds(0, 2)));
  EXPECT_EQ(fixed->typeCode, kTypeArray);
  EXPECT_EQ(fixed->typeSymbol, PredefinedTypeSymbol(kTypeDouble));
  EXPECT_EQ(fixed->size, 3 * 5 * TypeSize(kTypeDouble));
  EXPECT_FALSE(fixed->flags & kFlagDynamicArray);

  BiSymbol* dynamic = Dim("v", nullptr, OpenBounds());
  EXPECT_EQ(dynamic->typeCode, kTypeArray);
  // Open bounds give no element count yet, so the size is 0 until a ReDim.
  EXPECT_EQ(dynamic->size, 0);
  EXPECT_TRUE(dynamic->flags & kFlagDynamicArray);
}

TEST_F(VariableTest, ReDimReplacesTheDimensionsOfADynamicArray) {
  BiSymbol* dynamic = Dim("v", AsBuiltin(kTypeInteger), OpenBounds());
  Dim("fixed", nullptr, Bounds(0, 3));
  Dim("plain");
  // Set only after the three Dim statements, because from here on DeclareVariable treats a
  // declaration as a ReDim of an existing name.
  ParseContext.reDim = true;
  // ReDim name(bounds) [As type], the bounds kept as the parser keeps them.
  auto reDim = [](const char* name, DimensionNode* bounds, TokenRecord* as = nullptr) {
    PendingDeclarations.bounds = bounds;
    DeclarationRecord* record = DeclareVariable(Name(name), bounds, as, false, kScopeModule);
    PendingDeclarations.bounds = nullptr;
    // The caller frees the declaration record. The symbol it names lives on, as the checks on
    // dynamic show.
    ZuFree(record);
  };
  reDim("v", Bounds(0, 9));
  // The bounds 0 to 9 are both included, which makes 10 elements.
  EXPECT_EQ(dynamic->dimensions->elementCount, 10);
  // The refusals are, in turn, a ReDim without bounds, of a variable that is no array, of an array
  // with fixed bounds, and one that would change the element type from Integer to String.
  EXPECT_EQ(ErrorOf([&] { reDim("v", nullptr); }), -206);
  EXPECT_EQ(ErrorOf([&] { reDim("plain", Bounds(0, 1)); }), -112);
  EXPECT_EQ(ErrorOf([&] { reDim("fixed", Bounds(0, 1)); }), -278);
  EXPECT_EQ(ErrorOf([&] { reDim("v", Bounds(0, 1), AsBuiltin(kTypeString)); }), 13);

  // The statement builders ReDim the array a reference names.
  DimensionNode* bounds = Bounds(1, 4);
  DeclarationRecord* record =
      DeclareReDimVariable(NewVariableNode(dynamic, nullptr), bounds, nullptr, false, kScopeModule);
  EXPECT_EQ(record->symbol, dynamic);
  // The symbol takes over the very node that was passed and does not copy it, so the caller must
  // not free the bounds.
  EXPECT_EQ(dynamic->dimensions, bounds);
  ZuFree(record);
}

TEST_F(VariableTest, DeclarationMessages) {
  // These two names are the earlier declarations that the last two cases collide with.
  Dim("x");
  Dim("arr", nullptr, Bounds(0, 2));
  struct Case {
    const char* what;
    std::function<void()> step;
    int32_t error;
  } cases[] = {
      {"suffix and As", [this] { Dim("y", AsBuiltin(kTypeLong), nullptr, kTypeInteger); }, -131},
      {"bracketed name", [this] { Dim("[Print]"); }, -267},
      {"same name again", [this] { Dim("x", AsBuiltin(kTypeInteger), Bounds(0, 1)); }, -130},
      {"module array again", [this] { Dim("arr", nullptr, Bounds(0, 2)); }, -130},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.step), c.error) << c.what;
}

TEST_F(VariableTest, AnyIsOnlyForParameters) {
  // The type symbol is built by hand and lives on the stack, which is enough because the
  // declaration that uses it is refused.
  BiSymbol any{};
  any.kind = kSymbolType;
  any.typeCode = kTypeAny;
  any.size = 8;
  EXPECT_EQ(ErrorOf([&] { DeclareVariable(NewName("p"), nullptr, AsType(&any), false, 2); }), -212);
}

TEST_F(VariableTest, PublicNameOfAnotherModuleIsRefused) {
  DeclarationRecord* record = DeclarePredeclaredVariable(NewName("sharedTotal"), false, nullptr);
  BiSymbol* shared = record->symbol;
  ZuFree(record);
  EXPECT_EQ(shared->scopeLevel, kScopeProgram);
  EXPECT_EQ(shared->storageClass, kStoragePublic);
  EXPECT_TRUE(shared->flags & kFlagPublicDeclared);
  // The module's own Public statement takes the pre-declared variable over.
  DeclarationRecord* again = DeclareVariable(NewName("sharedTotal"), nullptr, nullptr, false, 1);
  EXPECT_EQ(again->symbol, shared);
  EXPECT_FALSE(shared->flags & kFlagPublicDeclared);
  ZuFree(again);

  EnterOtherModule("Second");
  // The first module has claimed the name, so the same statement in a second module is a duplicate
  // and no longer a takeover.
  EXPECT_EQ(ErrorOf([&] { DeclareVariable(NewName("sharedTotal"), nullptr, nullptr, false, 1); }), -130);
}

TEST_F(VariableTest, UndeclaredNames) {
  BiSymbol* procedure = Procedure("Work");
  OpenProcedure(procedure);
  // Inside a procedure and without Option Explicit, an unknown name becomes a local variable in
  // the frame. The flag kFlagDeclaredOnly marks it, and the second use below finds the same
  // symbol.
  TokenRecord* used = ResolveOrDeclareName(NewName("counter"));
  ASSERT_NE(used->symbol, nullptr);
  EXPECT_EQ(used->symbol->kind, kSymbolVariable);
  EXPECT_EQ(used->symbol->storageClass, kStorageFrame);
  EXPECT_TRUE(used->symbol->flags & kFlagDeclaredOnly);
  EXPECT_EQ(ResolveOrDeclareName(NewName("counter"))->symbol, used->symbol);

  // With the option on, the same kind of use is refused with -172. It is switched off again so
  // that the next check shows the module level to be the cause: there an unknown name is refused
  // with -123 in any case.
  SetOptionExplicit(1);
  EXPECT_EQ(ErrorOf([] { ResolveOrDeclareName(NewName("other")); }), -172);
  SetOptionExplicit(0);
  EnterModuleLevel();
  EXPECT_EQ(ErrorOf([] { ResolveOrDeclareName(NewName("other")); }), -123);
  // This name has an error number of its own, although it is as undeclared as the one before.
  EXPECT_EQ(ErrorOf([] { ResolveOrDeclareName(NewName("ClassFactory")); }), -5103);
}

TEST_F(VariableTest, ImplicitObjectVariableIsPublicWithItsOwnAlias) {
  BiSymbol* procedure = Procedure("Work");
  OpenProcedure(procedure);
  DeclareImplicitObjectVariable("sheet", {4, 2, 5});
  // The variable is made at program level while a procedure is open, so the call has to leave the
  // procedure as the scope for the statements that follow.
  EXPECT_EQ(SymbolScopeState().currentScope, procedure);
  BiSymbol* sheet = LookupName("sheet", nullptr, 0, false, nullptr);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->scopeLevel, kScopeProgram);
  EXPECT_EQ(sheet->storageClass, kStoragePublic);
  EXPECT_TRUE(sheet->flags & kFlagPublicDeclared);
  EXPECT_TRUE(sheet->typeSymbol->flags & kFlagAliasType);

  // Under static type checking the call declares nothing, and the name stays unknown.
  ParseOptionDirective(module_, "Option Type Checking Static");
  DeclareImplicitObjectVariable("other", {4, 2, 5});
  EXPECT_EQ(LookupName("other", nullptr, 0, false, nullptr), nullptr);
}

TEST_F(VariableTest, ImplicitFunctionIsDeclaredAtModuleLevel) {
  BiSymbol* procedure = Procedure("Work");
  OpenProcedure(procedure);
  DeclareImplicitFunction("Helper", {4, 2, 6});
  // The function is entered outside the procedure, and both scope and level must be as before when
  // the call returns. If either were left at the module, later locals would be declared there.
  EXPECT_EQ(SymbolScopeState().currentScope, procedure);
  EXPECT_EQ(SymbolScopeState().declarationLevel, kScopeProcedure);
  BiSymbol* helper = LookupName("Helper", nullptr, 0, false, nullptr);
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->kind, kSymbolRoutine);
  EXPECT_EQ(helper->typeCode, kTypeVariant);
  EXPECT_TRUE(helper->flags & kFlagPublicDeclared);
  // The name is gone from the tables after this, so helper is not read again.
  FreeImplicitDeclarations(true);
  EXPECT_EQ(LookupName("Helper", nullptr, 0, false, nullptr), nullptr);
}

}  // namespace
