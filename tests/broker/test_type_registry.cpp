/*
 * Checks how types get their registry numbers, how they compare, and how they allocate. Built-in
 * types sit at fixed low indexes with gaps between them, while other types take numbers from 128
 * upward out of one count that all brokers in the process share. A type equal to an earlier one
 * takes over that one's index, so equality and numbering are tested together. Several tests depend
 * on the order in which RegistryIndex is first called, and expect relative numbers such as index +
 * 1, because earlier tests in the same process may already have used some.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "broker/zyncharacter.h"
#include "broker/zynfundamental.h"
#include "foundation/zuclass.h"
#include "tests/broker/type_fixture.h"

namespace {

// A type of no family: converts nothing, allocates through a counting
// allocator.
class PlainType : public ZynType {
public:
  // A null allocator is handed on as it is; the last test shows that such a type then uses the
  // broker's default.
  explicit PlainType(const char* name, const ZynAllocatorInfo* allocator = nullptr)
      : ZynType(ZuIntern(name), ZynTypeOpaque) {
    SetAllocator(allocator);
  }
  // In these tests 0 means no conversion, 1 one that holds, and -1 one that depends on the value.
  int32_t CanConvertFrom(ZynType*, uint32_t) override { return 0; }
  // Zero would mean success; 1 is the kind the other type tests also expect when two types do not
  // convert.
  int32_t ConvertFrom(ZynType*, void*, void*, int32_t, uint32_t, intptr_t) override { return 1; }
};

// Both counters are shared by the whole process, so a test resets them before it measures.
std::vector<size_t> g_allocations;
int g_frees = 0;
void* CountingAllocate(size_t size) {
  // Records the size the type asked for, which may differ from what its caller passed.
  g_allocations.push_back(size);
  return std::malloc(size);
}
void CountingFree(void* block) {
  // Counts before looking at the block, so a null passed on to this function would show up as
  // well.
  ++g_frees;
  std::free(block);
}

using TypeRegistryTest = TypeTest;

TEST_F(TypeRegistryTest, BuiltInEntries) {
  constexpr int32_t kPointer = sizeof(void*);
  // The size also serves as the expected alignment: the two agree in each row, including 0 for
  // Void.
  struct Entry {
    int32_t index;
    const char* name;
    const char* className;
    uint8_t code;
    uint32_t codeWord;
    int32_t size;
  } entries[] = {
      {0, "Void", "ZynFundamental", 0x2F, 0, 0},
      {1, "SignedLong", "ZynFundamental", 0x2F, 7, 4},
      {2, "UnsignedLong", "ZynFundamental", 0x2F, 8, 4},
      {3, "SignedInt", "ZynFundamental", 0x2F, 5, 4},
      {4, "UnsignedInt", "ZynFundamental", 0x2F, 6, 4},
      {5, "SignedShort", "ZynFundamental", 0x2F, 3, 2},
      {6, "UnsignedShort", "ZynFundamental", 0x2F, 4, 2},
      {7, "SignedByte", "ZynFundamental", 0x2F, 1, 1},
      {8, "UnsignedByte", "ZynFundamental", 0x2F, 2, 1},
      {9, "Float", "ZynFundamental", 0x2F, 9, 4},
      {10, "Double", "ZynFundamental", 0x2F, 10, 8},
      {11, "LongDouble", "ZynFundamental", 0x2F, 11, 8},
      {12, "char", "ZynMultiByteChar", 0x21, 1, 1},
      {13, "wchar_t", "ZynWideChar", 0x21, 4, 2},
  };
  (void)kPointer;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    ZynType* type = Builtin(e.index);
    // An assert, because the lines below dereference the pointer.
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->Name()->Text(), e.name);
    EXPECT_STREQ(type->GetClassDescriptor()->Name(), e.className);
    EXPECT_EQ(type->Code(), e.code);
    EXPECT_EQ(type->CodeWord(), e.codeWord);
    EXPECT_EQ(type->Size(), e.size);
    EXPECT_EQ(type->Alignment(), e.size);
    EXPECT_EQ(type->RegistryIndex(), e.index);
    EXPECT_TRUE(type->HasState(ZynStateShared));
    // A type found by index comes with a hold that the caller must release, as done two lines
    // below. The check between them is an EXPECT, so the release runs even when it fails.
    ZynType* registered = broker_->TypeRegistry()->TypeByIndex(e.index);
    EXPECT_EQ(registered, type);
    ZynRelease(registered);
  }
  // For the fundamental types the index and the sub code are the same number.
  for (int32_t sub = 0; sub < ZynSubCount; ++sub)
    EXPECT_EQ(static_cast<ZynFundamental*>(Builtin(sub))->SubCode(), sub);
  // The character types reuse the sub code of the integer of their size: 7 is SignedByte's and 6
  // is UnsignedShort's.
  EXPECT_EQ(static_cast<ZynFundamental*>(Builtin(ZynIndexChar))->SubCode(), 7);
  EXPECT_EQ(static_cast<ZynFundamental*>(Builtin(ZynIndexWideChar))->SubCode(), 6);
}

TEST_F(TypeRegistryTest, EmptySlotsAndOutOfRangeIndexesHaveNoType) {
  // Covers a negative index, gaps in the built-in range, the last number below the registered ones
  // (127), and 128, which belongs to registered types and so is no built-in either.
  for (int32_t index : {-1, 14, 19, 25, 29, 32, 127, 128})
    EXPECT_EQ(ZynBuiltInType(index), nullptr) << index;
  EXPECT_EQ(broker_->TypeRegistry()->TypeByIndex(14), nullptr);
}

TEST_F(TypeRegistryTest, EqualTypesShareAnIndexAndANewNameGetsANewOne) {
  Held<ZynFundamental> first(new ZynFundamental(ZuIntern("Money"), nullptr, ZynCodeInt32, -1));
  Held<ZynFundamental> copy(new ZynFundamental(ZuIntern("Money"), nullptr, ZynCodeInt32, -1));
  Held<ZynFundamental> other(new ZynFundamental(ZuIntern("Cash"), nullptr, ZynCodeInt32, -1));
  // Asked of the first type before the copy, so the first is the one entered.
  const int32_t index = first->RegistryIndex();
  EXPECT_GE(index, ZynFirstRegisteredIndex);
  EXPECT_EQ(copy->RegistryIndex(), index);
  // Only one higher: the copy in between used up no number.
  EXPECT_EQ(other->RegistryIndex(), index + 1);
  // The copy was not entered: the index names the first.
  ZynType* registered = broker_->TypeRegistry()->TypeByIndex(index);
  EXPECT_EQ(registered, first.get());
  ZynRelease(registered);
  // A type equal to a built-in shares its index.
  Held<ZynFundamental> again(new ZynFundamental(ZuIntern("SignedLong"), nullptr, ZynCodeLong32, -1));
  EXPECT_EQ(again->RegistryIndex(), 1);
}

TEST_F(TypeRegistryTest, AnIndexIsNeverGivenTwice) {
  int32_t index = -1;
  {
    // The inner scope drops the only hold here, and the lookup after it finds nothing, so being
    // registered does not keep a type alive.
    Held<PlainType> gone(new PlainType("Gone"));
    index = gone->RegistryIndex();
  }
  EXPECT_EQ(broker_->TypeRegistry()->TypeByIndex(index), nullptr);
  Held<PlainType> again(new PlainType("Gone"));
  // The name is the same as before, yet the freed number is not handed out again.
  EXPECT_EQ(again->RegistryIndex(), index + 1);
  // Another broker's registry continues the same count.
  auto second = std::make_unique<ZynBroker>();
  Held<PlainType> elsewhere(new PlainType("Elsewhere"));
  EXPECT_EQ(second->TypeRegistry()->Register(elsewhere.get()), index + 2);
}

TEST_F(TypeRegistryTest, ATypeOutlivingItsRegistryKeepsItsIndex) {
  Held<PlainType> type(new PlainType("Survivor"));
  // Read while the registry still exists; after the reset the type must answer with the number it
  // was given.
  const int32_t index = type->RegistryIndex();
  broker_.reset();
  EXPECT_EQ(type->RegistryIndex(), index);
}

TEST_F(TypeRegistryTest, ATypeSharingTheIndexOfAnEqualOneOutlivesTheRegistry) {
  Held<PlainType> first(new PlainType("Twin"));
  Held<PlainType> copy(new PlainType("Twin"));
  const int32_t index = first->RegistryIndex();
  EXPECT_EQ(copy->RegistryIndex(), index);
  // Neither type may reach the registry once it is gone (the copy was
  // never entered in it).
  broker_.reset();
  EXPECT_EQ(copy->RegistryIndex(), index);
  EXPECT_EQ(first->RegistryIndex(), index);
}

TEST_F(TypeRegistryTest, TheFirstRegisteredTypesOfAProcessTake128Then129) {
  // In this style the child process runs the test binary afresh, so its count starts at 128
  // whatever tests ran before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Held<PlainType> first(new PlainType("First"));
        Held<PlainType> second(new PlainType("Second"));
        std::exit(first->RegistryIndex() == 128 && second->RegistryIndex() == 129 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TypeRegistryTest, EqualityIsStructural) {
  Held<PlainType> type(new PlainType("Thing"));
  // Identity is enough for equality; the size of -1 below shows that this type has no layout.
  EXPECT_EQ(type->Equals(type.get()), 1);  // even with nothing laid out
  EXPECT_EQ(type->Size(), -1);
  EXPECT_EQ(type->Equals(nullptr), 0);
  Held<PlainType> twin(new PlainType("Thing"));
  EXPECT_EQ(type->Equals(twin.get()), 1);
  // The external name takes part in the comparison, so a change to it alone separates the twins.
  twin->SetExternalName(ZuWString(u"elsewhere"));
  EXPECT_EQ(type->Equals(twin.get()), 0);
  static const ZynAllocatorInfo other{&std::malloc, &std::free, ZuIntern("other heap")};
  Held<PlainType> otherHeap(new PlainType("Thing", &other));
  // The class and name still match here; the allocator makes the difference.
  EXPECT_EQ(type->Equals(otherHeap.get()), 0);
  Held<ZynFundamental> number(new ZynFundamental(ZuIntern("Thing"), nullptr, ZynCodeInt32, -1));
  EXPECT_EQ(type->Equals(number.get()), 0);
}

TEST_F(TypeRegistryTest, AllocationTakesAtLeastOneByte) {
  static const ZynAllocatorInfo counting{&CountingAllocate, &CountingFree, ZuIntern("counting")};
  Held<PlainType> type(new PlainType("Block", &counting));
  // Cleared after the type is built, so that only the calls below are counted.
  g_allocations.clear();
  g_frees = 0;
  void* block = type->Allocate(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(g_allocations, std::vector<size_t>{1});
  type->Deallocate(block);
  type->Deallocate(nullptr);
  // Two calls but one free: a null block never reaches the allocator.
  EXPECT_EQ(g_frees, 1);
  // Without an allocator of its own a type takes the broker's.
  Held<PlainType> plain(new PlainType("Plain"));
  EXPECT_EQ(plain->Allocator()->name, broker_->DefaultAllocator().name);
}

}  // namespace
