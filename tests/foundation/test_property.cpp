#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/zualloc.h"
#include "foundation/zuproperty.h"
#include "foundation/zustring.h"
#include "foundation/zutypedvalue.h"

namespace {

// A value with a key that writes a 32-bit value of type code 3, or a Double.
class TestValue : public ZuPropertyValue {
public:
  TestValue(int32_t key, int32_t word) : key_(key), word_(word) {}
  TestValue(int32_t key, double number) : key_(key), isDouble_(true), number_(number) {}

  ZuExtensible* Principal() override { return nullptr; }
  void WriteTypedValue(ZuTypedValue& value) const override {
    if (isDouble_)
      value.SetDouble(number_);
    else
      value.SetWord(3, word_);
  }
  int32_t Key() const override { return key_; }

private:
  int32_t key_;
  int32_t word_ = 0;
  bool isDouble_ = false;
  double number_ = 0;
};

// Formats a value as "<type code>:<value as Long>".
class TestProperty : public ZuProperty {
public:
  using ZuProperty::ZuProperty;

  ZuExtensible* Principal() override { return nullptr; }
  void ListLinkedItems(ZuPtrArray&) const override {}
  void FormatValueText(const ZuTypedValue& value, ZuString& text) const override {
    text.Format("%d:%d", value.Type(), value.AsLong());
  }
};

std::string ValueText(const ZuProperty& property, int32_t key) {
  ZuString out("stale");
  property.GetValueText(out, key);
  return out.Text();
}

// Every test leaves no block behind.
class PropertyTest : public testing::Test {
protected:
  void SetUp() override { liveAtStart_ = ZuLiveBlockCount(); }
  void TearDown() override { EXPECT_EQ(ZuLiveBlockCount(), liveAtStart_) << "blocks leaked"; }

private:
  int64_t liveAtStart_ = 0;
};

TEST_F(PropertyTest, GetValueTextPicksTheLastValueOrTheFirstWithTheKey) {
  TestProperty property(10031);
  EXPECT_EQ(property.Kind(), 10031);
  EXPECT_EQ(ValueText(property, -1), "") << "no values";
  EXPECT_EQ(ValueText(property, 3), "") << "no values";

  TestValue first(3, 10), second(7, 20), third(3, 30), fourth(-1, 70000.9);
  for (TestValue* value : {&first, &second, &third}) property.Values().Append(value);

  const struct {
    int32_t key;
    const char* text;
  } cases[] = {
      {-1, "3:30"},  // the last value, whatever its key
      {3, "3:10"},   // the first of two with key 3
      {7, "3:20"},
      {9, ""},       // no value has the key
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueText(property, c.key), c.text) << "key " << c.key;

  // The value's own type reaches the formatter; a key -1 value is found by
  // position, not by its key.
  property.Values().Append(&fourth);
  EXPECT_EQ(ValueText(property, -1), "10:70000");
  EXPECT_EQ(ValueText(property, 7), "3:20");

  // A NULL last element is no value.
  property.Values().Append(nullptr);
  EXPECT_EQ(ValueText(property, -1), "");
}

TEST_F(PropertyTest, OptionSetHoldsTheFiveOptionItemsInOrder) {
  TestProperty option(ZuPropertyKindOption), compatibility(ZuPropertyKindOptionCompatibility),
      compare(ZuPropertyKindOptionCompare), base(ZuPropertyKindOptionBase),
      typeCheck(ZuPropertyKindOptionTypeCheck);
  TestValue one(0, 1);
  base.Values().Append(&one);
  const ZuOptionSet set(&option, &compatibility, &compare, &base, &typeCheck);

  const ZuProperty* items[] = {set.Option(), set.Compatibility(), set.Compare(), set.Base(),
                               set.TypeCheck()};
  const ZuProperty* expected[] = {&option, &compatibility, &compare, &base, &typeCheck};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(items[i], expected[i]) << i;
    EXPECT_EQ(items[i]->Kind(), 10031 + i) << i;
  }
  EXPECT_EQ(ValueText(*set.Base(), -1), "3:1");
  EXPECT_EQ(ValueText(*set.Compare(), -1), "");
}

}  // namespace
