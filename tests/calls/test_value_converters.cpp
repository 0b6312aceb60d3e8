/*
 * Tests the converters that turn a value cell into a number, pointer, text or other cell. A cell
 * does not say what it holds: each call passes the type code along, and the code has to match the
 * member that was filled. Failures are raised as BASIC errors, and RaisedBy gives the number of
 * the error raised, or 0. Several tests also fix who owns the result, since converted texts may be
 * new allocations and converting an Object may use up a reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "calls/zbiconvert.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "tests/calls/calls_environment.h"
#include "tests/values/value_test_fixture.h"
#include "values/biobjectrecord.h"
#include "values/bistringvalue.h"
#include "values/bivaluecell.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

using ConverterTest = ValueTest;

// The cell starts zeroed and just the Long is written, so it has to be passed on with kTypeLong;
// the helpers below pair with their own type codes in the same way.
ValueCell LongCell(int32_t value) {
  ValueCell cell{};
  cell.longValue = value;
  return cell;
}

ValueCell DoubleCell(double value) {
  ValueCell cell{};
  cell.doubleValue = value;
  return cell;
}

ValueCell SingleCell(float value) {
  ValueCell cell{};
  cell.single = value;
  return cell;
}

// Takes the scaled integer, not the amount: Currency counts ten-thousandths, so 25000 units are
// 2.5.
ValueCell CurrencyCell(int64_t units) {
  ValueCell cell{};
  cell.currency = units;
  return cell;
}

TEST_F(ConverterTest, NumbersToIntegers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A Long source is cut to 16 bits without an error: 70000 - 65536 = 4464. Floating values that
  // do not fit a Long, and NaN, become INT32_MIN, whose low 16 bits are 0, hence the 0 in the
  // Short column.
  const struct {
    const char* what;
    ValueCell source;
    int32_t sourceType;
    int32_t toLong;   // ZbiCvtValueToLong
    int16_t toShort;  // ZbiCvtValueToShort
  } cases[] = {
      {"Long 70000 keeps its low 16 bits", LongCell(70000), kTypeLong, 70000, 4464},
      {"Double truncated toward zero", DoubleCell(-2.9), kTypeDouble, -2, -2},
      {"Single truncated toward zero", SingleCell(7.75f), kTypeSingle, 7, 7},
      // Outside the range of a Long, and NaN: defined, never undefined
      // behaviour.
      {"NaN", DoubleCell(nan), kTypeDouble, INT32_MIN, 0},
      {"beyond a Long", DoubleCell(1e12), kTypeDouble, INT32_MIN, 0},
      {"infinity", DoubleCell(-INFINITY), kTypeDouble, INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The table is const and the converters take a pointer to a modifiable cell, so each case
    // works on a copy.
    ValueCell source = c.source;
    int32_t asLong = 0;
    int16_t asShort = 0;
    int32_t asWord = 0;
    EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToLong(&asLong, &source, c.sourceType); }), 0);
    EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToShort(&asShort, &source, c.sourceType); }), 0);
    // This variant writes a full 32-bit word. For -2.9 the word has to read -2, not 65534.
    EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToShortWord(&asWord, &source, c.sourceType); }), 0);
    EXPECT_EQ(asLong, c.toLong);
    EXPECT_EQ(asShort, c.toShort);
    EXPECT_EQ(asWord, c.toShort);  // sign-extended into the word
  }
}

TEST_F(ConverterTest, CurrencyAndFloatingPoint) {
  ValueCell big = CurrencyCell(400000000);  // 40000
  int16_t asShort = 0;
  // 40000 is above 32767, and Currency raises an error there, unlike the Long source above that is
  // silently cut. The same cell fits a Long.
  EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToShort(&asShort, &big, kTypeCurrency); }), kValueAboveRange);
  int32_t asLong = 0;
  EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToLong(&asLong, &big, kTypeCurrency); }), 0);
  EXPECT_EQ(asLong, 40000);

  ValueCell single = SingleCell(1.5f);
  double asDouble = 0;
  ZbiCvtValueToDouble(&asDouble, &single, kTypeSingle);
  EXPECT_EQ(asDouble, 1.5);

  ValueCell value = DoubleCell(2.5);
  int64_t units = 0;
  // 2.5 times 10000 gives 25000 units; the Integer -3 below gives -30000.
  ZbiCvtValueToCurrency(&units, &value, kTypeDouble);
  EXPECT_EQ(units, 25000);
  ValueCell integer{};
  integer.integer = -3;
  ZbiCvtValueToCurrency(&units, &integer, kTypeInteger);
  EXPECT_EQ(units, -30000);
  float asSingle = 0;
  ZbiCvtValueToFloat(&asSingle, &big, kTypeCurrency);
  EXPECT_EQ(asSingle, 40000.0f);
}

TEST_F(ConverterTest, VariantsAreCoercedFirst) {
  ValueCell text{};
  // The text is handed over with its length, 4, which includes the two leading blanks; the
  // conversion to 12 skips them.
  StringToVariant(&text.variant, const_cast<char*>("  12"), 4);
  int32_t asLong = 0;
  EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToLong(&asLong, &text, kTypeVariant); }), 0);
  EXPECT_EQ(asLong, 12);
  ClearVariant(&text.variant);

  ValueCell word{};
  StringToVariant(&word.variant, const_cast<char*>("word"), 4);
  // Text that is no number raises a type mismatch, where "  12" converted without an error.
  EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToLong(&asLong, &word, kTypeVariant); }), kTypeMismatch);
  ClearVariant(&word.variant);

  ValueCell number{};
  number.variant.vt = VT_R8;
  number.variant.dblVal = 2.5;
  ValueCell made{};
  // Converting to a String makes new text, marked BiStringTemporary, which the test has to free.
  // The length word carries that flag as well, so it is masked before it is used as a length.
  ZbiCvtValue(&made, kTypeString, &number, kTypeVariant);
  EXPECT_EQ(std::string(made.string.text, made.string.length & BiStringLengthMask), "2.5");
  EXPECT_NE(made.string.length & BiStringTemporary, 0u);
  FreeTemporaryString(made.string.text, made.string.length);
  ClearVariant(&number.variant);
}

TEST_F(ConverterTest, SourcesThatDoNotConvert) {
  ValueCell cell{};
  int32_t out = 0;
  // Two kinds of refusal: texts, addresses and objects raise a type mismatch, while the code 2 and
  // kTypeNone raise an internal error. The cell is zero throughout, so the type code alone makes
  // the difference.
  const struct {
    int32_t sourceType;
    int32_t error;
  } cases[] = {{kTypeString, kTypeMismatch}, {kTypeCString, kTypeMismatch},
               {kTypeAddress, kTypeMismatch}, {kTypeObject, kTypeMismatch},
               {2, kInternalError},          {kTypeNone, kInternalError}};
  for (const auto& c : cases) {
    EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToLong(&out, &cell, c.sourceType); }), c.error)
        << c.sourceType;
    EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToDouble(&out, &cell, c.sourceType); }), c.error)
        << c.sourceType;
  }
  // The refusal can come from the target side as well: a Long gives no pointer and cannot become a
  // user type.
  EXPECT_EQ(RaisedBy([&] { ZbiCvtValueToPointer(&out, &cell, kTypeLong); }), kTypeMismatch);
  ValueCell target{};
  EXPECT_EQ(RaisedBy([&] { ZbiCvtValue(&target, kTypeUserType, &cell, kTypeLong); }),
            kTypeMismatch);
}

// An Object by value gives up the use its cell held; a by-reference
// Object (the variable's own reference) keeps its uses.
TEST_F(ConverterTest, ObjectsGiveTheirHandle) {
  ObjectRef object{};
  object.handle = 0x1234;
  // count packs a flag together with the number of uses. Starting at 2 means the by-value
  // conversion below leaves one use, so the object, a local here, is not let go.
  object.count = ObjectRefOwnsInstance | 2;
  ValueCell cell{};
  cell.object = &object;
  uintptr_t handle = 0;
  // The last argument false keeps the uses at 2. Leaving it out, as in the next call, gives one
  // up: 2 becomes 1, and the ownership flag has to survive the change.
  ZbiCvtValueToPointer(&handle, &cell, kTypeObject, false);
  EXPECT_EQ(handle, 0x1234u);
  EXPECT_EQ(ObjectRefUses(&object), 2u);
  ZbiCvtValueToPointer(&handle, &cell, kTypeObject);
  EXPECT_EQ(ObjectRefUses(&object), 1u);
  EXPECT_NE(object.count & ObjectRefOwnsInstance, 0u);

  ValueCell empty{};
  // Preset to a value other than 0, so the check shows that an empty Object really writes a null
  // handle.
  handle = 99;
  ZbiCvtValueToPointer(&handle, &empty, kTypeObject);
  EXPECT_EQ(handle, 0u);
}

TEST_F(ConverterTest, TextsBothWays) {
  ValueCell text{};
  text.cString = const_cast<char*>("abc");
  BiString copy{};
  // A C string is copied: the result has a text pointer of its own and has to be freed.
  ZbiCvtValueToBiString(&copy, &text, kTypeCString);
  EXPECT_EQ(std::string(copy.text, copy.length & BiStringLengthMask), "abc");
  EXPECT_NE(copy.text, text.cString);
  FreeTemporaryString(copy.text, copy.length);

  ValueCell none{};
  // A null C string gives the shared empty text with length 0. It carries no temporary flag and is
  // not freed here.
  ZbiCvtValueToBiString(&copy, &none, kTypeCString);
  EXPECT_EQ(copy.text, SharedEmptyText());
  EXPECT_EQ(copy.length, 0u);

  ValueCell variant{};
  StringToVariant(&variant.variant, const_cast<char*>("wide"), 4);
  char* made = nullptr;
  // The result tells who owns the text. True means a new allocation that the caller frees with
  // ZuFree; false, as for the String below, means the pointer is the source's own text and must
  // not be freed.
  EXPECT_TRUE(ZbiCvtValueToCString(&made, &variant, kTypeVariant));
  EXPECT_STREQ(made, "wide");
  ZuFree(made);
  ClearVariant(&variant.variant);

  ValueCell string{};
  string.string = BiString{const_cast<char*>("kept"), 4, 0};
  EXPECT_FALSE(ZbiCvtValueToCString(&made, &string, kTypeString));
  EXPECT_EQ(made, string.string.text);
}

TEST_F(ConverterTest, ByReferenceSources) {
  int32_t variable = 41;
  ValueCell reference{};
  // With kTypeByRef the cell holds the address of the variable, and the converter reads the 41
  // through it.
  reference.address = &variable;
  ValueCell target{};
  ZbiCvtValue(&target, kTypeDouble, &reference, kTypeLong | kTypeByRef);
  EXPECT_EQ(target.doubleValue, 41.0);
  // Converting to a Variant keeps the source's type: a Long arrives as VT_I4, not as the Double
  // made from it just before.
  ZbiCvtValue(&target, kTypeVariant, &reference, kTypeLong | kTypeByRef);
  EXPECT_EQ(target.variant.vt, VT_I4);
  EXPECT_EQ(target.variant.lVal, 41);
}

}  // namespace
