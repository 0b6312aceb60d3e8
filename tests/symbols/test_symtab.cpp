/*
 * Checks the tables that symbols are found through: the object table, which maps numbers to tagged
 * addresses, and the name tables, which chain symbols by hashed name. The tests share both, so
 * they clean up after themselves: object numbers are collected and cleared in TearDown, and
 * symbols on a test's stack are unlinked before they go. The object tests go from address to
 * number and back under different tags. The name tests begin with the hash and the comparison that
 * the buckets rest on, then link, find and unlink symbols in nested scopes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/zualloc.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_table.h"
#include "symtab_fixture.h"

namespace {

// Distinct addresses to number; never dereferenced.
std::vector<char> Markers(size_t count) { return std::vector<char>(count); }

// Takes back every slot the test numbered, so later tests see the table as
// it was.
class ObjectTableTest : public ::testing::Test {
protected:
  // A number may be in the list twice or already cleared by the test; clearing an empty slot again
  // does no harm.
  void TearDown() override {
    for (int32_t number : numbered_) ClearObject(number);
  }
  // Adds the address if it has no number yet, and remembers the number for TearDown. Calls to
  // ObjectNumber that may add a slot should go through here.
  int32_t Number(const void* pointer, ObjectTag tag) {
    int32_t number = ObjectNumber(pointer, tag, true);
    numbered_.push_back(number);
    return number;
  }
  std::vector<int32_t> numbered_;
};

// Every free slot is filled first, so the table grows under the test's own
// numbers whatever earlier tests left in it.
TEST_F(ObjectTableTest, GrowsInStepsOf256AndNeverGivesZero) {
  char filler = 0;
  Number(&filler, kObjectStorage);  // the table exists from here on
  for (int32_t number = kPredefinedObjectNumbers + 1; number < ObjectTableCapacity(); ++number) {
    // An accessor answers null for a slot with another tag, so the slot counts as free only when
    // the three of them return null.
    if (ObjectSymbol(number) || ObjectStorage(number) || ObjectEntry(number)) continue;
    ASSERT_TRUE(PlaceObject(number, kObjectStorage, &filler));
    numbered_.push_back(number);
  }
  // With the table full, the first marker forces one growth and fills the first of 256 new slots;
  // the 257th forces the second. 512 markers are therefore enough.
  std::vector<char> markers = Markers(2 * 256);
  int32_t capacity = ObjectTableCapacity();
  int32_t growths = 0;
  for (char& marker : markers) {
    int32_t number = Number(&marker, kObjectStorage);
    ASSERT_GT(number, kPredefinedObjectNumbers) << "numbers up to 253 stay predefined";
    ASSERT_LT(number, ObjectTableCapacity());
    if (ObjectTableCapacity() != capacity) {
      EXPECT_EQ(ObjectTableCapacity(), capacity + 256);
      // Slots are numbered from 0, so the old capacity is the number of the first slot that the
      // growth added.
      EXPECT_EQ(number, capacity) << "the first new slot is taken";
      capacity = ObjectTableCapacity();
      if (++growths == 2) break;
    }
  }
  EXPECT_EQ(growths, 2);
  EXPECT_EQ(ObjectTableCapacity() % 256, 0);
}

TEST_F(ObjectTableTest, FindsANumberAgainAndReusesTheFirstEmptySlot) {
  std::vector<char> markers = Markers(3);
  int32_t first = Number(&markers[0], kObjectStorage);
  int32_t second = Number(&markers[1], kObjectStorage);
  EXPECT_NE(first, second);
  EXPECT_EQ(ObjectNumber(&markers[0], kObjectStorage, false), first);
  EXPECT_EQ(ObjectNumber(&markers[0], kObjectStorage, true), first);
  EXPECT_EQ(ObjectNumber(&markers[2], kObjectStorage, false), 0) << "not added without add";
  ClearObject(first);
  EXPECT_EQ(ObjectNumber(&markers[0], kObjectStorage, false), 0);
  // The freed slot is taken again because it is the lowest empty one, so a number can come to mean
  // another address after ClearObject.
  EXPECT_EQ(Number(&markers[2], kObjectStorage), first);
  EXPECT_EQ(ObjectNumber(nullptr, kObjectStorage, true), 0);
}

// A number read from a file must never turn a storage block or a native
// entry into a symbol.
TEST_F(ObjectTableTest, SlotsAnswerOnlyUnderTheirOwnTag) {
  std::vector<char> markers = Markers(2);
  int32_t storage = Number(&markers[0], kObjectStorage);
  int32_t entry = Number(&markers[1], kObjectEntry);
  EXPECT_EQ(ObjectSymbol(storage), nullptr);
  EXPECT_EQ(ObjectStorage(storage), &markers[0]);
  EXPECT_EQ(ObjectEntry(storage), nullptr);
  EXPECT_EQ(ObjectSymbol(entry), nullptr);
  EXPECT_EQ(ObjectStorage(entry), nullptr);
  EXPECT_EQ(ObjectEntry(entry), &markers[1]);
  EXPECT_EQ(ObjectNumber(&markers[0], kObjectSymbol, false), 0);

  auto* symbol = reinterpret_cast<BiSymbol*>(&markers[0]);
  EXPECT_FALSE(PlaceObject(storage, kObjectSymbol, symbol)) << "a storage slot refuses a symbol";
  EXPECT_EQ(ObjectStorage(storage), &markers[0]);
  // Zero, a negative number, the first number past the end and the largest one must give null
  // instead of reading outside the table.
  for (int32_t number : {0, -1, ObjectTableCapacity(), INT32_MAX}) {
    EXPECT_EQ(ObjectSymbol(number), nullptr) << number;
    EXPECT_EQ(ObjectStorage(number), nullptr) << number;
  }
}

TEST_F(ObjectTableTest, PlaceObjectGrowsToTheMultipleOf256AboveTheNumber) {
  char marker = 0;
  // Lies more than one step of 256 beyond the end, so a single growth step would not reach it.
  // With a capacity of 512 the number is 812, and (812 / 256 + 1) * 256 gives 1024.
  int32_t number = ObjectTableCapacity() + 300;
  ASSERT_TRUE(PlaceObject(number, kObjectStorage, &marker));
  numbered_.push_back(number);
  EXPECT_EQ(ObjectTableCapacity(), (number / 256 + 1) * 256);
  EXPECT_EQ(ObjectStorage(number), &marker);
  EXPECT_EQ(ObjectNumber(&marker, kObjectStorage, false), number);

  char replacement = 0;
  EXPECT_TRUE(PlaceObject(number, kObjectStorage, &replacement)) << "same tag: replaced";
  EXPECT_EQ(ObjectStorage(number), &replacement);
  EXPECT_FALSE(PlaceObject(0, kObjectStorage, &marker));
  EXPECT_FALSE(PlaceObject(-5, kObjectStorage, &marker));
}

TEST_F(ObjectTableTest, SymbolObjectNumberIsAssignedOnce) {
  BiSymbol symbol = {};
  // The first call adds the symbol and stores the number in it; the second returns the same
  // number, so the symbol does not take another slot.
  int32_t number = SymbolObjectNumber(&symbol);
  numbered_.push_back(number);
  EXPECT_GT(number, 0);
  EXPECT_EQ(symbol.objectNumber, number);
  EXPECT_EQ(SymbolObjectNumber(&symbol), number);
  EXPECT_EQ(ObjectSymbol(number), &symbol);
}

// The count of slots in use follows every road that fills or empties one:
// a replacement under the same tag, a refused tag, a NULL placed, a clear.
TEST_F(ObjectTableTest, SlotsInUseCountsEveryFillingAndEmptying) {
  std::vector<char> markers = Markers(3);
  // Other tests may have left slots filled, so the expectations below are relative to this count.
  const int32_t before = ObjectSlotsInUse();
  const int32_t added = Number(&markers[0], kObjectStorage);
  // Placing beyond the end also makes the table grow. The new empty slots must not be counted: the
  // two objects give before + 2, whatever the capacity has become.
  const int32_t placed = ObjectTableCapacity() + 10;
  ASSERT_TRUE(PlaceObject(placed, kObjectEntry, &markers[1]));
  numbered_.push_back(placed);
  EXPECT_EQ(ObjectSlotsInUse(), before + 2);
  EXPECT_TRUE(PlaceObject(placed, kObjectEntry, &markers[2]));
  EXPECT_FALSE(PlaceObject(added, kObjectSymbol, reinterpret_cast<BiSymbol*>(&markers[2])));
  EXPECT_EQ(ObjectSlotsInUse(), before + 2);
  EXPECT_TRUE(PlaceObject(placed, kObjectEntry, nullptr));
  EXPECT_EQ(ObjectSlotsInUse(), before + 1);
  ClearObject(added);
  // The second clear finds the slot empty and must not lower the count again.
  ClearObject(added);
  EXPECT_EQ(ObjectSlotsInUse(), before);
}

TEST(NameHashTest, FoldsAsciiLettersOnly) {
  EXPECT_EQ(NameHash(""), 0u);
  // Each step multiplies by 32 and adds the next byte: 97 * 32 + 98 = 3202.
  EXPECT_EQ(NameHash("ab"), 97u * 32 + 98);
  EXPECT_EQ(NameHash("AB"), NameHash("ab"));
  EXPECT_EQ(NameBucket("Integer"), NameBucket("INTEGER"));
  // Bytes above 127 count as unsigned and are not folded.
  EXPECT_EQ(NameHash("\xC3\x84"), 0xC3u * 32 + 0x84);
  // These are the UTF-8 bytes of a capital and a small A umlaut. They differ by the case bit, yet
  // stay different names because folding stops at ASCII.
  EXPECT_NE(NameHash("\xC3\x84"), NameHash("\xC3\xA4"));
  // Unsigned 32-bit arithmetic, the bucket modulo 523.
  const char* longName = "AVeryLongProcedureNameThatOverflowsTheHash";
  // The expected value is worked out here independently. Each step shifts by 5 bits, so a
  // character seven or more places before the last has been shifted out of the 32 bits, and the
  // overflow must wrap.
  uint32_t expected = 0;
  for (const char* c = longName; *c != 0; ++c)
    expected = expected * 32 + static_cast<unsigned char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
  EXPECT_EQ(NameHash(longName), expected);
  EXPECT_EQ(NameBucket(longName), static_cast<int32_t>(expected % 523));
}

// Comparison and hash have to fold alike: if two names compared equal but hashed differently, a
// lookup would search the wrong bucket.
TEST(NameHashTest, NamesCompareWithTheHashFolding) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Integer", "iNTEGER", true},   {"Count", "Counter", false}, {"", "", true},
      {"_Tally_Count", "_TALLY_COUNT", true}, {"\xC3\x84", "\xC3\xA4", false},
      {"\xC3\x84", "\xC3\x84", true}, {"a", nullptr, false},      {nullptr, nullptr, true},
      {"[", "{", false},  // 0x5B and 0x7B differ by the case bit but are not letters
  };
  for (const Case& c : cases) EXPECT_EQ(NamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

using NameTableTest = SymbolTablesTest;

TEST_F(NameTableTest, ChainsStaySortedByLevelNewestAmongEqualsFirst) {
  struct Linked {
    int32_t level;
    BiSymbol symbol;
  };
  Linked linked[] = {{kScopeModule, {}}, {kScopeProcedure, {}}, {kScopeProgram, {}},
                     {kScopeModule, {}}, {kScopePredefined, {}}};
  for (Linked& entry : linked) {
    // The five symbols get their name from this one expression and so share its address. The
    // filter below relies on that to skip other names in the same bucket.
    entry.symbol.name = const_cast<char*>("Ordered_Name");
    entry.symbol.scopeLevel = entry.level;
    LinkNameInLevelOrder(&entry.symbol);
  }
  std::vector<BiSymbol*> chain;
  for (BiSymbol* entry = SymbolNameTables().others[NameBucket("Ordered_Name")]; entry != nullptr;
       entry = entry->next)
    if (entry->name == linked[0].symbol.name) chain.push_back(entry);
  // The innermost level comes first: procedure, then the two module entries with the later linked
  // [3] before [0], then program and predefined.
  const std::vector<BiSymbol*> expected = {&linked[1].symbol, &linked[3].symbol,
                                           &linked[0].symbol, &linked[2].symbol,
                                           &linked[4].symbol};
  EXPECT_EQ(chain, expected);
  // The symbols are locals of this test, so they must leave the chain before the array goes away.
  for (Linked& entry : linked) UnlinkName(&entry.symbol);
  EXPECT_EQ(FindNameInModule(nullptr, "Ordered_Name"), nullptr);
}

TEST_F(NameTableTest, UnlinkAndRelink) {
  EnterModule("M");
  BiSymbol* symbol = Declare("Gone", kSymbolVariable, kStorageModule);
  UnlinkName(symbol);
  EXPECT_EQ(symbol->next, nullptr);
  EXPECT_EQ(Find("Gone"), nullptr);
  UnlinkName(symbol);  // not there: nothing happens
  RelinkName(symbol);
  EXPECT_EQ(Find("Gone"), symbol);

  // Types and other names live in separate tables, and RelinkName picks the table by the symbol's
  // kind.
  BiSymbol* type = Declare("Shape", kSymbolType, kStorageNone);
  UnlinkName(type);
  RelinkName(type);
  EXPECT_EQ(Find("Shape"), nullptr) << "a type goes back to the types table";
  EXPECT_EQ(SymbolNameTables().types[NameBucket("Shape")], type);
}

TEST_F(NameTableTest, UnlinkScopeSymbolsTakesOutOnlyThatScopesNames) {
  BiSymbol* module = EnterModule("M");
  BiSymbol* kept = Declare("Kept", kSymbolVariable, kStorageModule);
  BiSymbol* procedure = Declare("Work", kSymbolProcedure, kStorageNone);
  EnterDeclarationScope(procedure, kScopeProcedure);
  BiSymbol* a = Declare("LocalA", kSymbolVariable, kStorageFrame);
  BiSymbol* b = Declare("LocalB", kSymbolVariable, kStorageFrame);
  UnlinkScopeSymbols(nullptr);
  EXPECT_EQ(Find("LocalA"), a);
  // Removes the names declared in the procedure, but not the procedure's own name, which belongs
  // to the module.
  UnlinkScopeSymbols(procedure);
  EXPECT_EQ(Find("LocalA"), nullptr);
  EXPECT_EQ(Find("LocalB"), nullptr);
  EXPECT_EQ(a->next, nullptr);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(FindNameInModule(module, "Kept"), kept);
  EXPECT_EQ(FindNameInModule(module, "Work"), procedure);
  FreeUnlinked(a);
  FreeUnlinked(b);
}

TEST_F(NameTableTest, FindTypeNameMatchesProgramOwnerAndModule) {
  BiSymbol* module = EnterModule("M");
  // The symbol is built without Declare, so the program, module and level that place it are filled
  // in by hand before linking.
  BiSymbol* moduleType = NewSymbol("Point", kSymbolType);
  moduleType->program = CurrentProgram();
  moduleType->module = module;
  moduleType->scopeLevel = kScopeModule;
  RelinkName(moduleType);
  EXPECT_EQ(FindTypeName("POINT", nullptr, module, -1), moduleType);
  EXPECT_EQ(FindTypeName("Point", nullptr, nullptr, -1), nullptr) << "another module";
  int owner = 0;
  EXPECT_EQ(FindTypeName("Point", reinterpret_cast<ZuRefObject*>(&owner), module, -1), nullptr);
  EXPECT_EQ(FindTypeName("Point", nullptr, module, NameBucket("Point")), moduleType);
  RestoreCurrentScope();
  EXPECT_EQ(FindTypeName("Point", nullptr, module, -1), nullptr) << "another program";
  // Predefined copies answer in every program.
  EXPECT_NE(FindTypeName("Integer", nullptr, nullptr, -1), nullptr);

  // Takes the type out of its chain through the link that points to it, which also works at the
  // head. The loop has no end check, so the type must still be in this bucket.
  BiSymbol** link = &SymbolNameTables().types[NameBucket("Point")];
  while (*link != moduleType) link = &(*link)->next;
  *link = moduleType->next;
  ZuFree(moduleType->name);
  ZuFree(moduleType);
}

TEST_F(NameTableTest, NamespaceNamesAreKeptPerOwner) {
  int ownerA = 0, ownerB = 0, library = 0;
  auto* a = reinterpret_cast<ZuRefObject*>(&ownerA);
  auto* b = reinterpret_cast<ZuRefObject*>(&ownerB);
  std::string name = "Space_" + program_;
  EXPECT_EQ(FindNamespaceName(name.c_str(), a, false), nullptr);
  BiSymbol* created = FindNamespaceName(name.c_str(), a, true);
  ASSERT_NE(created, nullptr);
  EXPECT_NE(created->name, name.c_str()) << "the name is copied";
  EXPECT_EQ(created->kind, kSymbolNamespace);
  EXPECT_EQ(FindNamespaceName(name.c_str(), a, false), created);
  EXPECT_EQ(FindNamespaceName(name.c_str(), b, false), nullptr);

  // Set so that the definition below has something to clear: it must turn the existing external
  // name into a defined one, not create a second symbol.
  created->flags |= kFlagExternal;
  BiSymbol* defined =
      DefineNamespaceName(name.c_str(), reinterpret_cast<ZuRefObject*>(&library), a);
  EXPECT_EQ(defined, created);
  EXPECT_EQ(defined->scopeLevel, kScopeProgram);
  EXPECT_EQ(defined->storageClass, kStoragePublic);
  EXPECT_EQ(defined->kindWords.namespaceName.classLibrary, reinterpret_cast<ZuRefObject*>(&library));
  EXPECT_TRUE(defined->flags & kFlagDefined);
  EXPECT_FALSE(defined->flags & kFlagExternal);
  EXPECT_EQ(Find(name.c_str()), nullptr) << "namespace names are not other names";
}

TEST_F(NameTableTest, FindProgramVariableTakesProgramLevelVariablesOfTheCurrentProgram) {
  EnterModule("M");
  BiSymbol* variable = Declare("Total", kSymbolVariable, kStoragePublic);
  EXPECT_EQ(FindProgramVariable("Total"), nullptr) << "declared at module level";
  // Chains are sorted by level, so the level may change only while the symbol is unlinked;
  // relinking then puts it at its new place.
  UnlinkName(variable);
  variable->scopeLevel = kScopeProgram;
  RelinkName(variable);
  EXPECT_EQ(FindProgramVariable("TOTAL"), variable);
  RestoreCurrentScope();
  EXPECT_EQ(FindProgramVariable("Total"), nullptr);
}

}  // namespace
