/*
 * Checks what a name turns into, alone or with parentheses, arguments or a member after it: a
 * variable, a return value, a call, an array element or a field of an object. The tests declare
 * symbols, build the reference and compare the Shape text, the symbol behind a node or an error
 * number. The result depends on the procedure that is open, so some tests build the same reference
 * twice and open another procedure in between.
 */
#include <gtest/gtest.h>

#include "builder_fixture.h"
#include "compiler/biexpr.h"
#include "compiler/binodekinds.h"
#include "expr_shape.h"
#include "symbols/bibaseclass.h"

namespace {

class ExprNamesTest : public BuilderTest {
protected:
  void SetUp() override {
    BuilderTest::SetUp();
    // Test is unrelated to the symbols the tests declare, so a function or property is seen from
    // outside until a test opens it.
    OpenProcedure(Procedure("Test"));
  }

  // Arguments imply an opening parenthesis; the parenthesis flag is for a name followed by an
  // empty pair. Without either the token is null, which is how the builder tells "Twice" from
  // "Twice()". The final true marks a name that stands by itself; names that a member access
  // follows are built with false.
  static ParseNode* Reference(const char* name, ParseNode* arguments = nullptr,
                              bool parenthesis = false) {
    TokenRecord* open = parenthesis || arguments ? Punctuation(kTokenIndexParen) : nullptr;
    return BuildNameReference(Name(name), arguments, open, true);
  }

  // obj.member, the member left for the builder to find.
  static ParseNode* MemberOf(const char* object, const char* member) {
    ParseNode* node = BuildNameReference(Name(object), nullptr, nullptr, false);
    return BuildMemberAccess(node, MemberName(member), nullptr, nullptr, true);
  }

