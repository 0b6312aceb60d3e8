/*
 * Checks the builders for Set, New, Load, Unload, LSet, RSet, ReDim and Erase against small
 * classes, records and arrays made for each test. The tests mostly pass variable reads to a
 * builder and compare the shape, symbol or call routine of the node it returns; Erase instead
 * appends its statements to the open body. SetUp links Circle to Shape, which is what makes one
 * assignable to the other. Where a test alters a class, an option or the parse context, the order
 * of its checks matters.
 */
#include "test_stmt_fixture.h"

#include <string>

#include "compiler/bicompiler.h"
#include "compiler/bimemory.h"
#include "symbols/builtin_slots.h"
#include "symbols/zwbi_options.h"

// Set, New, Load, Unload, LSet, RSet, ReDim and Erase.

namespace {

class ObjectsTest : public StatementTest {
protected:
  void SetUp() override {
    StatementTest::SetUp();
    Begin("P");
    shape_ = Class("Shape");
    // BuildNewObject passes this size on to the New routine, so the value 24 comes back in the
    // test of New.
    shape_->kindWords.type.instanceSize = 24;
    circle_ = Class("Circle");
    // Through this link a Circle may be stored in a Shape variable, but not the other way round.
    circle_->typeSymbol = shape_;
  }

  // The symbol is not checked, which lets a test hand in a plain variable where a class belongs.
  static TokenRecord* ClassToken(BiSymbol* classSymbol) {
    TokenRecord* token = Keyword(kTokenClassInit);
    token->symbol = classSymbol;
    return token;
  }

  // A dimension of a ReDim statement whose bounds are expressions.
  static DimensionNode* BoundsOf(ParseNode* lower, ParseNode* upper) {
    auto* dimension = static_cast<DimensionNode*>(CompilerAllocZeroed(sizeof(DimensionNode)));
    dimension->lowerExpression = lower;
    dimension->upperExpression = upper;
    // A dimension on its own is also the last of its chain, so it points at itself.
    dimension->last = dimension;
    return dimension;
  }

  // The upper bound follows from the two values as lower + count - 1; -2 with 5 elements ends at
  // 2.
  static DimensionNode* Declared(int32_t lower, int32_t count) {
    auto* dimension = static_cast<DimensionNode*>(CompilerAllocZeroed(sizeof(DimensionNode)));
    dimension->lowerBound = lower;
    dimension->elementCount = count;
    dimension->last = dimension;
    return dimension;
  }

  static BiSymbol* Array(const char* name, uint32_t flags, DimensionNode* dimensions) {
    BiSymbol* array = Variable(name, kTypeArray, PredefinedTypeSymbol(kTypeInteger));
    array->flags |= flags;
    array->dimensions = dimensions;
    return array;
  }

