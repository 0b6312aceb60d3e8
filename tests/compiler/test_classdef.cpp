// Class and Type definitions: Type layouts re-derived from the type table
// for the 64-bit model, repeated definitions, forward declarations, classes
// with base classes, properties and events.
#include "decl_fixture.h"
#include "symbols/biclassmember.h"
#include "symbols/zinterp_preload.h"

namespace {

class ClassDefTest : public DeclTest {
protected:
  static TokenRecord* ClassKeyword() { return Keyword(kTokenClass); }
  static TokenRecord* Private() { return Keyword(kTokenPrivate); }

  // Opens the class and leaves it open: after the header, the current scope is the new class, and
  // that is what is returned. A test that goes on at module level has to call EndClassDefinition
  // or EnterModuleLevel first. With no bases and no access token, the header is that of a plain
  // Class.
  BiSymbol* DefineClass(const char* name, TokenRecord* bases = nullptr, TokenRecord* access = nullptr) {
    DefineClassHeader(access, ClassKeyword(), NewName(name), bases);
    return SymbolScopeState().currentScope;
  }

  // Counts from 0 along the sibling links, in the order the members were declared. The list end is
  // not checked, so index must be below the number of members.
  static int64_t MemberOffset(const BiSymbol* type, int index) {
    const BiSymbol* member = type->kindWords.type.typeMembers;
    while (index-- > 0) member = member->sibling;
    return member->kindWords.typeMember.offset;
  }
};

// A Type of an Integer followed by one member of each field type: the member
// sits at the Integer's end rounded up to its own alignment, and the record
// is rounded up to the larger alignment, as a C compiler lays out the struct.
TEST_F(ClassDefTest, EveryMemberTypeIsLaidOutLikeACStruct) {
  // The member is held as a function so that its type token is made in the loop, just before
  // TypeMember uses it. The layout beside it is the size and alignment that the loop derives its
  // expectations from.
  struct Case {
    const char* what;
    TokenRecord* (*member)();
    TypeLayout layout;
  };
  const Case cases[] = {
      {"Variant", [] { return AsBuiltin(kTypeVariant); }, BuiltinTypeLayout(kTypeVariant)},
      {"Integer", [] { return AsBuiltin(kTypeInteger); }, BuiltinTypeLayout(kTypeInteger)},
      {"Long", [] { return AsBuiltin(kTypeLong); }, BuiltinTypeLayout(kTypeLong)},
      {"Single", [] { return AsBuiltin(kTypeSingle); }, BuiltinTypeLayout(kTypeSingle)},
      {"Double", [] { return AsBuiltin(kTypeDouble); }, BuiltinTypeLayout(kTypeDouble)},
      {"Currency", [] { return AsBuiltin(kTypeCurrency); }, BuiltinTypeLayout(kTypeCurrency)},
      {"String", [] { return AsBuiltin(kTypeString); }, BuiltinTypeLayout(kTypeString)},
      {"String * 3", [] { return AsBuiltin(kTypeString, 3); }, {3, 1}},
      {"Object", [] { return AsBuiltin(kTypeObject); }, kPointerLayout},
  };
  int index = 0;
  for (const Case& c : cases) {
    // The counter gives T0, T1 and so on, so that each round defines a Type of its own instead of
    // meeting the one from the round before.
    const std::string name = "T" + std::to_string(index++);
    DeclarationRecord* list = TypeMember(nullptr, "i", AsBuiltin(kTypeInteger));
    list = TypeMember(list, "m", c.member());
    DefineUserType(nullptr, NewName(name.c_str()), list);
    BiSymbol* type = LookupClassEx(name.c_str(), nullptr, false, false, nullptr);
    ASSERT_NE(type, nullptr) << c.what;
    // The leading Integer has alignment 2, so the record's alignment never falls below 2. For
    // String * 3, with size 3 and alignment 1, the larger of the two is 2.
    const int32_t alignment = std::max<int32_t>(2, c.layout.alignment);
    // The Integer ends at 2. String * 3 needs no padding and stays at 2, while a Double moves up
    // to 8.
    const int64_t offset = AlignUp(2, c.layout.alignment);
    EXPECT_EQ(type->typeCode, kTypeUserType) << c.what;
    EXPECT_EQ(MemberOffset(type, 1), offset) << c.what;
    EXPECT_EQ(type->kindWords.type.alignment, alignment) << c.what;
    // The end of the last member is padded to the record's alignment, so that records in an array
    // stay aligned. String * 3 ends at 2 + 3 = 5 and the record takes 6 bytes.
    EXPECT_EQ(type->size, AlignUp(offset + c.layout.size, alignment)) << c.what;
  }
}

// Works the offsets out by hand, where the test above computes them, and adds what that one leaves
// out: a Type inside a Type, an array held in the record, and the flag for records that need
// clearing.
TEST_F(ClassDefTest, MixedMembersNestedTypesAndArrays) {
  // i As Integer, d As Double, s As String * 3.
  BiSymbol* mixed = UserType("Mixed", {{"i", kTypeInteger}, {"d", kTypeDouble}});
  EXPECT_EQ(MemberOffset(mixed, 1), 8);
  DeclarationRecord* list = TypeMember(nullptr, "i", AsBuiltin(kTypeInteger));
  list = TypeMember(list, "d", AsBuiltin(kTypeDouble));
  list = TypeMember(list, "s", AsBuiltin(kTypeString, 3));
  DefineUserType(nullptr, NewName("Record"), list);
  BiSymbol* record = LookupClassEx("Record", nullptr, false, false, nullptr);
  // The Double fills 8 to 16 and the fixed string follows at once, as its alignment is 1. It ends
  // at 19, which the Double's alignment of 8 rounds up to 24.
  EXPECT_EQ(MemberOffset(record, 2), 16);
  EXPECT_EQ(record->size, 24);
  // A fixed-length string lies in the record itself, so this record holds nothing to release.
  // Outer below gets the flag, as it has a Variant member.
  EXPECT_FALSE(record->flags & kFlagTypeNeedsClearing);

  // A nested Type aligns as its own record; an array of Longs as a Long.
  list = TypeMember(nullptr, "c", AsBuiltin(kTypeInteger));
  list = TypeMember(list, "inner", AsType(record));
  list = TypeMember(list, "a", AsBuiltin(kTypeLong), Bounds(1, 3));
  list = TypeMember(list, "v", AsBuiltin(kTypeVariant));
  DefineUserType(nullptr, NewName("Outer"), list);
  BiSymbol* outer = LookupClassEx("Outer", nullptr, false, false, nullptr);
  // The Integer ends at 2 and inner has the alignment 8 of its Double, so it starts at 8. Its 24
  // bytes end at 32, where the array of Longs can start without padding. Three Longs take 12 bytes
  // and end at 44, and the Variant moves up to 48.
  EXPECT_EQ(MemberOffset(outer, 1), 8);
  EXPECT_EQ(MemberOffset(outer, 2), 32);
  EXPECT_EQ(MemberOffset(outer, 3), 48);
  EXPECT_EQ(outer->size, 64);
  // Two sibling steps from the first member reach the third, the array. Its size is that of the
  // elements, 3 * 4 = 12, because they are stored in the record and not behind a reference.
  const BiSymbol* array = outer->kindWords.type.typeMembers->sibling->sibling;
  EXPECT_EQ(array->typeCode, kTypeArray);
  EXPECT_EQ(array->size, 12);
  EXPECT_TRUE(array->flags & kFlagArrayInPlace);
  EXPECT_EQ(array->parent, outer);
  EXPECT_TRUE(outer->flags & kFlagTypeNeedsClearing);
}

TEST_F(ClassDefTest, MemberOfAnEmptyClassTakesAReferenceAlignment) {
  BiSymbol* empty = Class("Empty");
  empty->kindWords.type.alignment = 0;  // a class whose alignment was never set
  DeclarationRecord* list = TypeMember(nullptr, "i", AsBuiltin(kTypeInteger));
  list = TypeMember(list, "o", AsType(empty));
  DefineUserType(nullptr, NewName("Holder"), list);
  BiSymbol* holder = LookupClassEx("Holder", nullptr, false, false, nullptr);
  // With alignment 0 there is nothing to round up to, so the reference's own alignment has to be
  // used. The Integer's end at 2 then goes up to 8, and the record takes two pointer sizes, 16
  // bytes.
  EXPECT_EQ(MemberOffset(holder, 1), kPointerLayout.alignment);
  EXPECT_EQ(holder->size, 2 * kPointerLayout.size);
}

// Each step makes one definition that must be refused, and ErrorOf gives the number it was refused
// with. The cases share one module, so the steps that name a Type use different names.
TEST_F(ClassDefTest, TypeMessages) {
  struct Case {
    const char* what;
    std::function<void()> step;
    int32_t error;
  } cases[] = {
      {"member without As", [] { NewTypeMember(NewName("m"), nullptr, nullptr, nullptr); }, -204},
      {"member with a suffix", [] { NewTypeMember(NewName("m", kTypeLong), nullptr, AsBuiltin(kTypeLong), nullptr); }, -146},
      {"member of an address type", [] { NewTypeMember(NewName("m"), nullptr, AsBuiltin(kTypeAddress), nullptr); }, -210},
      {"member with ()", [] { TypeMember(nullptr, "m", AsBuiltin(kTypeLong), OpenBounds()); }, -203},
      {"member twice", [] {
         // Member names are compared without regard to case, so FIELD repeats Field.
         TypeMember(TypeMember(nullptr, "Field", AsBuiltin(kTypeLong)), "FIELD", AsBuiltin(kTypeLong));
       }, -147},
      {"Type name with a suffix", [] {
         DefineUserType(nullptr, NewName("T", kTypeString), TypeMember(nullptr, "m", AsBuiltin(kTypeLong)));
       }, -144},
      {"member of a declared Type", [] {
         // A Type that is only declared has no layout yet, so no offset could be given to a member
         // that follows it or to the end of the record.
         DeclareTypeForward(nullptr, NewName("Later"));
         BiSymbol* later = LookupClassEx("Later", nullptr, false, false, nullptr);
         DefineUserType(nullptr, NewName("Early"), TypeMember(nullptr, "m", AsType(later)));
       }, -145},
      {"record beyond 31 bits", [] {
         DeclarationRecord* list = nullptr;
         // One member takes 32767 * 32767 = 1073676289 bytes. Two give 2147352578, still below the
         // limit of 2147483647, so it is the third that takes the record past 31 bits.
         for (const char* name : {"a", "b", "c"})
           list = TypeMember(list, name, AsBuiltin(kTypeString, 32767), Bounds(0, 32766));
         DefineUserType(nullptr, NewName("Huge"), list);
       }, -145},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.step), c.error) << c.what;
}

