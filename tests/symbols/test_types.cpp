/*
 * Tests how types get their size and alignment, how members are laid out in user Types and class
 * records, and how restored classes are bound again. Layout expectations come largely from real
 * C++ structs through sizeof, alignof and offsetof, so the computed records are held against what
 * the compiler does with the same members. User Types are laid out in one pass over a finished
 * member list, while class members are placed one at a time into a growing record. The binding
 * tests install a small registry that logs what it is asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "layout_fixture.h"
#include "symbols/bibaseclass.h"
#include "symbols/bibindkind.h"
#include "symbols/biclasslayout.h"
#include "symbols/biregistry.h"
#include "symbols/birestorebinding.h"
#include "symbols/bitypes.h"

namespace {

// Takes size and alignment from the C++ compiler, so the expected values follow the type itself
// and not a second table kept by hand.
template <typename T>
constexpr TypeLayout LayoutOf() {
  return {sizeof(T), alignof(T)};
}

// The 64-bit model: integers keep their sizes, pointer-bearing values are
// 8 bytes wide and 8-byte aligned.
TEST(TypeTable, BuiltinTypesHaveTheLayoutOfTheirCTypes) {
  const struct {
    int32_t code;
    TypeLayout layout;
  } cases[] = {
      {kTypeVariant, LayoutOf<VARIANT>()},  {kTypeInteger, LayoutOf<int16_t>()},
      {kTypeLong, LayoutOf<int32_t>()},     {kTypeSingle, LayoutOf<float>()},
      {kTypeDouble, LayoutOf<double>()},    {kTypeCurrency, LayoutOf<int64_t>()},
      {kTypeAddress, LayoutOf<void*>()},    {kTypeString, LayoutOf<BiString>()},
      {kTypeCString, LayoutOf<char*>()},    {kTypeObject, LayoutOf<void*>()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuiltinTypeLayout(c.code), c.layout) << "type code " << c.code;
    EXPECT_EQ(TypeSize(c.code), c.layout.size) << "type code " << c.code;
  }
  // Written as numbers on purpose: a comparison with LayoutOf alone would still pass if the C++
  // struct and the table changed together.
  EXPECT_EQ(BuiltinTypeLayout(kTypeString), (TypeLayout{16, 8}));
  EXPECT_EQ(BuiltinTypeLayout(kTypeVariant), (TypeLayout{16, 8}));
  EXPECT_EQ(kPointerLayout, (TypeLayout{8, 8}));
  EXPECT_EQ(kArrayDescriptorLayout, (TypeLayout{40, 8}));
  EXPECT_EQ(TypeSize(kTypeNone), 0);
}

TEST(TypeTable, CodesWithoutABuiltinTypeHaveNoSize) {
  for (int32_t code : {int32_t{0}, int32_t{kTypeInt32}, int32_t{kTypeFixedString},
                       int32_t{kTypeUserType}, int32_t{kTypeArray}, int32_t{kTypeAny}})
    EXPECT_EQ(BuiltinTypeLayout(code), (TypeLayout{0, 0})) << "type code " << code;
  // For a code without a size, BuiltinTypeLayout answers {0, 0}, but TypeSize gives up the
  // compile. kTypeNone is different: its size is a valid 0.
  EXPECT_EQ(AbandonedCompile([] { TypeSize(kTypeAny); }), 1);
}

TEST(TypeTable, AlignUpRoundsToTheAlignment) {
  EXPECT_EQ(AlignUp(0, 8), 0);
  EXPECT_EQ(AlignUp(2, 8), 8);
  EXPECT_EQ(AlignUp(9, 4), 12);
  EXPECT_EQ(AlignUp(3, 1), 3);
  // An alignment of 0 leaves the value as it is.
  EXPECT_EQ(AlignUp(5, 0), 5);
}

class TypeSymbolTest : public DeclarationTest {};

TEST_F(TypeSymbolTest, BuiltinTypeSymbolsCarryTheTableLayout) {
  for (int32_t code : {kTypeVariant, kTypeInteger, kTypeLong, kTypeSingle, kTypeDouble,
                       kTypeCurrency, kTypeAddress, kTypeString, kTypeCString, kTypeObject}) {
    const BiSymbol* symbol = BuiltinTypeSymbol(code);
    ASSERT_NE(symbol, nullptr) << "type code " << code;
    EXPECT_EQ(symbol->typeCode, code);
    EXPECT_EQ(symbol->size, BuiltinTypeLayout(code).size) << symbol->name;
    EXPECT_EQ(symbol->kindWords.type.alignment, BuiltinTypeLayout(code).alignment) << symbol->name;
  }
  // kTypeNone has size 0 and still has a type symbol, unlike the codes in the next test.
  EXPECT_STREQ(BuiltinTypeSymbol(kTypeNone)->name, "_CString");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TypeSymbolTest, CodeWithoutBuiltinTypeSymbolIsTypeMismatch) {
  EXPECT_EQ(BuiltinTypeSymbol(kTypeUserType), nullptr);
  EXPECT_EQ(BuiltinTypeSymbol(kTypeAny), nullptr);
  EXPECT_EQ(Messages(), (std::vector<int32_t>{13, 13}));
}

TEST_F(TypeSymbolTest, AlignmentFollowsTheValueType) {
  BiSymbol* record = NewType(kTypeUserType, 4, 12);
  // The arguments are type code, alignment and size. An alignment of 2 differs from a pointer's 8,
  // so the cases can tell the class record from a reference to it.
  BiSymbol* classType = NewType(kTypeObject, 2);
  BiSymbol* integerType = NewType(kTypeInteger, 2, 2);

  BiSymbol* fixed = NewSymbol(kSymbolVariable, kTypeString, 5);
  fixed->flags |= kFlagFixedString;
  BiSymbol* recordValue = NewSymbol(kSymbolVariable, kTypeUserType, 12);
  recordValue->typeSymbol = record;
  BiSymbol* objectValue = NewSymbol(kSymbolVariable, kTypeObject, 8);
  objectValue->typeSymbol = classType;
  BiSymbol* integers = NewSymbol(kSymbolVariable, kTypeArray, 6);
  integers->typeSymbol = integerType;
  // A type that is itself an array: the alignment has to be followed through both array levels
  // down to Double.
  BiSymbol* rows = NewSymbol(kSymbolType, kTypeArray);
  rows->typeSymbol = NewType(kTypeDouble, 8, 8);
  BiSymbol* arrayOfRows = NewSymbol(kSymbolVariable, kTypeArray, 48);
  arrayOfRows->typeSymbol = rows;
  BiSymbol* objects = NewSymbol(kSymbolVariable, kTypeArray, 24);
  objects->typeSymbol = classType;

  const struct {
    const BiSymbol* symbol;
    int32_t alignment;
    const char* what;
  } cases[] = {
      {NewSymbol(kSymbolVariable, kTypeInteger), alignof(int16_t), "Integer"},
      {NewSymbol(kSymbolVariable, kTypeCurrency), alignof(int64_t), "Currency"},
      {NewSymbol(kSymbolVariable, kTypeString), alignof(BiString), "String"},
      {NewSymbol(kSymbolVariable, kTypeAddress), alignof(void*), "address"},
      {fixed, 1, "fixed-length String"},
      {record, 4, "user Type itself"},
      {recordValue, 4, "user Type value"},
      {classType, 2, "class record"},
      {objectValue, alignof(void*), "object reference"},
      {integers, alignof(int16_t), "array of Integer"},
      {arrayOfRows, alignof(double), "array of arrays of Double"},
      {objects, alignof(void*), "array of object references"},
  };
  for (const auto& c : cases) EXPECT_EQ(TypeAlignment(c.symbol), c.alignment) << c.what;
  // A code without an alignment gives up the compile instead of returning a guess.
  EXPECT_EQ(AbandonedCompile([this] { TypeAlignment(NewSymbol(kSymbolVariable, kTypeAny)); }), 1);
}

TEST_F(TypeSymbolTest, ArraysNotStoredInPlaceTakeADescriptor) {
  BiSymbol* element = NewType(kTypeInteger, 2, 2);
  BiSymbol* inPlace = NewSymbol(kSymbolVariable, kTypeArray, 6);
  inPlace->typeSymbol = element;
  inPlace->flags |= kFlagArrayInPlace;
  BiSymbol* described = NewSymbol(kSymbolVariable, kTypeArray, 6);
  described->typeSymbol = element;
  BiSymbol* dynamic = NewSymbol(kSymbolVariable, kTypeArray, 0);
  dynamic->typeSymbol = element;
  // Both flags are set to show that dynamic wins: the array takes the 40-byte descriptor although
  // it is also marked as stored in place.
  dynamic->flags |= kFlagDynamicArray | kFlagArrayInPlace;

  EXPECT_EQ(StorageLayout(inPlace), (TypeLayout{6, alignof(int16_t)}));
  EXPECT_EQ(StorageLayout(described), LayoutOf<ArrayDescriptor>());
  EXPECT_EQ(StorageLayout(dynamic), LayoutOf<ArrayDescriptor>());
}

// A user Type's member list as the Type definition makes it: every member
// stored in place.
class MemberList {
public:
  // Appends a member and links it to the one before. The members sit in a deque because its
  // emplace_back does not move existing elements; in a vector, growth would break the sibling
  // links and the returned pointers.
  BiSymbol* Add(int32_t typeCode, int32_t size) {
    BiSymbol& member = members_.emplace_back();
    member.kind = kSymbolTypeMember;
    member.typeCode = typeCode;
    member.size = size;
    // Without this flag an array member would be laid out as a 40-byte descriptor instead of by
    // its own bytes.
    member.flags = kFlagArrayInPlace;
    if (last_)
      last_->sibling = &member;
    else
      first_ = &member;
    last_ = &member;
    return &member;
  }
  // Works for codes that TypeSize knows. Fixed strings, records and arrays have no size of their
  // own in the table and go through Add.
  BiSymbol* AddBuiltin(int32_t typeCode) { return Add(typeCode, TypeSize(typeCode)); }
  BiSymbol* First() const { return first_; }

private:
  std::deque<BiSymbol> members_;
  BiSymbol* first_ = nullptr;
  BiSymbol* last_ = nullptr;
};

class UserTypeLayoutTest : public DeclarationTest {};

struct Inner {
  int16_t i;
  double d;
};

// The field order must match the member table in the test below. The fields force padding in
// several places: with 16-byte VARIANT and BiString values, fixed lies at 64 to 66, address
// follows at 72, and the 118 bytes used are rounded up to 120.
struct EveryType {
  int16_t integer;
  VARIANT variant;
  int32_t longValue;
  float single;
  double doubleValue;
  int64_t currency;
  BiString string;
  char fixed[3];
  void* address;
  char* cString;
  void* object;
  Inner record;
  int16_t integers[3];
};

TEST_F(UserTypeLayoutTest, MembersOfEveryTypeLieAsInTheSameCStruct) {
  MemberList inner;
  inner.AddBuiltin(kTypeInteger);
  inner.AddBuiltin(kTypeDouble);
  TypeLayout innerLayout{};
  // The inner record is laid out first because its size and alignment are needed for the outer
  // member of that type.
  ASSERT_TRUE(LayoutTypeMembers(inner.First(), &innerLayout));
  BiSymbol* innerType = NewType(kTypeUserType, innerLayout.alignment, innerLayout.size);

  // The rows of the table below both build the list and state the offsets. A braced initializer is
  // evaluated from left to right, so the members are linked in row order.
  MemberList list;
  const struct {
    BiSymbol* member;
    size_t offset;
  } members[] = {
      {list.AddBuiltin(kTypeInteger), offsetof(EveryType, integer)},
      {list.AddBuiltin(kTypeVariant), offsetof(EveryType, variant)},
      {list.AddBuiltin(kTypeLong), offsetof(EveryType, longValue)},
      {list.AddBuiltin(kTypeSingle), offsetof(EveryType, single)},
      {list.AddBuiltin(kTypeDouble), offsetof(EveryType, doubleValue)},
      {list.AddBuiltin(kTypeCurrency), offsetof(EveryType, currency)},
      {list.AddBuiltin(kTypeString), offsetof(EveryType, string)},
      {list.Add(kTypeString, 3), offsetof(EveryType, fixed)},
      {list.AddBuiltin(kTypeAddress), offsetof(EveryType, address)},
      {list.AddBuiltin(kTypeCString), offsetof(EveryType, cString)},
      {list.AddBuiltin(kTypeObject), offsetof(EveryType, object)},
      {list.Add(kTypeUserType, innerLayout.size), offsetof(EveryType, record)},
      {list.Add(kTypeArray, 3 * TypeSize(kTypeInteger)), offsetof(EveryType, integers)},
  };
  // The indices count rows of the table: 7 is the fixed string, 11 the record, 12 the array.
  // Adding a row before them shifts these numbers. The details must be set before the layout runs.
  members[7].member->flags |= kFlagFixedString;
  members[11].member->typeSymbol = innerType;
  members[12].member->typeSymbol = BuiltinTypeSymbol(kTypeInteger);

  TypeLayout record{};
  ASSERT_TRUE(LayoutTypeMembers(list.First(), &record));
  for (const auto& m : members)
    EXPECT_EQ(m.member->kindWords.typeMember.offset, static_cast<intptr_t>(m.offset));
  EXPECT_EQ(record, LayoutOf<EveryType>());
  EXPECT_EQ(innerLayout, LayoutOf<Inner>());
}

TEST_F(UserTypeLayoutTest, SizeIsRoundedUpToTheLargestAlignment) {
  // Type T: i As Integer, d As Double, s As String * 3
  struct T {
    int16_t i;
    double d;
    char s[3];
  };
  MemberList list;
  BiSymbol* i = list.AddBuiltin(kTypeInteger);
  BiSymbol* d = list.AddBuiltin(kTypeDouble);
  // The Integer lies at 0, the Double at 8 and the string at 16 to 18; the 19 bytes are rounded up
  // to 24.
  BiSymbol* s = list.Add(kTypeString, 3);
  s->flags |= kFlagFixedString;
  TypeLayout record{};
  ASSERT_TRUE(LayoutTypeMembers(list.First(), &record));
  EXPECT_EQ(i->kindWords.typeMember.offset, static_cast<intptr_t>(offsetof(T, i)));
  EXPECT_EQ(d->kindWords.typeMember.offset, static_cast<intptr_t>(offsetof(T, d)));
  EXPECT_EQ(s->kindWords.typeMember.offset, static_cast<intptr_t>(offsetof(T, s)));
  EXPECT_EQ(record, LayoutOf<T>());
}

TEST_F(UserTypeLayoutTest, MemberWithoutSizeOrRecordBeyond31BitsIsRefused) {
  TypeLayout record{};
  MemberList undefinedMember;
  undefinedMember.AddBuiltin(kTypeInteger);
  BiSymbol* undefined = undefinedMember.Add(kTypeUserType, 0);
  // The member's type has no size yet, so no offset could be given to whatever follows it.
  undefined->typeSymbol = NewType(kTypeUserType, 1);
  EXPECT_FALSE(LayoutTypeMembers(undefinedMember.First(), &record));

  MemberList huge;
  huge.AddBuiltin(kTypeInteger);
  // After the 2-byte Integer the record would need 2 + 2147483646 = 2147483648 bytes, one more
  // than INT32_MAX. The string has alignment 1, so padding plays no part.
  BiSymbol* big = huge.Add(kTypeString, INT32_MAX - 1);
  big->flags |= kFlagFixedString;
  EXPECT_FALSE(LayoutTypeMembers(huge.First(), &record));
}

// Class instance records: base-class references first, members in the
// first free place at their alignment.
class ClassLayoutTest : public DeclarationTest {
protected:
  void SetUp() override {
    DeclarationTest::SetUp();
    class_ = NewType(kTypeObject, 0);
  }

  // Appends a base-class reference at the given offset. The first entry's last pointer gives the
  // tail, so appending needs no walk; it has to be updated with each new entry. The deque keeps
  // the entries' addresses stable.
  void AddBase(int32_t offset) {
    BaseClassEntry& entry = bases_.emplace_back(BaseClassEntry{});
    entry.offset = offset;
    if (BaseClassEntry* first = class_->bases) {
      first->last->next = &entry;
      first->last = &entry;
    } else {
      class_->bases = &entry;
      entry.last = &entry;
    }
    TypeWords& words = class_->kindWords.type;
    // The maximum keeps a record that already reaches further from shrinking, while a base at the
    // end extends it by one pointer.
    words.instanceSize = std::max<intptr_t>(words.instanceSize, offset + kPointerLayout.size);
  }

  // Links the member at the end of the class's list and then has it placed. Walking over links
  // instead of symbols lets an empty list need no special case.
  BiSymbol* Place(BiSymbol* member) {
    BiSymbol** link = &class_->kindWords.type.memberVariables;
    while (*link) link = &(*link)->sibling;
    *link = member;
    PlaceClassMember(class_, member);
    return member;
  }
  BiSymbol* Place(int32_t typeCode) {
    return Place(NewSymbol(kSymbolVariable, typeCode, TypeSize(typeCode)));
  }

  intptr_t Offset(const BiSymbol* member) const { return member->kindWords.variable.offset; }
  intptr_t InstanceSize() const { return class_->kindWords.type.instanceSize; }
  intptr_t Alignment() const { return class_->kindWords.type.alignment; }

  BiSymbol* class_ = nullptr;
  std::deque<BaseClassEntry> bases_;
};

TEST_F(ClassLayoutTest, MembersFollowTheBaseReferenceAtTheirAlignment) {
  // Class with one base, then Double, then Integer.
  struct Record {
    void* base;
    double d;
    int16_t i;
  };
  AddBase(0);
  BiSymbol* d = Place(kTypeDouble);
  EXPECT_EQ(Offset(d), static_cast<intptr_t>(offsetof(Record, d)));
  EXPECT_EQ(InstanceSize(), 16);
  EXPECT_EQ(Alignment(), static_cast<intptr_t>(alignof(double)));
  BiSymbol* i = Place(kTypeInteger);
  EXPECT_EQ(Offset(i), static_cast<intptr_t>(offsetof(Record, i)));
  // The Integer follows the Double at 16, and the 18 bytes used are rounded up to the alignment of
  // 8, giving 24.
  EXPECT_EQ(InstanceSize(), static_cast<intptr_t>(sizeof(Record)));
}

TEST_F(ClassLayoutTest, LaterMemberTakesAFreeGap) {
  // Integer, Double, Long: the Long fits into the gap before the Double.
  struct Record {
    void* base;
    int16_t i;
    int32_t l;
    double d;
  };
  AddBase(0);
  BiSymbol* i = Place(kTypeInteger);
  BiSymbol* d = Place(kTypeDouble);
  EXPECT_EQ(InstanceSize(), 24);
  // The base takes 0 to 7, the Integer 8 and 9, the Double 16 to 23. The Long fits at 12, so the
  // record stays at 24 bytes.
  BiSymbol* l = Place(kTypeLong);
  EXPECT_EQ(Offset(i), static_cast<intptr_t>(offsetof(Record, i)));
  EXPECT_EQ(Offset(l), static_cast<intptr_t>(offsetof(Record, l)));
  EXPECT_EQ(Offset(d), static_cast<intptr_t>(offsetof(Record, d)));
  EXPECT_EQ(InstanceSize(), static_cast<intptr_t>(sizeof(Record)));
}

TEST_F(ClassLayoutTest, NoMemberOverlapsABaseAddedAtTheEnd) {
  // A member first, then a base imported at the end of the record: the
  // next member must not take the base reference's place.
  BiSymbol* first = Place(kTypeDouble);
  AddBase(static_cast<int32_t>(InstanceSize()));
  BiSymbol* next = Place(kTypeLong);
  EXPECT_EQ(Offset(first), 0);
  // The Double takes 0 to 7 and the base 8 to 15, so the Long goes to 16; its end at 20 is rounded
  // up to 24.
  EXPECT_EQ(Offset(next), 2 * kPointerLayout.size);
  EXPECT_EQ(InstanceSize(), 24);
}

TEST_F(ClassLayoutTest, FixedStringAndDescriptorSlotsTakeTheirOwnAlignment) {
  BiSymbol* fixed = NewSymbol(kSymbolVariable, kTypeString, 3);
  fixed->flags |= kFlagFixedString;
  BiSymbol* dynamic = NewSymbol(kSymbolVariable, kTypeArray, 0);
  dynamic->typeSymbol = BuiltinTypeSymbol(kTypeInteger);
  dynamic->flags |= kFlagDynamicArray;
  Place(kTypeInteger);
  Place(fixed);
  Place(dynamic);
  // Past an occupied place the next one is tried 4 bytes on.
  EXPECT_EQ(Offset(fixed), 4);
  EXPECT_EQ(TypeAlignment(fixed), 1);
  // The fixed string occupies 4 to 6, so the first free byte is 7 and the descriptor is aligned up
  // to 8. Its 40 bytes end at 48, which is already a multiple of 8.
  EXPECT_EQ(Offset(dynamic), AlignUp(7, kArrayDescriptorLayout.alignment));
  EXPECT_EQ(InstanceSize(), AlignUp(8 + kArrayDescriptorLayout.size, 8));
  EXPECT_EQ(Alignment(), kArrayDescriptorLayout.alignment);
}

TEST_F(ClassLayoutTest, RecordBeyond31BitsIsTypeSizeTooLarge) {
  BiSymbol* fixed = NewSymbol(kSymbolVariable, kTypeString, INT32_MAX - 1);
  fixed->flags |= kFlagFixedString;
  Place(kTypeLong);
  Place(fixed);
  EXPECT_EQ(Messages(), (std::vector<int32_t>{-145}));
  // The refused string must leave the record as the Long made it, 4 bytes long.
  EXPECT_EQ(InstanceSize(), 4);
}

}  // namespace

namespace {

// A class registry that knows the classes "Known" and "Widget" (derived
// from Component) and records what is asked of it.
struct RegistryLog {
  std::vector<ZuRefObject*> adapters;  // NULL: removal
  std::vector<std::string> constants;
  bool bindingDuringImport = false;
};

// Static, so that the registry functions below, which capture nothing, can reach it.
RegistryLog& Log() {
  static RegistryLog log;
  return log;
}

// Built once, on first use, by a lambda that is called on the spot. It has to be static because
// the engine services keep a pointer to it after SetUp has returned.
const ZbiRegistryServices& FakeRegistry() {
  static ZbiRegistryServices registry = [] {
    ZbiRegistryServices services{};
    services.importClass = [](ZiDecl*, const char* name, const RegistryDeclarers&, BiSymbol*) {
      // Noted during the call, because the flag is down again by the time a test could look.
      Log().bindingDuringImport = BindingRestoredSymbols();
      return std::string(name) == "Known" || std::string(name) == "Widget" ? 0 : -1;
    };
    services.classDerivesFrom = [](ZiDecl*, const char* className, const char* baseName) {
      return std::string(className) == "Widget" && std::string(baseName) == "Component";
    };
    services.useAdapter = [](ZiDecl*, ZuRefObject* adapter) { Log().adapters.push_back(adapter); };
    services.importConstant = [](const char* name, ZiDecl*, RegistryConstantDeclarer,
                                 BiSymbol*) {
      Log().constants.push_back(name);
      return 0;
    };
    return services;
  }();
  return registry;
}

class ClassKindTest : public DeclarationTest {
protected:
  void SetUp() override {
    DeclarationTest::SetUp();
    Log() = {};
    ZuEngineServices services = ZuGetEngineServices();
    services.registry = &FakeRegistry();
    ZuSetEngineServices(services);
  }

  // Binding goes by the name, so the symbol needs one; the literal is not copied.
  BiSymbol* RestoredClass(const char* name) {
    BiSymbol* symbol = NewType(kTypeObject, 8);
    symbol->name = const_cast<char*>(name);
    return symbol;
  }
};

TEST_F(ClassKindTest, RestoredClassIsImportedWithItsLibraryOnTheSearchList) {
  static char library;
  BiSymbol* known = RestoredClass("Known");
  known->registryOwner = reinterpret_cast<ZuRefObject*>(&library);
  BindClassKind(known);
  EXPECT_TRUE(Log().bindingDuringImport);
  EXPECT_FALSE(BindingRestoredSymbols());
  // The order matters: the library is put in place for the import and then taken back with a null
  // adapter, so it does not affect later lookups.
  EXPECT_EQ(Log().adapters,
            (std::vector<ZuRefObject*>{reinterpret_cast<ZuRefObject*>(&library), nullptr}));
  EXPECT_FALSE(known->flags & kFlagDeclaredOnly);
  EXPECT_EQ(known->classFlags, 0u);
}

TEST_F(ClassKindTest, RestoredClassesAreClassifiedByName) {
  // Form, MDIForm and Component get their flag from the name alone and stay declared only, since
  // the registry does not import them. Widget is imported and gets its flag by deriving from
  // Component. Unknown fails to import and has no flag.
  const struct {
    const char* name;
    uint32_t classFlags;
    bool declaredOnly;
  } cases[] = {
      {"Form", kClassForm, true},        {"MDIForm", kClassMdiForm, true},
      {"Component", kClassComponent, true}, {"Widget", kClassComponent, false},
      {"Unknown", 0, true},
  };
  for (const auto& c : cases) {
    BiSymbol* symbol = RestoredClass(c.name);
    BindClassKind(symbol);
    EXPECT_EQ(symbol->classFlags, c.classFlags) << c.name;
    EXPECT_EQ((symbol->flags & kFlagDeclaredOnly) != 0, c.declaredOnly) << c.name;
  }
  BiSymbol* pointer = RestoredClass("GenericFunctionPointer");
  BindClassKind(pointer);
  // This name does not remain a class: it becomes a plain address type without a type symbol.
  EXPECT_EQ(pointer->typeCode, kTypeAddress);
  EXPECT_EQ(pointer->typeSymbol, nullptr);
  EXPECT_TRUE(pointer->flags & kFlagExternal);
}

TEST_F(ClassKindTest, ParentlessVariableIsBoundToItsRegistryConstant) {
  BiSymbol* constant = NewSymbol(kSymbolVariable, kTypeObject);
  constant->name = const_cast<char*>("Application");
  BiSymbol* member = NewSymbol(kSymbolVariable, kTypeObject);
  member->name = const_cast<char*>("Member");
  // The parent marks this variable as a class member, so the registry must not be asked for it;
  // the log therefore holds just the name of the variable without a parent.
  member->parent = RestoredClass("Owner");
  BindClassKind(constant);
  BindClassKind(member);
  EXPECT_EQ(Log().constants, (std::vector<std::string>{"Application"}));
}

}  // namespace
