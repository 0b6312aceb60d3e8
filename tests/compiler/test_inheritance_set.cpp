// An object of a derived class where its base class is wanted: Set and Is
// reach its base part, at every level; Object and Variant targets take the
// object as it is.
#include "symbols/biclass.h"
#include "test_stmt_fixture.h"

namespace {

class InheritanceSetTest : public StatementTest {
protected:
  void SetUp() override {
    StatementTest::SetUp();
    Begin("Body");
    pal_ = Class("Pal");
    kid_ = Derived("Kid", pal_);
    grandkid_ = Derived("Grandkid", kid_);
  }

  // A class whose instance holds the base part's reference.
  BiSymbol* Derived(const char* name, BiSymbol* base) {
    BiSymbol* classSymbol = Class(name);
    classSymbol->kindWords.type.instanceSize = 16;
    BaseClassEntry* entry = nullptr;
    AddBaseClass(classSymbol, base, true, &entry);
    ReserveBaseClassSlot(classSymbol, entry);
    return classSymbol;
  }

  // The base parts a node reaches: the offsets of the nested base-part
  // accesses, outermost first, with the classes they are typed as.
  static std::string BaseParts(const ParseNode* node) {
    std::string text;
    while (node && node->kind == kOpFamilyLoadIndirect && (node->flags & kNodeBasePart)) {
      const ParseNode* address = node->children[0];
      text += std::string(node->symbol->name) + "@" + std::to_string(address->value.longValue) + " ";
      node = address->children[0];
    }
    return text;
  }

  BiSymbol* pal_ = nullptr;
  BiSymbol* kid_ = nullptr;
  BiSymbol* grandkid_ = nullptr;
};

TEST_F(InheritanceSetTest, SetOfADerivedObjectStoresItsBasePart) {
  BiSymbol* p = Variable("p", kTypeObject, pal_);
  BiSymbol* k = Variable("k", kTypeObject, kid_);
  BiSymbol* g = Variable("g", kTypeObject, grandkid_);
  BiSymbol* o = Variable("o", kTypeObject);
  BiSymbol* v = Variable("v", kTypeVariant);
  const int32_t slot = kid_->bases->offset;
  const struct {
    BiSymbol* target;
    BiSymbol* source;
    const char* parts;
  } cases[] = {
      {p, k, "Pal@16 "},
      {p, g, "Pal@16 Kid@16 "},
      {k, g, "Kid@16 "},
      {k, k, ""},
      {o, k, ""},
  };
  ASSERT_EQ(slot, 16);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target->name) + " = " + c.source->name);
    ParseNode* set = BuildSetStatement(Read(c.target), Read(c.source));
    ASSERT_EQ(set->kind, kNodeAssignment);
    EXPECT_EQ(BaseParts(set->children[0]), c.parts);
  }
  EXPECT_EQ(Shape(BuildSetStatement(Read(v), Read(k))), "letV(wrapV(varO))");
}

TEST_F(InheritanceSetTest, AFunctionResultOfTheBaseClassTakesTheBasePart) {
  BiSymbol* function = Procedure("Chosen", kTypeObject);
  function->typeSymbol = pal_;
  BiSymbol* g = Variable("g", kTypeObject, grandkid_);
  ParseNode* set = BuildSetStatement(Read(function), Read(g));
  ASSERT_EQ(set->kind, kNodeAssignment);
  EXPECT_EQ(BaseParts(set->children[0]), "Pal@16 Kid@16 ");
}

// Set through a property passes the value to its Set accessor, or to its
// Let accessor when it has no Set: as the part its value parameter takes.
TEST_F(InheritanceSetTest, AnAccessorTakesTheBasePartItsValueParameterWants) {
  BiSymbol* g = Variable("g", kTypeObject, grandkid_);
  for (const bool letOnly : {false, true}) {
    SCOPED_TRACE(letOnly ? "Let" : "Set");
    BiSymbol* holder = Class(letOnly ? "LetHolder" : "SetHolder");
    BiSymbol* property =
        Member(holder->kindWords.type.properties, "Partner", kSymbolProperty, holder);
    property->typeCode = kTypeObject;
    property->typeSymbol = pal_;
    BiSymbol* accessor = NewSymbol("Partner", kSymbolProcedure);
    accessor->parent = property;
    accessor->typeCode = kTypeNone;
    BiSymbol* me = DeclareParameter("Me", kTypeObject, nullptr, 0, 1, 0, 1, nullptr, accessor);
    me->flags |= kFlagMe;
    me->typeSymbol = holder;
    DeclareParameter("who", kTypeObject, nullptr, 0, 0, 0, 1, nullptr, accessor)->typeSymbol = kid_;
    (letOnly ? property->kindWords.property.letAccessor
             : property->kindWords.property.setAccessor) = accessor;
    ParseNode* call = NewNode(kOpCallProcedure, nullptr, 0);
    call->symbol = property;
    call->type = kTypeObject;
    ParseNode* set = BuildSetStatement(call, Read(g));
    ASSERT_GE(set->childCount, 1u);
    EXPECT_EQ(BaseParts(set->children[0]), "Kid@16 ");
    // The call names the accessor it reaches.
    EXPECT_TRUE(set->flags & (letOnly ? kNodeLetAccessor : kNodeSetAccessor));
    // The class goes with the module; the parameters made here go now.
    DestroySymbolChain(accessor->kindWords.procedure.parameters);
    accessor->kindWords.procedure.parameters = nullptr;
  }
}

TEST_F(InheritanceSetTest, IsComparesADerivedObjectThroughItsBasePart) {
  BiSymbol* p = Variable("p", kTypeObject, pal_);
  BiSymbol* g = Variable("g", kTypeObject, grandkid_);
  BiSymbol* o = Variable("o", kTypeObject);
  ParseNode* left = BuildIs(Read(p), Read(g));
  EXPECT_EQ(BaseParts(left->children[0]), "");
  EXPECT_EQ(BaseParts(left->children[1]), "Pal@16 Kid@16 ");
  ParseNode* right = BuildIs(Read(g), Read(p));
  EXPECT_EQ(BaseParts(right->children[0]), "Pal@16 Kid@16 ");
  EXPECT_EQ(Shape(BuildIs(Read(o), Read(g))), "IsI(varO,varO)");
}

}  // namespace