TEST_F(ClassDefTest, SameTypeInTwoModules) {
  BiSymbol* first = UserType("Point", {{"x", kTypeLong}, {"y", kTypeLong}});
  EnterOtherModule("Second");
  // An equal definition in another module gives back the first symbol, so both modules share one
  // Type.
  EXPECT_EQ(UserType("Point", {{"x", kTypeLong}, {"y", kTypeLong}}), first);
  // The member list must still end after y: the second definition is compared with the first and
  // must not append its members to it.
  EXPECT_EQ(first->kindWords.type.typeMembers->sibling->sibling, nullptr);
  // Both refusals keep the member count and the first member, so the comparison has to reach the
  // second member: first its name differs, then its type.
  EXPECT_EQ(ErrorOf([] { UserType("Point", {{"x", kTypeLong}, {"z", kTypeLong}}); }), -130);
  EXPECT_EQ(ErrorOf([] { UserType("Point", {{"x", kTypeLong}, {"y", kTypeDouble}}); }), -130);
}

TEST_F(ClassDefTest, DeclaredTypeIsDefinedLater) {
  DeclareTypeForward(nullptr, NewName("Later"));
  BiSymbol* later = LookupClassEx("Later", nullptr, false, false, nullptr);
  EXPECT_EQ(later->typeCode, kTypeUserType);
  // While this flag is set, the Type is known by name but has no members. The definition clears
  // it.
  EXPECT_TRUE(later->flags & kFlagPublicDeclared);
  // The definition fills in the declared symbol instead of making a new one, so that pointers
  // taken from the declaration stay good.
  EXPECT_EQ(UserType("Later", {{"n", kTypeInteger}}), later);
  EXPECT_FALSE(later->flags & kFlagPublicDeclared);
  EXPECT_EQ(later->size, 2);
}

