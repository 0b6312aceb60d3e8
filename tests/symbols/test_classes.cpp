/*
 * Exercises class symbols: making them by name, giving them bases and members, searching them,
 * judging compatibility and importing them from a registry. The helpers at the top build a class
 * step by step, and a base reference or member variable gets its offset as it is added, so the
 * order of calls decides the layout the tests work out. Two further fixtures extend the plain one,
 * the first with a ready pair of related classes, the second with an in-memory registry whose
 * callbacks declare classes on demand. The registry, the declaration hooks, the resolution state
 * and the type checking option live outside the classes, so a test that installs a hook or a
 * registry of its own puts the former state back at its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classes_fixture.h"
#include "foundation/zualloc.h"
#include "foundation/zuclass.h"
#include "foundation/zurefobject.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/biclasslayout.h"
#include "symbols/biclassmember.h"
#include "symbols/biclassreport.h"
#include "symbols/biresolveclass.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_hooks.h"

namespace {

using ClassTest = ClassTablesTest;

// Returns a reference into the symbol, so a list head taken from it and passed to AddMember is the
// one the class itself uses. Meant for class symbols; variables and namespaces keep their data
// under other names in kindWords.
TypeWords& Words(BiSymbol* classSymbol) { return classSymbol->kindWords.type; }

// Links the base and then reserves room for the reference to it. Pass each pair of classes once:
// for a base already listed, AddBaseClass reports null in created, and the second step needs the
// new entry.
BiSymbol* AddBase(BiSymbol* classSymbol, BiSymbol* base) {
  BaseClassEntry* created = nullptr;
  AddBaseClass(classSymbol, base, true, &created);
  EXPECT_NE(created, nullptr);
  ReserveBaseClassSlot(classSymbol, created);
  return base;
}

// Adds a member variable and gives it an offset in the instance. PlaceClassMember comes last so
// that the type code, size and storage class are already set when the place is worked out.
BiSymbol* PlaceMember(BiSymbol* classSymbol, const char* name, int32_t typeCode) {
  BiSymbol* member =
      AddMember(Words(classSymbol).memberVariables, name, kSymbolVariable, classSymbol);
  member->typeCode = typeCode;
  member->size = TypeSize(typeCode);
  member->storageClass = kStorageMember;
  PlaceClassMember(classSymbol, member);
  return member;
}

// Every base-part reference and member lies at its own alignment inside the
// instance, and no two of them share a byte.
void ExpectDisjointLayout(BiSymbol* classSymbol) {
  // The bytes from offset up to but not including offset + size, with the name that failure
  // messages print.
  struct Slot {
    int64_t offset;
    int64_t size;
    std::string what;
  };
  const TypeWords& words = Words(classSymbol);
  std::vector<Slot> slots;
  // A base takes up one pointer in the instance, however large the base class itself is.
  for (const BaseClassEntry* base = classSymbol->bases; base; base = base->next) {
    EXPECT_EQ(base->offset % kPointerLayout.alignment, 0) << base->baseClass->name;
    slots.push_back({base->offset, kPointerLayout.size, base->baseClass->name});
  }
  for (const BiSymbol* member = words.memberVariables; member; member = member->sibling) {
    const TypeLayout layout = StorageLayout(member);
    EXPECT_EQ(member->kindWords.variable.offset % layout.alignment, 0) << member->name;
    // A good offset is not enough: if the class were aligned less strictly than the member, an
    // instance placed at the class's alignment could still hold the member at a misaligned
    // address.
    EXPECT_GE(words.alignment, layout.alignment) << member->name;
    slots.push_back({member->kindWords.variable.offset, layout.size, member->name});
  }
  for (size_t i = 0; i < slots.size(); ++i) {
    EXPECT_LE(slots[i].offset + slots[i].size, words.instanceSize) << slots[i].what;
    // Starting j past i compares each pair once. Two ranges are disjoint when one ends at or
    // before the start of the other, so 8-byte slots at 0 and 8 pass while slots at 0 and 4
    // overlap.
    for (size_t j = i + 1; j < slots.size(); ++j)
      EXPECT_TRUE(slots[i].offset + slots[i].size <= slots[j].offset ||
                  slots[j].offset + slots[j].size <= slots[i].offset)
          << slots[i].what << " overlaps " << slots[j].what;
  }
  // A size that is a multiple of the alignment keeps instances aligned when they lie one after
  // another. An empty class passes with size 0, but the alignment itself must not be zero.
  EXPECT_EQ(words.instanceSize % words.alignment, 0);
}

TEST_F(ClassTest, NewClassDerivesFromObjectWithTheLayoutOfAnObjectReference) {
  BiSymbol* widget = MakeClass("Widget");
  EXPECT_EQ(widget->kind, kSymbolType);
  EXPECT_EQ(widget->typeCode, kTypeObject);
  EXPECT_EQ(widget->size, kPointerLayout.size);
  EXPECT_EQ(Words(widget).alignment, kPointerLayout.alignment);
  // The symbol's own size is that of a reference to an object, while instanceSize counts the room
  // for base references and member variables, of which a new class has none.
  EXPECT_EQ(Words(widget).instanceSize, 0);
  EXPECT_TRUE(IsObjectType(widget->typeSymbol));
  EXPECT_EQ(widget->program, CurrentProgram());
  EXPECT_EQ(ResolutionState().lastCreatedClass, widget);
  // Spelled in another case than at creation, since class names match without regard to case.
  EXPECT_EQ(FindClass("WIDGET", nullptr, false, false, nullptr), widget);
}

TEST_F(ClassTest, BasePartReferencesAndMembersTakeDisjointSlots) {
  const TypeLayout pointer = kPointerLayout;
  const TypeLayout real = BuiltinTypeLayout(kTypeDouble);
  const TypeLayout integer = BuiltinTypeLayout(kTypeInteger);

  // A base first: its reference opens the instance, members follow it.
  BiSymbol* derived = MakeClass("Derived");
  AddBase(derived, MakeClass("Base"));
  EXPECT_EQ(derived->bases->offset, 0);
  EXPECT_EQ(Words(derived).instanceSize, pointer.size);
  BiSymbol* value = PlaceMember(derived, "Value", kTypeDouble);
  // The padding depends on the platform: with a 4-byte pointer and a double aligned to 8,
  // AlignUp(4, 8) puts Value at 8 and leaves four unused bytes after the base reference; with an
  // 8-byte pointer it is also 8, without a gap.
  EXPECT_EQ(value->kindWords.variable.offset, AlignUp(pointer.size, real.alignment));
  BiSymbol* count = PlaceMember(derived, "Count", kTypeInteger);
  EXPECT_EQ(count->kindWords.variable.offset,
            AlignUp(value->kindWords.variable.offset + real.size, integer.alignment));
  ExpectDisjointLayout(derived);

  // A base added after members takes the end of the instance; members
  // placed later keep clear of it.
  BiSymbol* late = MakeClass("Late");
  PlaceMember(late, "Flag", kTypeInteger);
  // Read before the base is added, because the base's slot starts at this size rounded up. With
  // 8-byte pointers a size of 4 gives offset 8, and the instance then ends at 16.
  const int64_t sizeBefore = Words(late).instanceSize;
  AddBase(late, MakeClass("LateBase"));
  EXPECT_EQ(late->bases->offset, AlignUp(sizeBefore, pointer.alignment));
  EXPECT_EQ(Words(late).instanceSize, late->bases->offset + pointer.size);
  PlaceMember(late, "Total", kTypeLong);
  PlaceMember(late, "Text", kTypeString);
  PlaceMember(late, "Any", kTypeVariant);
  ExpectDisjointLayout(late);
}

TEST_F(ClassTest, AddBaseClassFindsAnEntryOnceAndAppendsOnlyWhenAsked) {
  BiSymbol* derived = MakeClass("Derived");
  BiSymbol* first = MakeClass("First");
  BiSymbol* second = MakeClass("Second");
  BaseClassEntry* created = nullptr;
  // Without leave to append, a miss gives null and leaves the list as it was.
  EXPECT_EQ(AddBaseClass(derived, first, false, &created), nullptr);
  BaseClassEntry* firstEntry = AddBaseClass(derived, first, true, &created);
  EXPECT_EQ(created, firstEntry);
  BaseClassEntry* secondEntry = AddBaseClass(derived, second, true, &created);
  EXPECT_EQ(created, secondEntry);
  // created still holds secondEntry from the call before, so the null checked next shows that
  // finding an existing entry clears it. That is how a caller tells a new entry from one already
  // there.
  EXPECT_EQ(AddBaseClass(derived, first, true, &created), firstEntry);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(derived->bases, firstEntry);
  EXPECT_EQ(firstEntry->next, secondEntry);
  // The head entry carries a pointer to the tail of the list.
  EXPECT_EQ(firstEntry->last, secondEntry);
}

TEST_F(ClassTest, ClassKindsFollowTheTypeChainAndFormBasesTheBaseLists) {
  BiSymbol* form = MakeClass("Form");
  BiSymbol* mdi = MakeClass("MDIForm");
  BiSymbol* component = MakeClass("Component");
  BiSymbol* dialog = MakeClass("Dialog");
  // Dialog becomes a form through its type, whereas Wrapper below reaches Form only by way of its
  // base list. The checks depend on this difference.
  dialog->typeSymbol = form;
  BiSymbol* wrapper = MakeClass("Wrapper");
  AddBase(wrapper, component);
  AddBase(wrapper, dialog);
  EXPECT_TRUE(IsFormClass(dialog));
  EXPECT_FALSE(IsMdiFormClass(dialog));
  EXPECT_TRUE(IsMdiFormClass(mdi));
  // An MDI form counts as a form as well, but a plain form such as Dialog does not count as an MDI
  // form.
  EXPECT_TRUE(IsFormClass(mdi));
  EXPECT_TRUE(IsComponentClass(component));
  EXPECT_FALSE(IsFormClass(wrapper)) << "base lists are not the type chain";
  EXPECT_EQ(FindFormBase(dialog), form);
  // FindFormBase follows both kinds of link: from Wrapper's base list to Dialog, then along
  // Dialog's type to Form. Component stands first in that list and leads to no form, which does
  // not stop the search. The answer is Form itself, not the Dialog it passed through.
  EXPECT_EQ(FindFormBase(wrapper), form);
  EXPECT_EQ(FindFormBase(component), nullptr);
  EXPECT_EQ(FindFormBase(nullptr), nullptr);
}

TEST_F(ClassTest, CompatibilityAndInheritanceByName) {
  BiSymbol* animal = MakeClass("Animal");
  BiSymbol* dog = MakeClass("Dog");
  BiSymbol* puppy = MakeClass("Puppy");
  BiSymbol* cat = MakeClass("Cat");
  BiSymbol* declared = GetClassByName("Pending", true, false);
  ASSERT_TRUE(declared->flags & kFlagDeclaredOnly);
  AddBase(dog, animal);
  puppy->typeSymbol = dog;
  BiSymbol* variant = PredefinedTypeSymbol(kTypeVariant);
  // Compatibility runs from a class to itself, up its base list and up its type chain, but neither
  // downwards nor between unrelated classes. Variant goes with Cat in both directions. A null
  // class is accepted, a null base refused.
  const struct {
    BiSymbol* classSymbol;
    BiSymbol* base;
    bool compatible;
  } cases[] = {
      {dog, dog, true},      {dog, animal, true},        {puppy, dog, true},
      {animal, dog, false},  {cat, animal, false},
      {nullptr, cat, true},  {cat, variant, true},       {variant, cat, true},
      {cat, declared, true},  // a class declared only stands for Object, its type
      {cat, nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsClassCompatible(c.classSymbol, c.base), c.compatible)
        << (c.classSymbol ? c.classSymbol->name : "NULL") << " as "
        << (c.base ? c.base->name : "NULL");
  // The base's name comes first here, while IsClassCompatible takes the class first.
  EXPECT_TRUE(InheritsFromName("ANIMAL", dog));
  EXPECT_FALSE(InheritsFromName("Dog", dog)) << "a class does not inherit from itself";
  EXPECT_FALSE(InheritsFromName("Animal", puppy)) << "the type chain is not a base list";
  EXPECT_FALSE(InheritsFromName(nullptr, dog));
  EXPECT_FALSE(InheritsFromName("Animal", nullptr));
}

TEST_F(ClassTest, FindBaseClassAnswersAtTheExternalEntryThatReachesTheTarget) {
  BiSymbol* external = MakeClass("Remote");
  // The external flag decides the answer. The search goes from Top through Middle and returns
  // Middle's entry for Remote, not Top's entry for Middle; a plain base such as Middle gives null
  // even though Top lists it.
  external->flags |= kFlagExternal;
  BiSymbol* middle = MakeClass("Middle");
  AddBase(middle, external);
  BiSymbol* top = MakeClass("Top");
  AddBase(top, middle);
  BaseClassEntry* found = FindBaseClass(top, external);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->baseClass, external);
  EXPECT_EQ(FindBaseClass(top, middle), nullptr) << "only external entries answer";
  EXPECT_EQ(FindBaseClass(top, MakeClass("Other")), nullptr) << "no registry to ask";
}

// Animal: Tag (variable), Legs (property), tag and Speak (methods), Moved
// (event), Delete (destructor); Dog: Speak and Fetch, derived from Animal.
class MemberSearchTest : public ClassTest {
protected:
  void SetUp() override {
    ClassTest::SetUp();
    animal_ = MakeClass("Animal");
    dog_ = MakeClass("Dog");
    AddBase(dog_, animal_);
    TypeWords& animal = Words(animal_);
    // Tag and the native method tag below differ only in case and sit on different lists, so a
    // search for either spelling shows which list is tried first.
    tagVariable_ = AddMember(animal.memberVariables, "Tag", kSymbolVariable, animal_);
    legs_ = AddMember(animal.properties, "Legs", kSymbolProperty, animal_);
    AddMember(animal.methods, "tag", kSymbolNative, animal_);
    animalSpeak_ = AddMember(animal.methods, "Speak", kSymbolProcedure, animal_);
    moved_ = AddMember(animal.events, "Moved", kSymbolProperty, animal_);
    // The destructor hangs on a field of its own and is not on the methods list, so walking the
    // methods does not meet it.
    destructor_ = NewSymbol("Delete", kSymbolProcedure);
    animal.destructor = destructor_;
    // The same name as a method of Animal, so a search from Dog must stop at Dog's own member.
    dogSpeak_ = AddMember(Words(dog_).methods, "Speak", kSymbolProcedure, dog_);
    fetch_ = AddMember(Words(dog_).methods, "Fetch", kSymbolProcedure, dog_);
  }

  // The symbols made by SetUp, kept so that results are compared by address; by name alone, the
  // two Speak methods could not be told apart.
  BiSymbol *animal_, *dog_, *tagVariable_, *legs_, *animalSpeak_, *moved_, *destructor_,
      *dogSpeak_, *fetch_;
};

TEST_F(MemberSearchTest, OwnListsComeFirstThenTheBases) {
  const struct {
    BiSymbol* classSymbol;
    const char* name;
    bool searchBases;
    BiSymbol* member;
    BiSymbol* foundIn;
  } cases[] = {
      {dog_, "SPEAK", true, dogSpeak_, dog_},
      {dog_, "fetch", false, fetch_, dog_},
      {dog_, "legs", false, nullptr, nullptr},
      {dog_, "LEGS", true, legs_, animal_},
      {animal_, "TAG", false, tagVariable_, animal_},  // variables before methods
      {dog_, "moved", true, moved_, animal_},
      {animal_, "delete", false, destructor_, animal_},
      {dog_, "Delete", true, destructor_, animal_},
      {animal_, "Bark", true, nullptr, nullptr},
  };
  // foundIn starts at null for each case and is checked only on a hit, so the rows without a
  // member say nothing about what a miss leaves in it.
  for (const auto& c : cases) {
    BiSymbol* foundIn = nullptr;
    EXPECT_EQ(FindMember(c.classSymbol, c.name, c.searchBases, false, &foundIn), c.member)
        << c.classSymbol->name << "." << c.name;
    if (c.member) {
      EXPECT_EQ(foundIn, c.foundIn) << c.name;
    }
  }
  EXPECT_EQ(FindMemberInBases(dog_, "Legs"), legs_);
}

TEST_F(MemberSearchTest, DeleteFindsOnlyADestructorOfThatName) {
  // The name asked for must be Delete and the destructor's stored name must match it. The first
  // search below fails on the stored name, the second on the name asked for.
  destructor_->name[0] = '_';  // "_elete"
  EXPECT_EQ(FindMember(animal_, "Delete", false, false, nullptr), nullptr);
  EXPECT_EQ(FindMember(animal_, "_ELETE", false, false, nullptr), nullptr)
      << "a destructor is found by the name Delete only";
}

TEST_F(MemberSearchTest, EventsAreSearchedOnTheirOwnList) {
  EXPECT_EQ(FindEvent(dog_, "MOVED", true), moved_);
  EXPECT_EQ(FindEvent(dog_, "Moved", false), nullptr);
  EXPECT_EQ(FindEvent(animal_, "Speak", true), nullptr);
  BiSymbol* barked = DeclareRegistryEvent("Barked", kTypeLong, dog_);
  EXPECT_EQ(barked->kind, kSymbolProperty);
  // The type passed in shows only in the size: the event's own type code stays kTypeNone.
  EXPECT_EQ(barked->typeCode, kTypeNone);
  EXPECT_EQ(barked->size, TypeSize(kTypeLong));
  EXPECT_EQ(barked->flags & (kFlagEventOrParameterList | kFlagExternal),
            kFlagEventOrParameterList | kFlagExternal);
  EXPECT_EQ(FindEvent(dog_, "barked", false), barked);
  // A general member search reaches the events too, while FindEvent above did not find the method
  // Speak.
  EXPECT_EQ(FindMember(dog_, "barked", false, false, nullptr), barked);
}

// Sheets has the default property Item of class Sheet; Range's default
// property is of class Range itself.
TEST_F(ClassTest, DefaultMembersLeadTheSearchOnToTheirClass) {
  BiSymbol* sheet = MakeClass("Sheet");
  BiSymbol* activate = AddMember(Words(sheet).methods, "Activate", kSymbolNative, sheet);
  BiSymbol* sheets = MakeClass("Sheets");
  AddMember(Words(sheets).properties, "Count", kSymbolProperty, sheets);
  BiSymbol* item = AddMember(Words(sheets).properties, "Item", kSymbolProperty, sheets);
  item->flags |= kFlagDefaultMember;
  // The type of the default member is the link the search follows: a name missing from Sheets is
  // next looked for in Sheet.
  item->typeSymbol = sheet;
  BiSymbol* workbook = MakeClass("Workbook");
  AddBase(workbook, sheets);

  BiSymbol* foundIn = nullptr;
  EXPECT_EQ(FindMember(sheets, "activate", false, true, &foundIn), activate);
  // foundIn names the class that holds the member, not the one where the search began.
  EXPECT_EQ(foundIn, sheet);
  EXPECT_EQ(FindMember(sheets, "activate", false, false, nullptr), nullptr);
  EXPECT_EQ(FindMemberThroughDefault(sheets, "Activate", false, nullptr), activate);
  EXPECT_EQ(FindDefaultMember(sheets, false), item);
  // The second argument allows the bases to be searched. Workbook has no default member of its own
  // and gets Item from its base Sheets only when that is true.
  EXPECT_EQ(FindDefaultMember(workbook, false), nullptr);
  EXPECT_EQ(FindDefaultMember(workbook, true), item);

  BiSymbol* range = MakeClass("Range");
  BiSymbol* cells = AddMember(Words(range).properties, "Cells", kSymbolProperty, range);
  cells->flags |= kFlagDefaultMember;
  // Going on to the default member's class would start the same search on Range again, without
  // end.
  cells->typeSymbol = range;
  EXPECT_EQ(FindMember(range, "Missing", true, true, nullptr), nullptr)
      << "a default member of the class's own type ends the search";
}

TEST_F(ClassTest, BaseListsThatLeadBackEndTheWalks) {
  BiSymbol* a = MakeClass("A");
  BiSymbol* b = MakeClass("B");
  BiSymbol* c = MakeClass("C");
  // A and B list each other, and C lists itself, so a walk that kept no guard would not return: a
  // fault here may show as a hang rather than a failed expectation. No slots are reserved, since
  // only the lists matter.
  AddBaseClass(a, b, true, nullptr);
  AddBaseClass(b, a, true, nullptr);
  AddBaseClass(c, c, true, nullptr);
  BiSymbol* other = MakeClass("Other");
  EXPECT_EQ(FindMember(a, "Missing", true, true, nullptr), nullptr);
  EXPECT_EQ(FindEvent(a, "Missing", true), nullptr);
  EXPECT_FALSE(IsClassCompatible(a, other));
  // Stopping at the loop must not hide what lies on it: B is still reached from A.
  EXPECT_TRUE(IsClassCompatible(a, b));
  EXPECT_TRUE(InheritsFromName("B", a));
  EXPECT_FALSE(InheritsFromName("Other", a));
  EXPECT_EQ(FindBaseClass(a, other), nullptr);
  EXPECT_EQ(FindFormBase(a), nullptr);
  EXPECT_EQ(FindDefaultMember(a, true), nullptr);
  EXPECT_EQ(FindMember(c, "Missing", true, true, nullptr), nullptr);
}

TEST_F(ClassTest, ControlStandsForComponentWhetherItExistsOrNot) {
  BiSymbol* created = nullptr;
  // The name Control is replaced by Component before the class is made, so the new class carries
  // that name and flag, and the later lookups in other spellings find it instead of making a
  // second one.
  BiSymbol* made = FindClass("CONTROL", nullptr, true, false, &created);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, created);
  EXPECT_STREQ(made->name, "Component");
  EXPECT_TRUE(made->classFlags & kClassComponent);
  EXPECT_EQ(FindClass("control", nullptr, true, false, &created), made);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(GetClassByName("Control", true, true), made);
}

TEST_F(ClassTest, NewClassesAreClassifiedByName) {
  // The whole name has to match, in any case: Forms is not Form and gets no flag.
  const struct {
    const char* name;
    uint32_t classFlags;
    int32_t typeCode;
  } cases[] = {
      {"FORM", kClassForm, kTypeObject},
      {"mdiForm", kClassMdiForm, kTypeObject},
      {"Component", kClassComponent, kTypeObject},
      {"GenericFunctionPointer", 0, kTypeAddress},
      {"Forms", 0, kTypeObject},
  };
  for (const auto& c : cases) {
    BiSymbol* made = MakeClass(c.name);
    EXPECT_EQ(made->classFlags, c.classFlags) << c.name;
    EXPECT_EQ(made->typeCode, c.typeCode) << c.name;
  }
  // This name departs from other new classes: it holds an address, has no Object type above it and
  // counts as external.
  BiSymbol* pointer = FindClass("genericfunctionpointer", nullptr, false, false, nullptr);
  EXPECT_TRUE(pointer->flags & kFlagExternal);
  EXPECT_EQ(pointer->typeSymbol, nullptr);
}

TEST_F(ClassTest, RequireSameModuleMakesAClassOfTheModuleBesideAnother) {
  BiSymbol* shared = MakeClass("Shared");
  shared->scopeLevel = kScopeModule;
  shared->module = module_;
  // Entering another module hides the module-level class from the plain lookup. Raising its scope
  // to the program below makes it visible again.
  EnterModule("Other");
  EXPECT_EQ(FindClass("Shared", nullptr, false, false, nullptr), nullptr)
      << "a module-level class of another module is not visible";
  shared->scopeLevel = kScopeProgram;
  EXPECT_EQ(FindClass("Shared", nullptr, false, false, nullptr), shared);
  // The fourth argument accepts only a class of the current module, so the visible Shared is
  // passed over. Without leave to create, the result is null; with it, a second class of the same
  // name is made.
  EXPECT_EQ(LookupClassEx("Shared", nullptr, false, true, nullptr), nullptr);
  BiSymbol* created = nullptr;
  BiSymbol* own = LookupClassEx("Shared", nullptr, true, true, &created);
  EXPECT_NE(own, shared);
  EXPECT_EQ(own, created);
}

TEST_F(ClassTest, StaticTypeCheckingMakesNoClassForAnUnknownName) {
  ASSERT_TRUE(ParseOptionDirective(module_, "Option Type Checking Static"));
  EXPECT_EQ(FindClass("Unknown", nullptr, true, false, nullptr), nullptr);
  EXPECT_EQ(GetClassByName("Unknown", true, true), nullptr);
  // The same name succeeds once checking is relaxed, so it was the option that refused it before.
  ASSERT_TRUE(ParseOptionDirective(module_, "Option Type Checking Relax"));
  EXPECT_NE(GetClassByName("Unknown", true, true), nullptr);
}

TEST_F(ClassTest, ClassesMetWhileDeclaringAreHandedToTheHookOnce) {
  // Static, so that a lambda without captures can reach it; it keeps its contents between runs of
  // the test, hence the clear.
  static std::vector<BiSymbol*> announced;
  announced.clear();
  SetDeclarationHooks([](const char*, BiSymbol* symbol) { announced.push_back(symbol); }, nullptr);
  BiSymbol* quiet = MakeClass("Quiet");
  EXPECT_TRUE(announced.empty()) << "not while the parser is outside a declaration";
  // Announcing begins with this state. Loud is made and then looked up, yet appears once; Quiet,
  // made earlier, is announced when a lookup meets it, and so comes second.
  ResolutionState().declarationState = kDeclaringNames;
  BiSymbol* loud = MakeClass("Loud");
  FindClass("Loud", nullptr, false, false, nullptr);
  FindClass("Quiet", nullptr, false, false, nullptr);
  SetDeclarationHooks(nullptr, nullptr);
  EXPECT_EQ(announced, (std::vector<BiSymbol*>{loud, quiet}));
  EXPECT_EQ(loud->parent, module_);
  EXPECT_EQ(loud->module, module_);
  EXPECT_TRUE(loud->flags & kFlagDeclaredToHost);
}

TEST_F(ClassTest, FixedStringTypesAreSharedByLength) {
  for (bool staticChecking : {false, true}) {
    ParseOptionDirective(module_, staticChecking ? "Option Type Checking Static"
                                                 : "Option Type Checking Relax");
    // Each mode has its own length because the types are shared: with one length for both, the
    // second round could find the type of the first and would not show that static checking lets
    // one be made.
    const uint32_t length = staticChecking ? 20 : 10;
    BiSymbol* type = FixedStringType(length);
    ASSERT_NE(type, nullptr) << "static checking " << staticChecking;
    EXPECT_EQ(FixedStringType(length), type);
    EXPECT_NE(FixedStringType(length + 1), type);
    EXPECT_EQ(type->kind, kSymbolType);
    EXPECT_EQ(type->typeCode, kTypeString);
    EXPECT_TRUE(type->flags & kFlagFixedString);
    // The size is the length itself, so 10 gives a size of 10, an alignment of 1 and the name
    // $Tmp_FixString_10.
    EXPECT_EQ(type->size, static_cast<int32_t>(length));
    EXPECT_EQ(TypeAlignment(type), 1);
    EXPECT_EQ(std::string(type->name), "$Tmp_FixString_" + std::to_string(length));
  }
}

TEST_F(ClassTest, UnlinkTypeNameTakesATypeOutOfTheTable) {
  BiSymbol* first = MakeClass("Gone");
  BiSymbol* second = MakeClass("Kept");
  // Unlinking takes the symbol out of the table and clears its next pointer but does not free it,
  // so the caller owns it from here on.
  UnlinkTypeName(first);
  EXPECT_EQ(FindClass("Gone", nullptr, false, false, nullptr), nullptr);
  EXPECT_EQ(FindClass("Kept", nullptr, false, false, nullptr), second);
  EXPECT_EQ(first->next, nullptr);
  // The name goes first, as it is reached through the symbol.
  ZuFree(first->name);
  ZuFree(first);
}

TEST_F(ClassTest, ReportClassMembersLinksEveryMemberAndAnnouncesAllButVariables) {
  static std::vector<BiSymbol*> announced;
  announced.clear();
  BiSymbol* form = MakeClassModule();
  TypeWords& words = Words(form);
  BiSymbol* field = AddMember(words.memberVariables, "Field", kSymbolVariable, form);
  field->storageClass = kStorageMember;
  field->scopeLevel = kScopeModule;
  BiSymbol* caption = AddMember(words.properties, "Caption", kSymbolProperty, form);
  BiSymbol* show = AddMember(words.methods, "Show", kSymbolProcedure, form);
  BiSymbol* clicked = AddMember(words.events, "Clicked", kSymbolProperty, form);
  for (BiSymbol* member : {field, caption, show, clicked}) member->program = CurrentProgram();
  SetDeclarationHooks([](const char*, BiSymbol* symbol) { announced.push_back(symbol); }, nullptr);
  ReportClassMembers(form);
  SetDeclarationHooks(nullptr, nullptr);
  // Properties, methods and events are announced in that order. Field is left out here, yet the
  // loop below finds it by name like the others.
  EXPECT_EQ(announced, (std::vector<BiSymbol*>{caption, show, clicked}));
  for (BiSymbol* member : {field, caption, show, clicked})
    EXPECT_EQ(Find(member->name), member) << member->name;
  // If this added a second entry for each member, UnlinkName would remove one Show and the lookup
  // after it would still find the other.
  ReportClassMembers(form);  // linking again keeps one entry per member
  UnlinkName(show);
  EXPECT_EQ(Find("Show"), nullptr);
}

// A class registry that knows Worksheet (bases Sheet and Printable, a Name
// property and the default property Cells of class Range), Range (a default
// Value property, and a Formula property it declares on request) and the
// registry type Color.
class RegistryClassTest : public ClassTest {
protected:
  void SetUp() override {
    ClassTest::SetUp();
    // The table is handed over by address, so it must outlive its use; Registry returns a static.
    // The list of names asked for is static too and is emptied so that no test sees the requests
    // of another.
    UseRegistry(&Registry());
    Asked().clear();
  }

  // One object stands as the adapter of all the classes this registry knows; a separate one is
  // their container.
  static ZuRefObject& Adapter() {
    static ZuRefObject adapter;
    return adapter;
  }
  static ZuRefObject& Container() {
    static ZuRefObject container;
    return container;
  }

  static const ZbiRegistryServices& Registry() {
    // Filled in once, on the first call. isRegistryClass is not set here; the test that needs it
    // sets it on its own copy.
    static const ZbiRegistryServices registry = [] {
      ZbiRegistryServices services{};
      // Returns 0 once the class is declared and bound, or -1 for an unknown name, before anything
      // is set on the symbol.
      services.importClass = [](ZiDecl*, const char* name, const RegistryDeclarers& declare,
                                BiSymbol* classSymbol) {
        const std::string className = name;
        if (className == "Worksheet") {
          declare.property("Name", kTypeString, "String", 0, 0, 0, 0, classSymbol);
          // Cells differs from Name in the pair 1, 1 and comes out as the default member and
          // read-only, which the import test checks.
          declare.property("Cells", kTypeAddress, "Range", 1, 1, 0, 0, classSymbol);
        } else if (className == "Range") {
          declare.property("Value", kTypeVariant, "Variant", 1, 0, 0, 0, classSymbol);
        } else if (className != "Sheet" && className != "Printable") {
          return -1;
        }
        classSymbol->registryBinding = Binding();
        classSymbol->registryOwner = &Adapter();
        return 0;
      };
      services.importType = [](ZiDecl*, const char* name) {
        return std::string(name) == "Color" ? PredefinedTypeSymbol(kTypeLong) : nullptr;
      };
      // The caller keeps the index, and each call moves it on by one. For Worksheet, 0 gives
      // Sheet, 1 gives Printable and 2 gives null, which ends the list; other classes get null at
      // once.
      services.nextBaseClassName = [](BiSymbol* classSymbol, int32_t* index) -> const char* {
        static const char* const bases[] = {"Sheet", "Printable"};
        if (std::string(classSymbol->name) != "Worksheet" || *index >= 2) return nullptr;
        return bases[(*index)++];
      };
      services.classAdapter = [](ZiDecl*, const char* name) -> ZuRefObject* {
        for (const char* known : {"Worksheet", "Range", "Sheet", "Printable"})
          if (NamesEqual(name, known)) return &Adapter();
        return nullptr;
      };
      // Notes each name before answering, in the spelling of the request, so that tests can tell
      // which searches came this far. Formula is declared at that moment; other names are refused.
      services.importClassMember = [](RegistryBinding*, const char* name,
                                      const RegistryDeclarers& declare, BiSymbol** classSymbol,
                                      bool useExtensions) {
        EXPECT_TRUE(useExtensions);
        Asked().push_back(name);
        if (NamesEqual(name, "Formula"))
          return declare.property("Formula", kTypeString, "String", 0, 0, 0, 0, *classSymbol) !=
                 nullptr;
        return false;
      };
      services.ownerContainer = [](ZuRefObject*) { return &Container(); };
      return services;
    }();
    return registry;
  }

  // The names the member import was asked for.
  static std::vector<std::string>& Asked() {
    static std::vector<std::string> asked;
    return asked;
  }

  // Only the address counts: it is unique and not null, but no RegistryBinding lies behind it, so
  // it must not be read through.
  static RegistryBinding* Binding() {
    static char binding;
    return reinterpret_cast<RegistryBinding*>(&binding);
  }
};

TEST_F(RegistryClassTest, RegistryClassIsImportedWithItsBasesAsBaseParts) {
  BiSymbol* worksheet = GetClassByName("Worksheet", true, true);
  ASSERT_NE(worksheet, nullptr);
  EXPECT_TRUE(worksheet->flags & kFlagExternal);
  EXPECT_FALSE(worksheet->flags & kFlagDeclaredOnly);
  EXPECT_EQ(worksheet->parent, module_);
  std::vector<std::string> bases;
  for (BaseClassEntry* entry = worksheet->bases; entry; entry = entry->next) {
    bases.push_back(entry->baseClass->name);
    EXPECT_TRUE(entry->baseClass->flags & kFlagExternal);
  }
  EXPECT_EQ(bases, (std::vector<std::string>{"Sheet", "Printable"}));
  EXPECT_EQ(worksheet->bases->offset, 0);
  EXPECT_EQ(worksheet->bases->next->offset, kPointerLayout.size);
  // Two base references and nothing else, because the properties take no room in the instance:
  // with 8-byte pointers the offsets are 0 and 8 and the size is 16.
  EXPECT_EQ(Words(worksheet).instanceSize, 2 * kPointerLayout.size);
  ExpectDisjointLayout(worksheet);

  BiSymbol* name = FindMember(worksheet, "NAME", false, false, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->kind, kSymbolProperty);
  EXPECT_EQ(name->typeCode, kTypeString);
  // The default member flag is in the mask but not in the expected value, so this also checks that
  // Name is not the default.
  EXPECT_EQ(name->flags & (kFlagExternal | kFlagRegistryProperty | kFlagDefaultMember),
            kFlagExternal | kFlagRegistryProperty);
  BiSymbol* cells = FindDefaultMember(worksheet, false);
  ASSERT_NE(cells, nullptr);
  EXPECT_STREQ(cells->name, "Cells");
  EXPECT_TRUE(cells->flags & kFlagReadOnly);

  // The namespace of the class's library, named after its descriptor.
  BiSymbol* space = FindNamespaceName(Adapter().GetClassDescriptor()->Name(), &Container(), false);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->kindWords.namespaceName.classLibrary, &Adapter());
}

TEST_F(RegistryClassTest, RegistryDefaultPropertyLeadsToItsClassesMembers) {
  BiSymbol* worksheet = GetClassByName("Worksheet", true, true);
  BiSymbol* range = FindClass("Range", nullptr, false, false, nullptr);
  ASSERT_NE(range, nullptr) << "the default property's class was imported by name";
  BiSymbol* foundIn = nullptr;
  // With the base search off, the way out of Worksheet is its default property Cells, whose class
  // Range holds Value.
  BiSymbol* value = FindMember(worksheet, "Value", false, true, &foundIn);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(foundIn, range);
  EXPECT_EQ(FindMember(worksheet, "Value", false, false, nullptr), nullptr);
}

TEST_F(RegistryClassTest, MembersOfRegistryClassesAreImportedOnFirstUse) {
  BiSymbol* range = GetClassByName("Range", true, true);
  EXPECT_EQ(FindMember(range, "Missing", false, false, nullptr), nullptr);
  BiSymbol* formula = FindMember(range, "formula", false, false, nullptr);
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(FindMember(range, "Formula", false, false, nullptr), formula) << "imported once";
  EXPECT_EQ(FindEvent(range, "Formula", false), nullptr);
  // Of the four searches, two ask the registry: Missing, and the first one for formula. The second
  // finds the member already declared on the class.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"Missing", "formula"}))
      << "an event search does not ask the member import";
}

TEST_F(RegistryClassTest, NamesTheRegistryLacksStayDeclaredOnly) {
  BiSymbol* gadget = GetClassByName("Gadget", true, true);
  EXPECT_TRUE(gadget->flags & kFlagDeclaredOnly);
  EXPECT_FALSE(gadget->flags & kFlagExternal);
  // importClass refuses Color, so the external flag comes from the type import.
  BiSymbol* color = GetClassByName("Color", true, true);
  EXPECT_TRUE(color->flags & kFlagExternal) << "the registry has a type of that name";
  BiSymbol* later = GetClassByName("Range", true, false);
  EXPECT_TRUE(later->flags & kFlagDeclaredOnly) << "not imported when not asked to";
  // Binding completes the same symbol, so pointers to it stay good: the declared-only flag gives
  // way to the external one. A failed bind, as with Gadget, leaves the class declared only.
  EXPECT_TRUE(BindDeclaredClass(later));
  EXPECT_FALSE(later->flags & kFlagDeclaredOnly);
  EXPECT_TRUE(later->flags & kFlagExternal);
  EXPECT_FALSE(BindDeclaredClass(gadget)) << "the registry has no Gadget";
  EXPECT_TRUE(gadget->flags & kFlagDeclaredOnly);
}

TEST_F(RegistryClassTest, StaticTypeCheckingMakesOnlyClassesTheRegistryKnows) {
  // A copy, so that the added callback does not reach the registry the other tests share.
  ZbiRegistryServices registry = Registry();
  registry.isRegistryClass = [](ZiDecl*, const char* name) {
    return std::string(name) == "Worksheet";
  };
  UseRegistry(&registry);
  // Made before static checking is switched on, since afterwards the registry's answer would keep
  // Range from being created.
  BiSymbol* declared = GetClassByName("Range", true, false);
  ASSERT_TRUE(ParseOptionDirective(module_, "Option Type Checking Static"));
  EXPECT_EQ(GetClassByName("Gadget", true, true), nullptr);
  EXPECT_NE(GetClassByName("Worksheet", true, true), nullptr);
  EXPECT_FALSE(BindDeclaredClass(declared)) << "nothing is bound under static checking";
  EXPECT_TRUE(declared->flags & kFlagDeclaredOnly);
  // The copy ends with this test, so the shared table is put back before its address goes stale.
  UseRegistry(&Registry());
}

}  // namespace