  BiSymbol* shape_ = nullptr;
  BiSymbol* circle_ = nullptr;
};

TEST_F(ObjectsTest, SetStoresIntoAnObjectVariable) {
  BiSymbol* s = Variable("s", kTypeObject, shape_);
  BiSymbol* c = Variable("c", kTypeObject, circle_);
  EXPECT_EQ(Shape(BuildSetStatement(Read(s), Read(c))), "letO(varO)");
  // A null value stands for Nothing and is stored as an Object constant.
  EXPECT_EQ(Shape(BuildSetStatement(Read(s), nullptr)), "letO(constO)");
  // A Shape need not be a Circle, so this direction is a type mismatch.
  EXPECT_EQ(ErrorOf([&] { BuildSetStatement(Read(c), Read(s)); }), 13);
  BiSymbol* number = Variable("n", kTypeInteger);
  // A target that is no object gives -211, while an Integer variable as the value gives 13; a
  // constant as the value gives -211 again.
  EXPECT_EQ(ErrorOf([&] { BuildSetStatement(Read(number), Read(s)); }), -211);
  EXPECT_EQ(ErrorOf([&] { BuildSetStatement(Read(s), Read(number)); }), 13);
  EXPECT_EQ(ErrorOf([&] { BuildSetStatement(Read(s), Int(3)); }), -211);
}

TEST_F(ObjectsTest, SetThroughVariantsWrapsAndUnwraps) {
  BiSymbol* s = Variable("s", kTypeObject, shape_);
  BiSymbol* v = Variable("v", kTypeVariant);
  ParseNode* unwrap = BuildSetStatement(Read(s), Read(v));
  EXPECT_EQ(Shape(unwrap), "letO(unwrapO(varV))");
  // The flag sits on the read of the Variant below the unwrap node, not on the unwrap node itself.
  EXPECT_TRUE(unwrap->children[0]->children[0]->flags & kNodeVariantAsObject);
  EXPECT_EQ(Shape(BuildSetStatement(Read(v), Read(s))), "letV(wrapV(varO))");
}

TEST_F(ObjectsTest, SetOfAFormFromAFormBase) {
  BiSymbol* form = Class("Form");
  BiSymbol* formBase = Class("FormBase");
  BiSymbol* f = Variable("f", kTypeObject, form);
  BiSymbol* x = Variable("x", kTypeObject, formBase);
  // The test links neither class to the other, so the pair is accepted apart from the base class
  // rule that SetUp prepares for Circle.
  EXPECT_EQ(ErrorOf([&] { BuildSetStatement(Read(f), Read(x)); }), 0);
}

TEST_F(ObjectsTest, SetIntoAFieldOrAnElementBecomesTheirStore) {
  BiSymbol* s = Variable("s", kTypeObject, shape_);
  ParseNode* field = NewNode(kOpFamilyLoadIndirect, nullptr, 1, {Int(0)});
  field->type = kTypeObject;
  field->symbol = s;
  // The load becomes a store that keeps its operand first and adds the value behind it. The
  // element store further down takes the value first and its three operands after it.
  EXPECT_EQ(Shape(BuildSetStatement(field, Read(s))), "store@O(constI,varO)");
  BiSymbol* shapes = Variable("a", kTypeArray, shape_);
  shapes->typeSymbol = shape_;
  ParseNode* element = NewNode(kOpLoadElement, nullptr, 3, {Int(1), Int(2), Int(3)});
  element->type = kTypeObject;
  element->symbol = shapes;
  EXPECT_EQ(Shape(BuildSetStatement(element, Read(s))),
            "storeelemO(varO,constI,constI,constI)");
}

TEST_F(ObjectsTest, NewOfAClassWithoutConstructorAllocatesItsInstance) {
  ParseNode* made = BuildNewObject(ClassToken(shape_), nullptr);
  EXPECT_EQ(made->kind, kOpCallBuiltIn);
  EXPECT_EQ(GetCallRoutine(made).slot, static_cast<int32_t>(BuiltInSlot::New));
  EXPECT_EQ(made->symbol, shape_);
  // The call takes an Object constant and the size of the instance. With no constructor to receive
  // them, arguments are refused with -111.
  EXPECT_EQ(Shape(made), "builtinO(constO,constN)");
  EXPECT_EQ(made->children[1]->value.longValue, 24);
  EXPECT_EQ(ErrorOf([&] { BuildNewObject(ClassToken(shape_), Chain({Int(1)})); }), -111);
}

TEST_F(ObjectsTest, NewRefusesWhatItCannotMake) {
  BiSymbol* number = Variable("n", kTypeInteger);
  EXPECT_EQ(ErrorOf([&] { BuildNewObject(ClassToken(number), nullptr); }), -208);
  BiSymbol* later = Class("Later");
  later->flags |= kFlagDeclaredOnly;
  // -232 is the answer for a class that is only declared so far.
  EXPECT_EQ(ErrorOf([&] { BuildNewObject(ClassToken(later), nullptr); }), -232);
  ParseContext.preDeclaration = true;
  // While declarations are being collected nothing is built, and the argument that gives -111 for
  // this class elsewhere raises no error.
  EXPECT_EQ(BuildNewObject(ClassToken(shape_), Chain({Int(1)})), nullptr);
  ParseContext.preDeclaration = false;
}

TEST_F(ObjectsTest, NewOfAFormClass) {
  BiSymbol* form = Class("Dialog");
  form->classFlags |= kClassForm;
  ParseNode* made = BuildNewObject(ClassToken(form), nullptr);
  // A form class gets a node of its own kind instead of the call of the New routine used for
  // Shape.
  EXPECT_EQ(made->kind, kOpNew);
  EXPECT_EQ(made->symbol, form);
  EXPECT_EQ(made->type, kTypeObject);
  // From here on the module is strict, so the form is refused while the ordinary class can still
  // be made.
  ParseOptionDirective(module_, "Option Compatibility Strict");
  EXPECT_EQ(ErrorOf([&] { BuildNewObject(ClassToken(form), nullptr); }), -208);
  EXPECT_EQ(ErrorOf([&] { BuildNewObject(ClassToken(shape_), nullptr); }), 0);
}

TEST_F(ObjectsTest, LoadAndUnloadTakeAReference) {
  BiSymbol* s = Variable("s", kTypeObject, shape_);
  ParseNode* load = BuildLoadUnload(Keyword(kTokenLoad), Read(s));
  EXPECT_EQ(load->kind, kOpLoad);
  EXPECT_EQ(load->symbol, s);
  // The operand is the address of the variable, not its value, and the node names the variable as
  // well.
  EXPECT_EQ(Shape(load), "k12-(addrA)");
  EXPECT_EQ(BuildLoadUnload(Keyword(kTokenUnload), Read(s))->kind, kOpUnload);
}

TEST_F(ObjectsTest, LSetAndRSetOfText) {
  BiSymbol* text = Variable("t", kTypeString);
  BiSymbol* v = Variable("v", kTypeVariant);
  ParseNode* rset = BuildLSetRSet(Keyword(kTokenRSet), Read(text), Read(v));
  EXPECT_EQ(GetCallRoutine(rset).slot, static_cast<int32_t>(BuiltInSlot::RSetString));
  // The value comes first, converted to a string, and the address of the target second. The type
  // of the target picks the routine, which is why the Variant below goes to LSetVariant.
  EXPECT_EQ(Shape(rset), "builtin-(to$(varV),addrA)");
  ParseNode* lset = BuildLSetRSet(Keyword(kTokenLSet), Read(v), Read(text));
  EXPECT_EQ(GetCallRoutine(lset).slot, static_cast<int32_t>(BuiltInSlot::LSetVariant));
  BiSymbol* number = Variable("n", kTypeInteger);
  EXPECT_EQ(ErrorOf([&] { BuildLSetRSet(Keyword(kTokenRSet), Read(number), Read(text)); }), -106);
  EXPECT_EQ(ErrorOf([&] { BuildLSetRSet(Keyword(kTokenLSet), Read(number), Read(text)); }), -164);
  // An Integer target has its own error for RSet and LSet, and an Integer value a third one.
  EXPECT_EQ(ErrorOf([&] { BuildLSetRSet(Keyword(kTokenLSet), Read(text), Read(number)); }), -121);
}

TEST_F(ObjectsTest, LSetOfRecordsPassesBothSizes) {
  BiSymbol* record = Class("Record");
  record->typeCode = kTypeUserType;
  record->size = 12;
  BiSymbol* wide = Class("Wide");
  wide->typeCode = kTypeUserType;
  wide->size = 20;
  BiSymbol* a = Variable("a", kTypeUserType, record);
  BiSymbol* b = Variable("b", kTypeUserType, wide);
  ParseNode* lset = BuildLSetRSet(Keyword(kTokenLSet), Read(a), Read(b));
  EXPECT_EQ(GetCallRoutine(lset).slot, static_cast<int32_t>(BuiltInSlot::LSetRecord));
  EXPECT_EQ(lset->childCount, 4u);
  // The source comes first, so child 0 holds the 20 bytes of Wide and child 2 the 12 bytes of
  // Record. Records of different size are accepted.
  EXPECT_EQ(lset->children[0]->value.longValue, 20);
  EXPECT_EQ(lset->children[2]->value.longValue, 12);
  BiSymbol* text = Variable("t", kTypeString);
  EXPECT_EQ(ErrorOf([&] { BuildLSetRSet(Keyword(kTokenLSet), Read(a), Read(text)); }), -165);
  // The same pair was accepted above; marking the source type as needing clearing is enough to
  // refuse it.
  wide->flags |= kFlagTypeNeedsClearing;
  EXPECT_EQ(ErrorOf([&] { BuildLSetRSet(Keyword(kTokenLSet), Read(a), Read(b)); }), -166);
}

// Copying the bytes of an Object would copy a reference without its use:
// an Object member refuses the record, in a member Type or as array
// elements too.
TEST_F(ObjectsTest, LSetRefusesRecordsThatHoldObjects) {
  BiSymbol* plain = Class("Plain");
  plain->typeCode = kTypeUserType;
  plain->size = 8;
  BiSymbol* holder = Class("Holder");
  holder->typeCode = kTypeUserType;
  holder->size = 8;
  holder->kindWords.type.typeMembers = Variable("heldObject", kTypeObject);
  BiSymbol* outer = Class("Outer");
  outer->typeCode = kTypeUserType;
  outer->size = 8;
  outer->kindWords.type.typeMembers = Variable("heldRecord", kTypeUserType, holder);
  BiSymbol* listed = Class("Listed");
  listed->typeCode = kTypeUserType;
  listed->size = 8;
  listed->kindWords.type.typeMembers =
      Variable("heldObjects", kTypeArray, PredefinedTypeSymbol(kTypeObject));
  BiSymbol* p = Variable("plainRecord", kTypeUserType, plain);
  // Each type is tried as the value and as the target, since an Object on either side rules out a
  // copy of bytes.
  for (BiSymbol* type : {holder, outer, listed}) {
    SCOPED_TRACE(type->name);
    BiSymbol* record = Variable((std::string("r") + type->name).c_str(), kTypeUserType, type);
    EXPECT_EQ(ErrorOf([&] { BuildLSetRSet(Keyword(kTokenLSet), Read(p), Read(record)); }), -166);
    EXPECT_EQ(ErrorOf([&] { BuildLSetRSet(Keyword(kTokenLSet), Read(record), Read(p)); }), -166);
  }
  BiSymbol* q = Variable("otherPlainRecord", kTypeUserType, plain);
  // Two records of the plain type still pass, so the refusals above come from the Object members.
  EXPECT_EQ(ErrorOf([&] { BuildLSetRSet(Keyword(kTokenLSet), Read(p), Read(q)); }), 0);
  // The members are module variables here, which the module destroys.
  for (BiSymbol* type : {holder, outer, listed}) type->kindWords.type.typeMembers = nullptr;
}

TEST_F(ObjectsTest, ReDimTakesTheStatementsBoundsAndDropsThem) {
  BiSymbol* a = Array("a", kFlagDynamicArray, BoundsOf(Int(1), NewLongConstant(10, nullptr)));
  ParseNode* redim = BuildReDim(true, Read(a), false);
  EXPECT_EQ(Shape(redim), "k14-(constI,constI,arraybyrefA)");
  EXPECT_TRUE(redim->flags & kNodeReDimPreserve);
  EXPECT_EQ(redim->symbol, a);
  // The bounds belong to this one statement. Dropping them keeps a dynamic array free of fixed
  // dimensions for the next ReDim.
  EXPECT_EQ(a->dimensions, nullptr);
  BiSymbol* number = Variable("n", kTypeInteger);
  EXPECT_EQ(ErrorOf([&] { BuildReDim(false, Read(number), false); }), 13);
}

TEST_F(ObjectsTest, DeclaredBoundsAreConstantsThatMustFitAnInteger) {
  BiSymbol* a = Array("a", 0, Declared(-2, 5));
  ParseNode* redim = BuildReDim(false, Read(a), true);
  ASSERT_EQ(redim->childCount, 3u);
  // The upper bound comes before the lower one, and -2 + 5 - 1 gives 2. Unlike the bounds of a
  // ReDim statement, declared dimensions stay with the array.
  EXPECT_EQ(redim->children[0]->value.integer, 2);
  EXPECT_EQ(redim->children[1]->value.integer, -2);
  EXPECT_NE(a->dimensions, nullptr);
  BiSymbol* wide = Array("w", 0, Declared(40000, 3));
  // The lower bound 40000 is above 32767, the largest Integer, and gives error 6.
  EXPECT_EQ(ErrorOf([&] { BuildReDim(false, Read(wide), true); }), 6);
}

TEST_F(ObjectsTest, EraseAppendsOneStatementPerArray) {
  BiSymbol* a = Array("a", kFlagDynamicArray, nullptr);
  BiSymbol* b = Array("b", 0, Declared(0, 3));
  BuildErase(Keyword(kTokenErase), Chain({Read(a), Read(b)}));
  EXPECT_EQ(Body(), "k15-(arraybyrefA) k15-(arraybyrefA)");
  BiSymbol* number = Variable("n", kTypeInteger);
  EXPECT_EQ(ErrorOf([&] { BuildErase(Keyword(kTokenErase), Chain({Read(a), Read(number)})); }), 13);
  // The arrays are appended one by one, so the statement for a is already in the body when the
  // Integer variable fails.
  EXPECT_EQ(Body(), "k15-(arraybyrefA) k15-(arraybyrefA) k15-(arraybyrefA)");
}

}  // namespace