TEST_F(ClassDefTest, PlaceholderBecomesTheClassOrType) {
  // Looking the name up with true makes a class symbol where none exists yet. The test then sets
  // the flag and the module by hand, to stand for a name that was used before its definition.
  BiSymbol* shape = LookupClass("Shape", nullptr, true, nullptr);
  shape->flags |= kFlagDeclaredOnly;
  shape->module = module_;  // met in this module before its definition
  // The name has been met as one that others may use, so a Private definition cannot take it over.
  EXPECT_EQ(ErrorOf([this] { DefineClass("Shape", nullptr, Private()); }), -130);
  // Goes back to module level after the refused header, so that the next definition does not start
  // inside a class.
  EnterModuleLevel();
  EXPECT_EQ(DefineClass("Shape"), shape);
  EXPECT_FALSE(shape->flags & kFlagDeclaredOnly);
  EndClassDefinition(Keyword(kTokenEnd));

  BiSymbol* point = LookupClass("Pt", nullptr, true, nullptr);
  point->flags |= kFlagDeclaredOnly;
  // The placeholder was made as a class, yet a Type can claim it too: the symbol stays the same
  // and its type code changes to that of a Type.
  EXPECT_EQ(UserType("Pt", {{"x", kTypeLong}}), point);
  EXPECT_EQ(point->typeCode, kTypeUserType);
  EXPECT_FALSE(point->flags & kFlagDeclaredOnly);
}