  // A dynamic array of the element type.
  static BiSymbol* DynamicArray(const char* name, int32_t elementType) {
    // The variable's own type only says that it is an array, so the element type goes in as its
    // type symbol.
    BiSymbol* array = Variable(name, kTypeArray, PredefinedTypeSymbol(elementType));
    array->flags |= kFlagDynamicArray;
    return array;
  }
};

// Outer's default member Inner leads to the class that has b.
TEST_F(ExprNamesTest, AMemberTheClassLacksIsReachedThroughItsDefaultMember) {
  BiSymbol* inner = Class("InnerClass");
  Field(inner, "b", kTypeInteger, 8);
  BiSymbol* outer = Class("OuterClass");
  Property(outer, "Inner", kTypeObject, inner)->flags |= kFlagDefaultMember;
  Variable("a", kTypeObject, outer);
  ParseNode* node = MemberOf("a", "b");
  // Read from the inside out: a is the instance on which Inner is called, the object it returns is
  // the next instance, and the Integer is read at offset 8 from there.
  EXPECT_EQ(Shape(node), "atI(toA(instO(callO(instO(varO)))))");
  const ParseNode* read = node->children[0]->children[0]->children[0];
  EXPECT_EQ(read->symbol->name, std::string("Inner"));
  EXPECT_EQ(node->children[0]->value.longValue, 8);
}

TEST_F(ExprNamesTest, ArgumentsAfterAnObjectGoToItsDefaultMember) {
  BiSymbol* collection = Class("Collection1");
  BiSymbol* item = Property(collection, "Item", kTypeVariant);
  item->flags |= kFlagDefaultMember;
  // The parameter is declared on the accessor, but the count is also kept on the property, so both
  // have to be set.
  Parameter(item->kindWords.property.getAccessor, "Index", kTypeLong, false);
  item->kindWords.property.parameterCount = 1;
  Variable("c", kTypeObject, collection);
  ParseNode* node = Reference("c", Chain({NewIntegerConstant(2, nullptr)}));
  // The Integer 2 has become a Long constant to suit Index, and c itself has turned into the
  // instance.
  EXPECT_EQ(Shape(node), "callV(constL,instO(varO))");
  EXPECT_TRUE(node->flags & kNodeDefaultMemberCall);

  // A class without a default member that takes them is no array.
  Variable("d", kTypeObject, Class("Plain"));
  EXPECT_EQ(ErrorOf([&] { Reference("d", Chain({NewIntegerConstant(2, nullptr)})); }), 343);
}

TEST_F(ExprNamesTest, PrivateMembersAreReachedFromDerivedClassesOnly) {
  BiSymbol* base = Class("BaseClass");
  BiSymbol* secret = Field(base, "secret", kTypeLong, 0);
  secret->marks = kAccessPrivate;
  BiSymbol* derived = Class("DerivedClass");
  BaseClassEntry* created = nullptr;
  BaseClassEntry* entry = AddBaseClass(derived, base, true, &created);
  entry->offset = 16;
  // The third argument makes Work a procedure of the derived class, which is what gives the code
  // inside it access to secret.
  BiSymbol* method = Procedure("Work", kTypeNone, derived);
  OpenProcedure(method);
  Variable("x", kTypeObject, derived);
  ParseNode* node = nullptr;
  EXPECT_EQ(ErrorOf([&] {
              node = BuildMemberAccess(BuildNameReference(Name("x"), nullptr, nullptr, false),
                                       MemberName("secret", secret), nullptr, nullptr, true);
            }),
            0);
  // The field lies in the base part the instance refers to.
  EXPECT_EQ(Shape(node), "atL(toA(atO(toA(instO(varO)))))");

  // The same access is now made from a procedure outside both classes, with a variable of its own.
  OpenProcedure(Procedure("ModuleLevel"));
  Variable("y", kTypeObject, derived);
  EXPECT_EQ(ErrorOf([&] {
              BuildMemberAccess(BuildNameReference(Name("y"), nullptr, nullptr, false),
                                MemberName("secret", secret), nullptr, nullptr, true);
            }),
            -242);
  // The message names the class that declares the member, not DerivedClass, the class of the
  // variable.
  EXPECT_EQ(messages().back().text,
            "cannot access private member 'secret' declared in class 'BaseClass'");
}

TEST_F(ExprNamesTest, AFunctionNamedWithoutParenthesesIsItsReturnValueOnlyInsideIt) {
  BiSymbol* function = Procedure("Twice", kTypeInteger);
  // Test is still the open procedure here, so the bare name is neither a return value nor a call.
  EXPECT_EQ(ErrorOf([&] { Reference("Twice"); }), -103);
  OpenProcedure(function);
  EXPECT_EQ(Shape(Reference("Twice")), "varI");
  // Even inside the function, parentheses make it a call, so a function can call itself.
  EXPECT_EQ(Shape(Reference("Twice", nullptr, true)), "callI");
}

TEST_F(ExprNamesTest, InsidePropertyGetTheNameIsTheReturnValue) {
  // The property must be declared at module level and not inside Test, which SetUp left open.
  EnterModuleLevel();
  BiSymbol* property = Declare("Size", kSymbolProperty, kStoragePublic);
  property->typeCode = kTypeLong;
  BiSymbol* get = NewSymbol("Size", kSymbolProcedure);
  // The accessor and the property share a name, and the parent is the link from one to the other.
  get->parent = property;
  get->typeCode = kTypeLong;
  property->kindWords.property.getAccessor = get;
  KeptSymbols().push_back(get);

  OpenProcedure(get);
  ParseNode* inside = Reference("Size");
  EXPECT_EQ(Shape(inside), "varL");
  // The shape alone does not tell the two symbols apart: inside, the node refers to the accessor
  // that holds the return value, and outside to the property.
  EXPECT_EQ(inside->symbol, get);

  OpenProcedure(Procedure("Caller"));
  ParseNode* outside = Reference("Size");
  EXPECT_EQ(Shape(outside), "callL");
  EXPECT_EQ(outside->symbol, property);
}

TEST_F(ExprNamesTest, SubscriptsAreIntegersAndStringsGoThroughVariant) {
  DynamicArray("list", kTypeLong);
  EXPECT_EQ(Shape(Reference("list", Chain({NewStringConstant("3")}))), "elemL(toI(toV(const$)))");
  // The subscripts stand last first: the Long 2 is converted by a toI node, and the Integer 1 is
  // left as it is.
  EXPECT_EQ(Shape(Reference("list",
                            Chain({NewIntegerConstant(1, nullptr), NewLongConstant(2, nullptr)}))),
            "elemL(toI(constL),constI)");
}

TEST_F(ExprNamesTest, SubscriptsAndParenthesesOnAScalarAreRefused) {
  Variable("x", kTypeInteger);
  // An empty pair of parentheses and a pair with a subscript are told apart by their error
  // numbers.
  EXPECT_EQ(ErrorOf([&] { Reference("x", nullptr, true); }), -10);
  EXPECT_EQ(ErrorOf([&] { Reference("x", Chain({NewIntegerConstant(1, nullptr)})); }), -112);
}

TEST_F(ExprNamesTest, BadSubscriptsAreRefused) {
  DynamicArray("list", kTypeLong);
  Variable("p", kTypeObject);
  // Three things can't serve as a subscript: a value marked ByVal, a gap and an object variable.
  // Each has its own error number.
  ParseNode* byVal = NewIntegerConstant(1, nullptr);
  byVal->flags |= kNodeByValArgument;
  EXPECT_EQ(ErrorOf([&] { Reference("list", Chain({byVal})); }), -257);
  EXPECT_EQ(ErrorOf([&] { Reference("list", Chain({Missing()})); }), -258);
  EXPECT_EQ(ErrorOf([&] { Reference("list", Chain({Reference("p")})); }), -113);
}

TEST_F(ExprNamesTest, AFixedArrayFieldNeedsAllItsSubscripts) {
  BiSymbol* record = NewSymbol("Grid", kSymbolType);
  record->typeCode = kTypeUserType;
  KeptSymbols().push_back(record);
  BiSymbol* cells = NewSymbol("cells", kSymbolTypeMember);
  cells->typeCode = kTypeArray;
  cells->typeSymbol = PredefinedTypeSymbol(kTypeInteger);
  cells->flags |= kFlagArrayInPlace;
  cells->kindWords.typeMember.offset = 4;
  DimensionNode rows{0, 3, 0, nullptr, nullptr, nullptr, nullptr};
  DimensionNode columns{0, 2, 0, nullptr, nullptr, nullptr, nullptr};
  // The rows come first in the chain and the columns second, so the field has two dimensions.
  rows.next = &columns;
  cells->dimensions = &rows;
  record->kindWords.type.typeMembers = cells;
  Variable("g", kTypeUserType, record);

  // Each use builds g.cells(...) from new nodes, so the tree from the first check is not reused in
  // the second.
  auto element = [&](std::initializer_list<ParseNode*> subscripts) {
    ParseNode* object = BuildNameReference(Name("g"), nullptr, nullptr, false);
    TokenRecord* open = Punctuation(kTokenIndexParen);
    return BuildMemberAccess(object, MemberName("cells"), Chain(subscripts), open, true);
  };
  ParseNode* node = element({NewIntegerConstant(1, nullptr), NewIntegerConstant(2, nullptr)});
  EXPECT_EQ(Shape(node), "atI(fixaddrA(addrA,constI,constI))");
  // The field's offset of 4 sits on the address node of g, below the node that works out the
  // element's address.
  EXPECT_EQ(node->children[0]->children[0]->memberOffset, 4);
  // One subscript for two dimensions is refused; the missing one is not filled in.
  EXPECT_EQ(ErrorOf([&] { element({NewIntegerConstant(1, nullptr)}); }), -213);
  // The dimension nodes are locals of this test, while the symbol may outlive it, so the pointer
  // to them is cleared before they go.
  cells->dimensions = nullptr;
}

TEST_F(ExprNamesTest, AccessToAMemberOfANonObjectOrAnUnknownMemberIsRefused) {
  Variable("n", kTypeInteger);
  EXPECT_EQ(ErrorOf([&] { MemberOf("n", "x"); }), -104);
  Variable("o", kTypeObject, Class("Empty"));
  // The option is set before the lookup, so that a member the class doesn't declare is an error.
  ParseOptionDirective(module_, "Option Type Checking Static");
  EXPECT_EQ(ErrorOf([&] { MemberOf("o", "missing"); }), -105);
}

TEST_F(ExprNamesTest, ReferencesOfValuesForByReferenceUse) {
  Variable("n", kTypeInteger);
  DynamicArray("list", kTypeLong);
  EXPECT_EQ(Shape(MakeReferenceNode(Reference("n"), nullptr)), "addrA");
  ParseNode* parenthesised = Reference("n");
  parenthesised->flags |= kNodeParenthesised;
  // The parentheses ask for the value, so what is referred to is a temporary and not n.
  EXPECT_EQ(Shape(MakeReferenceNode(parenthesised, nullptr)), "tempA(varI)");
  EXPECT_EQ(
      Shape(MakeReferenceNode(Reference("list", Chain({NewIntegerConstant(1, nullptr)})), nullptr)),
      "elemaddrA(constI)");
  // The node is made directly from the symbol, so it stands for the whole array and not for one
  // element.
  EXPECT_EQ(Shape(MakeReferenceNode(NewVariableNode(Name("list")->symbol, nullptr), nullptr)),
            "arraybyrefA");

  // The reference takes the value's place in its chain.
  ParseNode* second = Reference("n");
  ParseNode* chain =
      Chain({NewIntegerConstant(1, nullptr), second, NewIntegerConstant(3, nullptr)});
  // The chain is passed by address so that its links can be changed. It read 1, n, 3 and must now
  // read 1, reference, 3, with the links on both sides intact.
  ParseNode* reference = MakeReferenceNode(second, &chain);
  EXPECT_EQ(chain->next, reference);
  EXPECT_EQ(Shape(reference->next), "constI");
}

}  // namespace
