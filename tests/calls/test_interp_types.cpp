/*
 * Checks the fixed tables between the interpreter and the registry: type codes to registry types,
 * calling conventions in both directions, and broker failure codes to Basic errors. Most tests
 * walk a table of cases, and conversions that may fail run inside RaisedBy, which yields the error
 * number or 0 when nothing was raised. The structures made for Currency and String are also
 * checked byte by byte.
 */
#include <gtest/gtest.h>

#include "broker/zynbroker.h"
#include "broker/zynstruct.h"
#include "broker/zyntyperegistry.h"
#include "calls/bicallfailure.h"
#include "calls/zbiinterptypes.h"
#include "foundation/bimessagenumbers.h"
#include "tests/calls/calls_environment.h"
#include "tests/values/value_test_fixture.h"
#include "values/typecodes.h"

namespace {

// The process's broker (which a broker test before may have ended) is
// made before the blocks are counted.
class InterpTypesTest : public ValueTest {
protected:
  void SetUp() override {
    ZynBroker::Acquire();
    ValueTest::SetUp();
  }
};

TEST_F(InterpTypesTest, EachTypeCodeHasItsRegistryType) {
  const struct {
    int32_t typeCode;
    const char* name;
  } cases[] = {
      {kTypeVariant, "VARIANT"},         {kTypeInteger, "SignedShort"},
      {kTypeInt32, "SignedLong"},        {kTypeLong, "SignedLong"},
      {kTypeSingle, "Float"},            {kTypeDouble, "Double"},
      {kTypeCurrency, "Currency"},       {kTypeString, "BiString"},
      {kTypeCString, "String"},          {kTypeObject, "ObjectReference"},
      {kTypeNone, "Void"},               {kTypeAddress, "GenericPointer"},
      {kTypeUserType, "GenericPointer"}, {kTypeArray, "GenericPointer"},
  };
  // The mapping cannot be turned round: Int32 and Long both give SignedLong, and an address, a
  // user type and an array all give GenericPointer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeCode);
    ZynType* type = nullptr;
    // The result is assigned inside the lambda, so type stays null if the conversion raises, and
    // the assertion below stops before the name is read.
    EXPECT_EQ(RaisedBy([&] { type = ZbiCvtFromInterpType(c.typeCode); }), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->Name()->Text(), c.name);
  }
  // No registry type stands for a code the interpreter gives no values.
  for (int32_t code : {0, 2, 3, int32_t{kTypeFixedString}, int32_t{kTypeAny}, 99})
    EXPECT_EQ(RaisedBy([&] { ZbiCvtFromInterpType(code); }), kInternalError) << code;
}

// The two structures are made once; a String is {text, length word} in 16
// bytes, its text allocator-owned ("String"), never a "bstring".
TEST_F(InterpTypesTest, SyntheticStructuresHaveTheInterpretersLayout) {
  auto* currency = static_cast<ZynStruct*>(ZbiCvtFromInterpType(kTypeCurrency));
  // Asking again must give the same pointer, so that callers may compare these types by address.
  EXPECT_EQ(currency, ZbiCvtFromInterpType(kTypeCurrency));
  EXPECT_EQ(currency->Size(), 8);
  // Currency is two 4-byte halves and not one 8-byte number, hence an alignment of 4 with a size
  // of 8.
  EXPECT_EQ(currency->Alignment(), 4);
  ASSERT_EQ(currency->MemberCount(), 2);
  EXPECT_STREQ(currency->Member(1)->name->Text(), "hi");
  EXPECT_EQ(currency->Member(1)->offset, 4);

  auto* text = static_cast<ZynStruct*>(ZbiCvtFromInterpType(kTypeString));
  EXPECT_EQ(text, ZbiBiStringType());
  // The text pointer fills the first 8 bytes and the length word starts at 8; the size is then a
  // multiple of the alignment, 16.
  EXPECT_EQ(text->Size(), 16);
  EXPECT_EQ(text->Alignment(), 8);
  ASSERT_EQ(text->MemberCount(), 2);
  EXPECT_STREQ(text->Member(0)->name->Text(), "pStr");
  EXPECT_EQ(text->Member(0)->offset, 0);
  EXPECT_EQ(text->Member(0)->type->RegistryIndex(), ZynIndexString);
  EXPECT_NE(text->Member(0)->type->RegistryIndex(), ZynIndexBString);
  EXPECT_STREQ(text->Member(1)->name->Text(), "uLen");
  EXPECT_EQ(text->Member(1)->offset, 8);
}

TEST_F(InterpTypesTest, CallingConventionsBothWays) {
  const struct {
    int32_t convention;
    // Conventions 1, 2 and 6 share the flags 0x41, so the way back cannot tell them apart and
    // answers 1.
    uint16_t flags;
  } cases[] = {{1, 0x41}, {2, 0x41}, {6, 0x41}, {3, 0xFFFE}, {4, 0xFFFF}, {5, 0x16A}};
  for (const auto& c : cases) {
    uint16_t flags = 0;
    EXPECT_EQ(RaisedBy([&] { flags = ZbiCvtFromInterpCallConv(c.convention); }), 0);
    EXPECT_EQ(flags, c.flags) << c.convention;
  }
  // An unknown word, also one whose high half is set, is an error of the
  // call, not of the process.
  for (int32_t convention : {0, 7, 4 | 0x10000, -1})
    EXPECT_EQ(RaisedBy([&] { ZbiCvtFromInterpCallConv(convention); }), kInternalError)
        << convention;

  // This direction raises nothing for flags it does not list: 0x1234 gives 1, whereas an unknown
  // convention in the other direction is an internal error.
  EXPECT_EQ(ZbiCvtToInterpCallConv(0x41), 1);
  EXPECT_EQ(ZbiCvtToInterpCallConv(0x8041), 1);
  EXPECT_EQ(ZbiCvtToInterpCallConv(0xFFFE), 3);
  EXPECT_EQ(ZbiCvtToInterpCallConv(0xFFFF), 4);
  EXPECT_EQ(ZbiCvtToInterpCallConv(0x16A), 5);
  EXPECT_EQ(ZbiCvtToInterpCallConv(0x1234), 1);
}

TEST(CallFailure, BrokerCodesBecomeBasicErrors) {
  const struct {
    // The second number matters for code 2, where it is itself the error: 17 stays 17 and 54 comes
    // out as kBadFileMode. The other rows pass 0 and are decided by the code alone.
    uint16_t code;
    uint32_t number;
    int32_t error;
  } cases[] = {
      {11, 0, kInsufficientMemory}, {41, 0, kObjectNotSet},    {50, 0, kMethodNotFound},
      {61, 0, kTypeMismatch},       {64, 0, kTypeMismatch},    {65, 0, kInvalidArgumentCount},
      {2, 17, 17},                  {2, 54, kBadFileMode},     {501, 0, kInvalidArgument},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CallFailureError(c.code, c.number), c.error) << c.code << " " << c.number;
}

}  // namespace