TEST_F(ClassDefTest, ClassWithBasesPropertiesAndEvents) {
  BiSymbol* base = DefineClass("Base");
  EndClassDefinition(Keyword(kTokenEnd));
  BiSymbol* other = DefineClass("Other");
  EndClassDefinition(Keyword(kTokenEnd));
  // The bases are found by name, so both have to be defined and closed before this header.
  BiSymbol* derived = DefineClass("Derived", TokenList({NewName("Base"), NewName("Other")}));
  ASSERT_NE(derived->bases, nullptr);
  EXPECT_EQ(derived->bases->baseClass, base);
  // The bases lie one after the other in the instance, in the order they are written. An empty
  // class takes the size of one object reference, so Base is at 0, Other follows at one reference,
  // and Derived, which adds nothing of its own, takes two.
  EXPECT_EQ(derived->bases->offset, 0);
  EXPECT_EQ(derived->bases->next->baseClass, other);
  EXPECT_EQ(derived->bases->next->offset, TypeSize(kTypeObject));
  EXPECT_EQ(derived->kindWords.type.instanceSize, 2 * TypeSize(kTypeObject));

  // Property Get Area() As Double and Property Let Area(v As Double).
  TokenRecord* get = DeclareProcedureHead(nullptr, kHeadPropertyGet, NewName("Area"), true, false, false, false);
  BiSymbol* getter = DefineProcedureHead(nullptr, get, nullptr, AsBuiltin(kTypeDouble), nullptr);
  // No End Property is run here, so the scope and level are put back to the class by hand. Without
  // that, the Let would not be declared as a member of Derived.
  SymbolScopeState().currentScope = derived;
  SymbolScopeState().declarationLevel = kScopeModule;
  TokenRecord* let = DeclareProcedureHead(nullptr, kHeadPropertyLet, NewName("Area"), false, false, false, false);
  DeclarationRecord* value = Pending(NewParameter(nullptr, NewName("v"), false, AsBuiltin(kTypeDouble), nullptr));
  BiSymbol* setter = DefineProcedureHead(nullptr, let, value, nullptr, nullptr);
  SymbolScopeState().currentScope = derived;
  SymbolScopeState().declarationLevel = kScopeModule;

  // Get and Let of one name must meet in a single property symbol: the list has one entry, with
  // both accessors set.
  BiSymbol* area = derived->kindWords.type.properties;
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->kind, kSymbolProperty);
  EXPECT_EQ(area->sibling, nullptr);
  EXPECT_EQ(area->kindWords.property.getAccessor, getter);
  EXPECT_EQ(area->kindWords.property.letAccessor, setter);
  EXPECT_EQ(area->typeCode, kTypeDouble);

  DeclareRegistryEvent("Changed", kTypeNone, derived);
  DeclareRegistryEvent("Moved", kTypeNone, derived);
  EndClassDefinition(Keyword(kTokenEnd));
  // Events are kept in the order they were declared, so Changed comes before Moved.
  EXPECT_STREQ(derived->kindWords.type.events->name, "Changed");
  EXPECT_STREQ(derived->kindWords.type.events->sibling->name, "Moved");
  EXPECT_TRUE(derived->flags & kFlagDefined);
  EXPECT_FALSE(derived->flags & kFlagPublicDeclared);
  EXPECT_EQ(SymbolScopeState().currentScope, module_);
  // A property belongs to its class. Once the class is closed, a plain lookup of the name from
  // module level must not find it.
  EXPECT_EQ(LookupName("Area", nullptr, 0, false, nullptr), nullptr);
}

