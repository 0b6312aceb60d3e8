/*
 * Checks how Variants change type: to numbers, text, dates, truth values and a VARTYPE asked for,
 * and to and from the typed cells that hold a BASIC value. Most tests are tables: a Sample
 * describes the input, Make builds a fresh Variant from it, RaisedBy runs the conversion and
 * yields the error raised or 0, and Matches compares the result. Conversions run in place or into
 * a separate destination, and the checks cover ownership as well as values: who holds the BSTR
 * afterwards and which Variant is left empty. Tests that replace the object value reader put the
 * earlier one back before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "symbols/biobjectref.h"
#include "tests/values/value_test_fixture.h"
#include "tests/values/variant_samples.h"
#include "values/bidate.h"
#include "values/biformat_date.h"
#include "values/bistringvalue.h"
#include "values/bivaluecell.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

using VariantValueTest = ValueTest;

// Runs a conversion of (destination, source) in place on a fresh Variant
// made from the sample and checks its outcome.
void ExpectInPlace(void (*convert)(VARIANT*, VARIANT*), const Sample& input,
                   const Outcome& expected) {
  VARIANT v = Make(input);
  int32_t error = RaisedBy([&] { convert(&v, &v); });
  EXPECT_EQ(error, expected.error) << Describe(input);
  // A conversion that raises must leave the Variant VT_EMPTY, so that no half converted value or
  // freed BSTR stays behind for the clear below.
  if (error) {
    EXPECT_EQ(v.vt, VT_EMPTY) << Describe(input);
  } else {
    EXPECT_TRUE(Matches(v, expected.value)) << Describe(input) << " gave " << Describe(v);
  }
  // Runs on both paths: a result may own a BSTR, and an empty Variant can be cleared as well.
  ClearVariant(&v);
}

struct ConversionCase {
  Sample input;
  Outcome expected;
};

class ToNumericTest : public ValueTest, public testing::WithParamInterface<ConversionCase> {};

TEST_P(ToNumericTest, InPlace) {
  ExpectInPlace(VariantToNumeric, GetParam().input, GetParam().expected);
}

// Text takes the smallest type that holds its value: 1000 fits an Integer, 40000 needs a Long,
// 3000000000 is past 2147483647 and becomes a Double. Hex digits are not sign-wrapped, so &HFFFF
// is the Long 65535 and not -1. A blank ends the number, which lets ",5 and more" give 5, while
// letters touching the digits, as in "12abc", raise 13. Text too large for a Double raises 13 too,
// not an overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToNumericTest,
    testing::Values(
        ConversionCase{Empty(), Gives(I2(0))}, ConversionCase{Null(), Gives(Null())},
        ConversionCase{I4(7), Gives(I4(7))}, ConversionCase{Cy(15000), Gives(Cy(15000))},
        ConversionCase{Dt(2.5), Gives(R8(2.5))}, ConversionCase{Bool(true), Gives(I2(-1))},
        ConversionCase{Str(u" &HFF "), Gives(I2(255))},
        ConversionCase{Str(u"&HFFFF"), Gives(I4(65535))},
        ConversionCase{Str(u"&o17"), Gives(I2(15))},
        ConversionCase{Str(u"1,000"), Gives(I2(1000))},
        ConversionCase{Str(u"40000"), Gives(I4(40000))},
        ConversionCase{Str(u"3000000000"), Gives(R8(3e9))},
        ConversionCase{Str(u"2.5"), Gives(R8(2.5))}, ConversionCase{Str(u"\t-3  "), Gives(I2(-3))},
        ConversionCase{Str(u"1e3"), Gives(I2(1000))},
        ConversionCase{Str(u",5 and more"), Gives(I2(5))},
        ConversionCase{Str(u"12abc"), Raises(13)}, ConversionCase{Str(u"&X1"), Raises(13)},
        ConversionCase{Str(u"&H"), Raises(13)}, ConversionCase{Str(u""), Raises(13)},
        ConversionCase{Str(u"1e400"), Raises(13)}, ConversionCase{Str(u"0x10"), Raises(13)},
        ConversionCase{Str(u"inf"), Raises(13)}, ConversionCase{Of(VT_DISPATCH), Raises(13)},
        ConversionCase{Err(5), Raises(13)}, ConversionCase{Of(VT_UNKNOWN), Raises(13)},
        ConversionCase{Of(VT_OBJECTREF), Raises(51)}, ConversionCase{Of(14), Raises(51)}));

class ToTextTest : public ValueTest, public testing::WithParamInterface<ConversionCase> {};

// Without the interpreter's object value reader an object has no text.
TEST_P(ToTextTest, InPlace) {
  // The setter returns the reader it replaces; keeping that lets the last line restore it for
  // later tests.
  const ObjectValueReader installed = SetObjectValueReader(nullptr);
  ExpectInPlace(VariantToText, GetParam().input, GetParam().expected);
  SetObjectValueReader(installed);
}

// With one, an object's text is that of the value the reader gives it, and
// what the reader raises (390 for an object without a default property)
// is the conversion's error.
TEST_F(VariantValueTest, ObjectTextIsItsValueThroughTheReader) {
  // The reader gets the Variant holding the object and overwrites it in place with the object's
  // value; the conversion then goes on from the Long 42 to "42".
  const ObjectValueReader installed = SetObjectValueReader([](VARIANT* variant) {
    VariantInit(variant);
    variant->vt = VT_I4;
    variant->lVal = 42;
  });
  ExpectInPlace(VariantToText, Of(VT_OBJECTREF), Gives(Str(u"42")));
  // Emptying the Variant before raising matters, as ExpectInPlace requires VT_EMPTY after an
  // error.
  SetObjectValueReader([](VARIANT* variant) {
    VariantInit(variant);
    RaiseError(390);
  });
  ExpectInPlace(VariantToText, Of(VT_OBJECTREF), Raises(390));
  SetObjectValueReader(installed);
}

// True becomes "-1", its number, and not a word. Currency counts ten-thousandths, so 15000 reads
// "1.5". Null raises 94 here, though the numeric conversion passes it through. The object
// reference raises 51 because InPlace has taken the reader away.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToTextTest,
    testing::Values(ConversionCase{Empty(), Gives(Str(u""))}, ConversionCase{Null(), Raises(94)},
                    ConversionCase{I2(-5), Gives(Str(u"-5"))},
                    ConversionCase{Bool(true), Gives(Str(u"-1"))},
                    ConversionCase{I4(40000), Gives(Str(u"40000"))},
                    ConversionCase{R4(1.5f), Gives(Str(u"1.5"))},
                    ConversionCase{R8(0.1), Gives(Str(u"0.1"))},
                    ConversionCase{Cy(15000), Gives(Str(u"1.5"))},
                    ConversionCase{Str(u"as is"), Gives(Str(u"as is"))},
                    ConversionCase{Err(5), Raises(13)}, ConversionCase{Of(VT_VARIANT), Raises(13)},
                    ConversionCase{Of(VT_OBJECTREF), Raises(51)}));

// Under a profile with "," for the decimal point and "." between thousands
// numbers are still read from text in the "C" convention: the profile
// decides only what the user sees.
TEST_F(VariantValueTest, NumbersFromTextIgnoreTheProfileSeparators) {
  // A writable array, since mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/tq5-values-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  std::ofstream(directory + "/win.ini") << "[intl]\nsDecimal=,\nsThousand=.\n";
  // Has to come before the reload, which picks up the profile from the directory WINDIR names.
  setenv("WINDIR", directory.c_str(), 1);
  IntlSettingsReload();
  // Gives ChangeVariantType the two-argument shape that ExpectInPlace calls.
  auto toDouble = [](VARIANT* destination, VARIANT* source) {
    ChangeVariantType(destination, source, VT_R8);
  };
  ExpectInPlace(VariantToNumeric, Str(u"1.5"), Gives(R8(1.5)));
  ExpectInPlace(VariantToNumeric, Str(u"1,000.5"), Gives(R8(1000.5)));
  ExpectInPlace(toDouble, Str(u"1.5"), Gives(R8(1.5)));
  // Tells the two conventions apart: read by the profile, "2.000" would be two thousand.
  ExpectInPlace(toDouble, Str(u"2.000"), Gives(R8(2)));
  // Proves that the profile was loaded at all; without this the cases above would also pass if
  // win.ini had been ignored.
  ExpectInPlace(VariantToText, R8(1.5), Gives(Str(u"1,5")));
  std::filesystem::remove_all(directory);
}

// 36526.75 is 1 January 2000, 18:00: whole days since 30 December 1899 plus three quarters of a
// day. The expected text comes from the formatter itself, so the test ties the conversion to that
// form without fixing its layout.
TEST_F(VariantValueTest, TextOfADateIsItsDefaultForm) {
  VARIANT v = Make(Dt(36526.75));
  VariantToText(&v, &v);
  std::string expected = FormatDateDefault(36526.75, false);
  EXPECT_EQ(Describe(v), "String \"" + expected + "\"");
  ClearVariant(&v);
}

TEST_F(VariantValueTest, TextReusesTheBstrAndConsumesASeparateSource) {
  VARIANT source = Make(Str(u"kept"));
  BSTR text = source.bstrVal;
  VARIANT destination = Make(Str(u"old"));  // cleared before it receives the result
  VariantToText(&destination, &source);
  // The same pointer means the BSTR was handed over and not copied. The source must then be empty,
  // or two Variants would own one string; that is why clearing the destination is enough.
  EXPECT_EQ(destination.bstrVal, text);
  EXPECT_EQ(source.vt, VT_EMPTY);
  ClearVariant(&destination);
}

// With numbersAllowed, text such as "123" is taken as a day number; without it the same text
// raises 13. With rangeCheck, a date outside the years 100 to 9999 is refused.
struct DateCase {
  Sample input;
  bool numbersAllowed;
  bool rangeCheck;
  Outcome expected;
};

class ToDateTest : public ValueTest, public testing::WithParamInterface<DateCase> {};

TEST_P(ToDateTest, InPlace) {
  const DateCase& c = GetParam();
  VARIANT v = Make(c.input);
  int32_t error = RaisedBy([&] { VariantToDate(&v, &v, c.numbersAllowed, c.rangeCheck); });
  EXPECT_EQ(error, c.expected.error);
  if (!error) {
    EXPECT_TRUE(Matches(v, c.expected.value)) << Describe(v);
  }
  ClearVariant(&v);
}

// Day 2958465 is 31 December 9999, so 2958466 is the first one refused: with 13 where numbers are
// allowed, with 5 where they are not, and accepted without the range check. At the lower end the
// fraction of a negative date counts forward in its day, so -657434.99998843 is still 1 January
// 100, at 23:59:59.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToDateTest,
    testing::Values(DateCase{Str(u"123"), false, false, Raises(13)},
                    DateCase{Str(u"123"), true, false, Gives(Dt(123))},
                    DateCase{Str(u"-12"), false, false, Raises(13)},
                    DateCase{Str(u"&H10"), false, false, Raises(13)},
                    DateCase{Str(u""), false, false, Raises(13)},
                    DateCase{Str(u"not a date"), true, false, Raises(13)},
                    DateCase{Str(u"1/2/2000"), false, true, Gives(Dt(36527))},
                    DateCase{Empty(), false, false, Gives(Dt(0))},
                    DateCase{Null(), true, false, Raises(94)},
                    DateCase{Bool(true), true, false, Gives(Dt(-1))},
                    DateCase{Cy(25000), true, false, Gives(Dt(2.5))},
                    DateCase{R8(-657434.99998843), true, true, Gives(Dt(-657434.99998843))},
                    DateCase{R8(2958466), true, true, Raises(13)},
                    DateCase{R8(2958466), false, true, Raises(5)},
                    DateCase{R8(2958466), false, false, Gives(Dt(2958466))},
                    DateCase{Of(VT_UNKNOWN), true, false, Raises(13)},
                    DateCase{Of(VT_OBJECTREF), true, false, Raises(51)}));

struct TruthCase {
  Sample input;
  int32_t error;
  bool truth;
};

class TruthTest : public ValueTest, public testing::WithParamInterface<TruthCase> {};

TEST_P(TruthTest, ConsumesTheVariant) {
  VARIANT v = Make(GetParam().input);
  // Keeps this value when the conversion raises, so the raising rows list false.
  bool truth = false;
  EXPECT_EQ(RaisedBy([&] { truth = VariantIsTrue(&v); }), GetParam().error);
  EXPECT_EQ(truth, GetParam().truth);
  // Holds after an error too, which is why nothing is cleared here.
  EXPECT_EQ(v.vt, VT_EMPTY);
}

// Anything but zero is true, however small: 1e-45f, a date of 1e-300 and one ten-thousandth of
// Currency all count, so the value must not be rounded to an integer first. Negative zero is
// false. Null is false without an error, and text is judged by its number, so "0" is false and
// "yes" raises 13.
INSTANTIATE_TEST_SUITE_P(
    Cases, TruthTest,
    testing::Values(TruthCase{Empty(), 0, false}, TruthCase{Null(), 0, false},
                    TruthCase{I2(0), 0, false}, TruthCase{I2(3), 0, true},
                    TruthCase{Bool(true), 0, true}, TruthCase{I4(-1), 0, true},
                    TruthCase{R4(-0.0f), 0, false}, TruthCase{R4(1e-45f), 0, true},
                    TruthCase{R8(-0.0), 0, false}, TruthCase{Dt(1e-300), 0, true},
                    TruthCase{Cy(1), 0, true}, TruthCase{Str(u"0"), 0, false},
                    TruthCase{Str(u"2"), 0, true}, TruthCase{Str(u"yes"), 13, false},
                    TruthCase{Of(VT_DISPATCH), 13, false}, TruthCase{Err(1), 13, false},
                    TruthCase{Of(VT_OBJECTREF), 51, false}));

struct ChangeCase {
  Sample input;
  VARTYPE vt;
  Outcome expected;
};

class ChangeTypeTest : public ValueTest, public testing::WithParamInterface<ChangeCase> {};

// Into a separate destination: the source is cleared on both paths.
TEST_P(ChangeTypeTest, ClearsTheSource) {
  const ChangeCase& c = GetParam();
  VARIANT source = Make(c.input);
  // Holds text of its own, so the destination is seen to lose its old value even when the
  // conversion fails.
  VARIANT destination = Make(Str(u"previous"));
  int32_t error = RaisedBy([&] { ChangeVariantType(&destination, &source, c.vt); });
  EXPECT_EQ(error, c.expected.error);
  EXPECT_EQ(source.vt, VT_EMPTY);
  if (error)
    EXPECT_EQ(destination.vt, VT_EMPTY);
  else
    EXPECT_TRUE(Matches(destination, c.expected.value)) << Describe(destination);
  ClearVariant(&destination);
}

// The rules differ from the conversions above: an Error value gives its code, Null raises 13 and
// not 94, and an object reference raises 13 and not 51. Text is read as a number and not as a
// date, so "1/2/2000" to VT_DATE raises 13. 40000 is past the Integer limit of 32767 and raises 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTypeTest,
    testing::Values(ChangeCase{Err(7), VT_I2, Gives(I2(7))},
                    ChangeCase{Str(u"12"), VT_I4, Gives(I4(12))},
                    ChangeCase{Str(u"abc"), VT_I4, Raises(13)},
                    ChangeCase{Str(u"1/2/2000"), VT_DATE, Raises(13)},
                    ChangeCase{Str(u"1/2/2000"), VT_BSTR, Gives(Str(u"1/2/2000"))},
                    ChangeCase{R8(40000), VT_I2, Raises(6)},
                    ChangeCase{R8(2.5), VT_I2, Gives(I2(2))},
                    ChangeCase{Null(), VT_I2, Raises(13)},
                    ChangeCase{Of(VT_OBJECTREF), VT_I4, Raises(13)},
                    ChangeCase{Of(14), VT_I4, Raises(51)}, ChangeCase{I2(1), 14, Raises(51)}));

TEST_F(VariantValueTest, HResultsMapToRunTimeErrors) {
  EXPECT_EQ(RunTimeErrorOfHResult(S_OK), 0);
  EXPECT_EQ(RunTimeErrorOfHResult(DISP_E_TYPEMISMATCH), 13);
  EXPECT_EQ(RunTimeErrorOfHResult(DISP_E_OVERFLOW), 6);
  EXPECT_EQ(RunTimeErrorOfHResult(E_OUTOFMEMORY), 7);
  EXPECT_EQ(RunTimeErrorOfHResult(DISP_E_BADVARTYPE), 5);
  EXPECT_EQ(RunTimeErrorOfHResult(E_INVALIDARG), 5);
}

// Copies and clears of an object reference change only the low 26 bits of
// its count word; nothing is destroyed.
TEST_F(VariantValueTest, ObjectReferenceUseCount) {
  // A local object will do, since a falling count destroys nothing.
  ObjectRef ref{};
  ref.count = 0x48000005;  // flag bits 27 and 30 set
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_OBJECTREF;
  // Set by hand, so this reference is not counted: the count stays 5 until the first copy.
  object.byref = &ref;
  VARIANT copy = Make(Str(u"overwritten"));
  CopyVariant(&copy, &object);
  EXPECT_EQ(ref.count, 0x48000006u);
  EXPECT_EQ(copy.byref, &ref);
  // Left uninitialised on purpose: InitCopyVariant must not clear its destination, whereas
  // CopyVariant above had a string to release.
  VARIANT second;
  InitCopyVariant(&second, &copy);
  EXPECT_EQ(ref.count, 0x48000007u);
  ClearVariant(&second);
  ClearVariant(&copy);
  EXPECT_EQ(second.vt, VT_EMPTY);
  EXPECT_EQ(ref.count, 0x48000005u);
  // Taking 1 from the whole word would give 0x07FFFFFF and lose flag bit 27; confined to the low
  // 26 bits it gives 0x03FFFFFF there, and the flag stays.
  ref.count = 0x08000000;  // a use count of 0 wraps within its 26 bits
  ClearVariant(&object);
  EXPECT_EQ(ref.count, 0x0BFFFFFFu);
}

TEST_F(VariantValueTest, CopyDuplicatesTextAndIgnoresItself) {
  VARIANT text = Make(Str(u"abc"));
  VARIANT copy = Make(I2(1));
  CopyVariant(&copy, &text);
  // Each Variant owns its own BSTR, so both are cleared below.
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  // A copy that cleared its destination first would free the very text it is about to read.
  CopyVariant(&copy, &copy);
  EXPECT_TRUE(Matches(copy, Str(u"abc")));
  ClearVariant(&copy);
  ClearVariant(&text);
}

struct ValueCase {
  int32_t typeCode;
  ValueCell cell;
  Outcome expected;
};

// Puts the bits at the start of a zeroed cell, where a value of any width begins. With the low
// byte first in memory, 0xFFFF read as a two-byte Integer is -1.
ValueCell CellOf(int64_t bits) {
  ValueCell cell{};
  std::memcpy(&cell, &bits, sizeof bits);
  return cell;
}

class ValueToVariantTest : public ValueTest, public testing::WithParamInterface<ValueCase> {};

// In place, the cell becoming the Variant.
TEST_P(ValueToVariantTest, InPlace) {
  ValueCell cell = GetParam().cell;
  // Source and destination are the same bytes, so the value has to be read out before the Variant
  // is written over it.
  int32_t error = RaisedBy([&] { ValueToVariant(&cell.variant, &cell, GetParam().typeCode); });
  EXPECT_EQ(error, GetParam().expected.error);
  if (!error) {
    EXPECT_TRUE(Matches(cell.variant, GetParam().expected.value)) << Describe(cell.variant);
  }
  ClearVariant(&cell.variant);
}

// The mask on -5 leaves the upper four bytes zero, so the sign must come from the 32-bit value
// alone. Currency passes over as its raw count, unscaled.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueToVariantTest,
    testing::Values(ValueCase{kTypeInteger, CellOf(0xFFFF), Gives(I2(-1))},
                    ValueCase{kTypeInt32, CellOf(-5 & 0xFFFFFFFFll), Gives(I4(-5))},
                    ValueCase{kTypeLong, CellOf(40000), Gives(I4(40000))},
                    ValueCase{kTypeSingle, SingleCell(1.5f), Gives(R4(1.5f))},
                    ValueCase{kTypeDouble, DoubleCell(0.1), Gives(R8(0.1))},
                    ValueCase{kTypeCurrency, CellOf(-123456789012345), Gives(Cy(-123456789012345))},
                    ValueCase{kTypeObject, CellOf(0), Raises(13)},
                    ValueCase{kTypeUserType, CellOf(0), Raises(13)},
                    ValueCase{kTypeFixedString, CellOf(0), Raises(13)}));

TEST_F(VariantValueTest, ValueToVariantOfTextAddressAndVariant) {
  // A temporary String is consumed; one of a variable is left alone.
  ValueCell cell{};
  cell.string = TemporaryStringOf("temp");
  ValueToVariant(&cell.variant, &cell, kTypeString);
  EXPECT_TRUE(Matches(cell.variant, Str(u"temp")));
  ClearVariant(&cell.variant);

  char variable[] = "var";
  // The length is a plain 3 without the BiStringTemporary bit, which marks the text as belonging
  // to a variable: it is copied and not freed.
  BiString held = {variable, 3, 0};
  VARIANT v;
  ValueToVariant(&v, &held, kTypeString);
  EXPECT_TRUE(Matches(v, Str(u"var")));
  EXPECT_STREQ(variable, "var");
  ClearVariant(&v);

  // For this type the source is the address of the pointer, not the text. A null pointer reads as
  // empty text.
  char* text = variable;
  ValueToVariant(&v, &text, kTypeCString);
  EXPECT_TRUE(Matches(v, Str(u"var")));
  ClearVariant(&v);
  text = nullptr;
  ValueToVariant(&v, &text, kTypeCString);
  EXPECT_TRUE(Matches(v, Str(u"")));
  ClearVariant(&v);

  // The Variant just carries the pointer and owns nothing, so it is reused below without a clear.
  void* address = variable;
  ValueToVariant(&v, &address, kTypeAddress);
  EXPECT_EQ(v.vt, VT_BYREF);
  EXPECT_EQ(v.byref, variable);

  VARIANT source = Make(Str(u"copied"));
  ValueToVariant(&v, &source, kTypeVariant);
  // Unlike a temporary String, a Variant source is duplicated and keeps its text, so both need
  // clearing.
  EXPECT_NE(v.bstrVal, source.bstrVal);
  EXPECT_TRUE(Matches(v, Str(u"copied")));
  ClearVariant(&v);
  ClearVariant(&source);
}

struct ToValueCase {
  Sample input;
  int32_t typeCode;
  int32_t error;
  // Compared over the width of the type alone; rows that raise leave it unused.
  int64_t bits;  // the value's bytes as read back
};

class VariantToValueTest : public ValueTest, public testing::WithParamInterface<ToValueCase> {};

TEST_P(VariantToValueTest, InPlace) {
  const ToValueCase& c = GetParam();
  ValueCell cell{};
  cell.variant = Make(c.input);
  EXPECT_EQ(RaisedBy([&] { VariantToValue(&cell, &cell.variant, c.typeCode); }), c.error);
  if (!c.error) {
    int64_t bits = 0;
    // Leans on the numeric order of the type codes: up to kTypeSingle a value takes four bytes,
    // Integer with its two being the exception, and the other codes in the table that succeed take
    // eight. Bytes past that width may be left over from the Variant that shared the cell.
    size_t size = c.typeCode == kTypeInteger ? 2 : c.typeCode <= kTypeSingle ? 4 : 8;
    std::memcpy(&bits, &cell, size);
    EXPECT_EQ(bits, c.bits);
  }
}

// Halves round to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Currency is scaled by 10000, so
// -1 is stored as -10000. 1e10 does not fit a Long and raises 6. Object and address targets raise
// 51 whatever the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantToValueTest,
    testing::Values(ToValueCase{Str(u"12"), kTypeInteger, 0, 12},
                    ToValueCase{R8(2.5), kTypeLong, 0, 2}, ToValueCase{R8(3.5), kTypeInt32, 0, 4},
                    ToValueCase{I2(-1), kTypeCurrency, 0, -10000},
                    ToValueCase{R8(1e10), kTypeLong, 6, 0}, ToValueCase{Null(), kTypeInteger, 13, 0},
                    ToValueCase{Str(u"x"), kTypeDouble, 13, 0},
                    ToValueCase{Str(u"1"), kTypeObject, 51, 0},
                    ToValueCase{I2(1), kTypeAddress, 51, 0}));

TEST_F(VariantValueTest, VariantToValueOfStringAndVariant) {
  VARIANT number = Make(I2(5));
  // Uninitialised, like target below: the conversion writes its destination without releasing what
  // was there.
  BiString text;
  VariantToValue(&text, &number, kTypeString);
  // The length word also carries flags, so it is masked before use as a size.
  EXPECT_EQ(std::string(text.text, text.length & BiStringLengthMask), "5");
  EXPECT_TRUE(text.length & BiStringTemporary);
  // The result is a temporary String that belongs to the caller, who has to free it.
  FreeTemporaryString(text.text, text.length);

  VARIANT source = Make(Str(u"moved"));
  BSTR bstr = source.bstrVal;
  VARIANT target;
  VariantToValue(&target, &source, kTypeVariant);
  // The BSTR moves here, while ValueToVariant with the same type code makes a copy.
  EXPECT_EQ(target.bstrVal, bstr);
  EXPECT_EQ(source.vt, VT_EMPTY);
  ClearVariant(&target);
}

}  // namespace
