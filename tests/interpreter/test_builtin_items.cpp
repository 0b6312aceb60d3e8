/*
 * Builds type descriptions by hand from symbols, lays a matching record out in a byte buffer and
 * checks which addresses, type codes and sizes AppendRecordItems collects. The fixture owns both
 * the symbols and the list, so a test only links symbols together and passes the address of the
 * list pointer. The resulting list is compared as one line of text, or item by item when it is
 * long.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "interpreter/bibuiltin_items.h"
#include "symbols/bisym.h"
#include "tests/values/value_test_fixture.h"
#include "values/biarray.h"
#include "values/typecodes.h"

// The record items of a value for Get # and Put #: one per scalar, the
// members of a user Type in order, the elements of arrays; never an array
// descriptor.

class RecordItemsTest : public ValueTest {
protected:
  void TearDown() override {
    for (BiSymbol* symbol : symbols_) {
      ZuFree(symbol->name);
      ZuFree(symbol);
    }
    // One ZuFree releases the list together with its items. This and the symbols must go before
    // the base class tears down.
    ZuFree(list_);
    ValueTest::TearDown();
  }

  BiSymbol* Symbol(int32_t kind, int32_t typeCode, int32_t size, uint32_t flags = 0) {
    BiSymbol* symbol = NewSymbol("s", kind);
    symbol->typeCode = typeCode;
    symbol->size = size;
    symbol->flags = flags;
    symbols_.push_back(symbol);
    return symbol;
  }

  // Chains the members through their own sibling fields in the order given, so a member symbol can
  // belong to one type only. The type's size stays 0; the expected items come from the members.
  BiSymbol* Type(const std::vector<BiSymbol*>& members) {
    BiSymbol* type = Symbol(kSymbolType, kTypeUserType, 0);
    BiSymbol** link = &type->kindWords.type.typeMembers;
    for (BiSymbol* member : members) {
      *link = member;
      link = &member->sibling;
    }
    return type;
  }

  BiSymbol* Member(int32_t typeCode, int32_t size, intptr_t offset, uint32_t flags = 0) {
    BiSymbol* member = Symbol(kSymbolTypeMember, typeCode, size, flags);
    member->kindWords.typeMember.offset = offset;
    return member;
  }

  // An array member of elements of that type.
  BiSymbol* ArrayMember(BiSymbol* element, int32_t size, intptr_t offset, uint32_t flags) {
    BiSymbol* member = Member(kTypeArray, size, offset, flags);
    member->typeSymbol = element;
    return member;
  }

  // Each item as "TypeCode/size@offset" from the base address.
  std::string Items(const void* base) const {
    std::string text;
    // A list that was never created gives an empty text.
    for (int32_t i = 0; list_ && i < list_->count; ++i) {
      const RecordItem& item = list_->Items()[i];
      const intptr_t offset = static_cast<const char*>(item.address) - static_cast<const char*>(base);
      text += (text.empty() ? "" : " ") + std::to_string(item.typeCode) + "/" +
              std::to_string(item.size) + "@" + std::to_string(offset);
    }
    return text;
  }

  RecordItemList* list_ = nullptr;

private:
  std::vector<BiSymbol*> symbols_;
};

TEST_F(RecordItemsTest, ATypeListsItsMembersAndTheElementsOfItsArrays) {
  BiSymbol* fixedFour = Symbol(kSymbolType, kTypeString, 4, kFlagFixedString);
  BiSymbol* inner = Type({Member(kTypeDouble, 8, 0)});
  alignas(8) unsigned char block[160] = {};
  alignas(8) unsigned char data[8] = {};
  // The descriptor lies inside the record at offset 56, but its elements lie outside, in data.
  // With 8 bytes of data and 4 per element, two items are expected, at data and data + 4.
  auto* filled = reinterpret_cast<ArrayDescriptor*>(block + 56);
  filled->elementSize = 4;
  filled->dataSize = 8;
  filled->data = data;
  BiSymbol* nested = Member(kTypeUserType, 8, 136);
  nested->typeSymbol = inner;
  BiSymbol* record = Type({
      Member(kTypeInteger, 2, 0),
      Member(kTypeString, 5, 2, kFlagFixedString),
      Member(kTypeVariant, 16, 8),
      Member(kTypeString, 16, 24),
      ArrayMember(Symbol(kSymbolType, kTypeLong, 4), 12, 40, kFlagArrayInPlace),
      ArrayMember(fixedFour, 40, 56, kFlagDynamicArray),
      ArrayMember(Symbol(kSymbolType, kTypeInteger, 2), 40, 96, kFlagDynamicArray),  // no data
      nested,
  });
  AppendRecordItems(record, block, &list_);
  const std::string dataOffset = std::to_string(data - block);
  const std::string secondOffset = std::to_string(data + 4 - block);
  // The in-place Long array has 12 / 4 = 3 elements, at 40, 44 and 48. A fixed-length string is
  // listed as 14 with its length, a plain String as 13 with size 0, like the Variant. The zeroed
  // descriptor at 96 adds nothing.
  EXPECT_EQ(Items(block), "4/2@0 14/5@2 1/0@8 13/0@24 6/4@40 6/4@44 6/4@48 14/4@" + dataOffset +
                              " 14/4@" + secondOffset + " 8/8@136");
}

TEST_F(RecordItemsTest, AnArrayWithoutDataAddsNothingAndALongArrayGrowsTheList) {
  ArrayDescriptor empty{};
  AppendRecordItems(ArrayMember(Symbol(kSymbolType, kTypeInteger, 2), 40, 0, kFlagDynamicArray), &empty,
                    &list_);
  // The list is made only when there is an item to hold.
  EXPECT_EQ(list_, nullptr);

  int16_t values[100] = {};
  // 200 bytes of 2-byte elements make 100 items, each pointing into values itself.
  AppendRecordItems(ArrayMember(Symbol(kSymbolType, kTypeInteger, 2), 200, 0, kFlagArrayInPlace), values,
                    &list_);
  ASSERT_NE(list_, nullptr);
  ASSERT_EQ(list_->count, 100);
  for (int32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(list_->Items()[i].address, &values[i]);
    EXPECT_EQ(list_->Items()[i].typeCode, kTypeInteger);
  }
}