TEST_F(ClassDefTest, ClassMessages) {
  // This name is known but has no definition, so it has no layout that a derived class could start
  // with. A class named as its own base is refused with the same number.
  BiSymbol* placeholder = LookupClass("Pending", nullptr, true, nullptr);
  placeholder->flags |= kFlagDeclaredOnly;
  struct Case {
    const char* what;
    std::function<void()> step;
    int32_t error;
  } cases[] = {
      {"its own base", [this] { DefineClass("Loop", TokenList({NewName("Loop")})); }, -227},
      {"base only declared", [this] { DefineClass("Child", TokenList({NewName("Pending")})); }, -227},
      {"End Class without Class", [] { EndClassDefinition(Keyword(kTokenEnd)); }, -266},
      {"class name with a suffix", [] {
         // Calls the header directly, because DefineClass gives no way to put a type suffix on the
         // name.
         DefineClassHeader(nullptr, ClassKeyword(), NewName("Named", kTypeString), nullptr);
       }, -144},
      {"class inside a class", [this] {
         // The first call leaves Outer open, so the second header is met inside a class.
         DefineClass("Outer");
         DefineClass("Inner");
       }, -152},
  };
  for (const Case& c : cases) {
    // Starts each case at module level, whatever the one before left open. The End Class case
    // depends on this, as it must find no open class.
    EnterModuleLevel();
    EXPECT_EQ(ErrorOf(c.step), c.error) << c.what;
  }
}

// Base is defined and closed, so it would be accepted once. It is the repetition that is refused,
// with a number of its own.
TEST_F(ClassDefTest, RepeatedBaseIsRefused) {
  DefineClass("Base");
  EndClassDefinition(Keyword(kTokenEnd));
  EXPECT_EQ(ErrorOf([this] { DefineClass("Twice", TokenList({NewName("Base"), NewName("Base")})); }), -228);
}

// The option refuses the forward declaration as well as the definition, so a class name cannot
// slip in by either way.
TEST_F(ClassDefTest, ClassesAreRefusedUnderStrictCompatibility) {
  ParseOptionDirective(module_, "Option Compatibility Strict");
  EXPECT_EQ(ErrorOf([this] { DefineClass("Shape"); }), -221);
  EXPECT_EQ(ErrorOf([] { DeclareClassForward(nullptr, NewName("Shape")); }), -221);
}

TEST_F(ClassDefTest, ForwardClassDeclaration) {
  DeclareClassForward(nullptr, NewName("Later"));
  BiSymbol* later = LookupClassEx("Later", nullptr, false, false, nullptr);
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(later->flags & kFlagPublicDeclared);
  EXPECT_EQ(DefineClass("Later"), later);
  UserType("Record", {{"n", kTypeInteger}});
  // Leaves the class opened above, so that the refusal comes from Record being a Type already.
  EnterModuleLevel();
  EXPECT_EQ(ErrorOf([] { DeclareClassForward(nullptr, NewName("Record")); }), -130);
}

// The second definition matches the first member for member, and is still refused while the pass
// object lives. Compare SameTypeInTwoModules, where an equal definition from a second module is
// accepted.
TEST_F(ClassDefTest, PreloadPassMeetsANameOnce) {
  PreloadPass pass;
  UserType("Point", {{"x", kTypeLong}});
  EXPECT_EQ(ErrorOf([] { UserType("Point", {{"x", kTypeLong}}); }), -130);
}

}  // namespace
