/*
 * Checks how the built-in number, boolean and character types convert values from one another. Two
 * tables give the expected answer for pairs of number types, and a list of single values then
 * shows what is stored or refused at the edges of the ranges. CanConvertFrom answers for types
 * alone (1 always, -1 depending on the value, 0 never), while ConvertFrom works on a value and
 * returns 0 on success, 1 for incompatible types, 2 for a value that does not fit and 19 for a
 * character that cannot be translated. The multibyte test also switches the code page and has to
 * switch it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "broker/zyncharacter.h"
#include "broker/zynfundamental.h"
#include "tests/broker/type_fixture.h"

namespace {

using FundamentalTest = TypeTest;

// Rows are targets, columns sources, by sub-code; x: always convertible.
constexpr const char* kOrdinaryRows[12] = {
    "............", ".xxxxxxxx...", ".xxxxxxxx...", ".x.xxxxxx...",
    "..xxxxxxx...", ".....xxxx...", ".....xxxx...", ".......xx...",
    ".......xx...", ".xxxxxxxxx..", ".xxxxxxxxxx.", ".xxxxxxxxxxx",
};
// The same layout for exact conversion, which drops pairs that could change a value's sign. Row 1,
// for example, loses columns 2 and 4, and row 6 loses columns 5 and 7; the last three rows are
// unchanged.
constexpr const char* kExactRows[12] = {
    "............", ".x.x.xxxx...", "..x.x.x.x...", ".x.x.xxxx...",
    "..x.x.x.x...", ".....x.xx...", "......x.x...", ".......x....",
    "........x...", ".xxxxxxxxx..", ".xxxxxxxxxx.", ".xxxxxxxxxxx",
};

// Both tables are indexed directly by sub-code, so a new sub-code needs a new row and a new column
// in each of them, or the loops read past their ends.
TEST_F(FundamentalTest, EveryConvertibilityCell) {
  for (int exact = 0; exact <= 1; ++exact) {
    const char* const* rows = exact ? kExactRows : kOrdinaryRows;
    for (int32_t target = 0; target < ZynSubCount; ++target) {
      for (int32_t source = 0; source < ZynSubCount; ++source) {
        SCOPED_TRACE(testing::Message() << "exact " << exact << " target " << target << " source "
                                        << source);
        const bool always = rows[target][source] == 'x';
        EXPECT_EQ(ZynAlwaysConvertible(target, source, exact != 0), always);
        // Sub-code 0 converts neither way. For other pairs a dot means that the value decides:
        // target 3 with source 2 has a dot in the ordinary table, so -1 is expected.
        const int32_t expected = target == 0 || source == 0 ? 0 : always ? 1 : -1;
        EXPECT_EQ(Builtin(target)->CanConvertFrom(Builtin(source), exact ? ZynConvertExact : 0),
                  expected);
      }
    }
  }
  EXPECT_EQ(Builtin(ZynSubSignedInt)->CanConvertFrom(nullptr, 0), 0);
}

// One conversion of one value. A double can hold any 32-bit integer exactly, so a single field
// type serves all the integer sources and results here.
struct NumberCase {
  int32_t target;
  int32_t source;
  double sourceValue;  // stored in the source's representation
  uint32_t flags;
  int32_t kind;
  double expected;  // read back in the target's representation
};

// Writes v at the width of the given sub-code. The casts are only defined for values within the
// target type's range, so a case must choose a source value that its source type can hold. Void
// and long double take the default branch and are written as an 8-byte double.
void Store(int32_t sub, double v, void* out) {
  switch (sub) {
    case ZynSubSignedLong: case ZynSubSignedInt: { int32_t x = static_cast<int32_t>(v); std::memcpy(out, &x, 4); break; }
    case ZynSubUnsignedLong: case ZynSubUnsignedInt: { uint32_t x = static_cast<uint32_t>(v); std::memcpy(out, &x, 4); break; }
    case ZynSubSignedShort: { int16_t x = static_cast<int16_t>(v); std::memcpy(out, &x, 2); break; }
    case ZynSubUnsignedShort: { uint16_t x = static_cast<uint16_t>(v); std::memcpy(out, &x, 2); break; }
    case ZynSubSignedByte: { int8_t x = static_cast<int8_t>(v); std::memcpy(out, &x, 1); break; }
    case ZynSubUnsignedByte: { uint8_t x = static_cast<uint8_t>(v); std::memcpy(out, &x, 1); break; }
    case ZynSubFloat: { float x = static_cast<float>(v); std::memcpy(out, &x, 4); break; }
    default: std::memcpy(out, &v, 8); break;
  }
}

// The counterpart of Store; both must treat a sub-code alike. Widening a float to double is exact,
// which is why the case for 0.1 expects 0.1f and not 0.1.
double Load(int32_t sub, const void* in) {
  switch (sub) {
    case ZynSubSignedLong: case ZynSubSignedInt: return ReadAs<int32_t>(in);
    case ZynSubUnsignedLong: case ZynSubUnsignedInt: return ReadAs<uint32_t>(in);
    case ZynSubSignedShort: return ReadAs<int16_t>(in);
    case ZynSubUnsignedShort: return ReadAs<uint16_t>(in);
    case ZynSubSignedByte: return ReadAs<int8_t>(in);
    case ZynSubUnsignedByte: return ReadAs<uint8_t>(in);
    case ZynSubFloat: return ReadAs<float>(in);
    default: return ReadAs<double>(in);
  }
}

TEST_F(FundamentalTest, ValueConversionsAndTheirRanges) {
  constexpr uint32_t kStrict = ZynConvertExact;
  // Without the exact flag an integer may wrap within the target's width: 40000 becomes -25536 as
  // a signed short, but 70000 needs more than 16 bits and gives 2. Likewise -255 becomes 1 as an
  // unsigned byte, while -256 is refused. With the flag, such wrapping is refused too. Floating
  // values are checked against the range before the fraction is dropped, so -127.7 becomes -127 in
  // a signed byte, yet -128.7 is refused although it would truncate to -128. NaN and infinity give
  // 2.
  const NumberCase cases[] = {
      {ZynSubUnsignedShort, ZynSubSignedLong, -1, 0, 0, 0xFFFF},
      {ZynSubUnsignedShort, ZynSubSignedLong, -1, kStrict, 2, 0},
      {ZynSubUnsignedShort, ZynSubSignedLong, -65536, 0, 2, 0},
      {ZynSubSignedShort, ZynSubUnsignedLong, 40000, 0, 0, 40000 - 65536},
      {ZynSubSignedShort, ZynSubUnsignedLong, 40000, kStrict, 2, 0},
      {ZynSubSignedShort, ZynSubUnsignedLong, 70000, 0, 2, 0},
      {ZynSubSignedShort, ZynSubSignedLong, -32768, kStrict, 0, -32768},
      {ZynSubSignedShort, ZynSubSignedLong, 32768, 0, 2, 0},
      {ZynSubUnsignedLong, ZynSubSignedLong, -5, 0, 0, 4294967291.0},
      {ZynSubUnsignedLong, ZynSubSignedLong, -5, kStrict, 2, 0},
      {ZynSubSignedLong, ZynSubUnsignedLong, 3000000000.0, kStrict, 2, 0},
      {ZynSubSignedLong, ZynSubUnsignedLong, 3000000000.0, 0, 0, 3000000000.0 - 4294967296.0},
      {ZynSubSignedLong, ZynSubSignedByte, -7, 0, 0, -7},
      {ZynSubUnsignedLong, ZynSubSignedShort, -7, kStrict, 2, 0},
      {ZynSubSignedLong, ZynSubUnsignedShort, 65535, kStrict, 0, 65535},
      {ZynSubSignedByte, ZynSubUnsignedShort, 200, 0, 0, 200 - 256},
      {ZynSubSignedByte, ZynSubUnsignedShort, 200, kStrict, 2, 0},
      {ZynSubUnsignedByte, ZynSubSignedShort, 255, kStrict, 0, 255},
      {ZynSubUnsignedByte, ZynSubSignedShort, -255, 0, 0, 1},
      {ZynSubUnsignedByte, ZynSubSignedShort, -256, 0, 2, 0},
      {ZynSubFloat, ZynSubUnsignedLong, 4294967295.0, 0, 0, 4294967296.0},
      {ZynSubDouble, ZynSubSignedLong, -2147483648.0, 0, 0, -2147483648.0},
      {ZynSubSignedLong, ZynSubFloat, 2147483648.0, 0, 2, 0},
      {ZynSubSignedLong, ZynSubDouble, 2147483647.0, 0, 0, 2147483647.0},
      {ZynSubSignedLong, ZynSubDouble, -2147483648.9, 0, 2, 0},
      {ZynSubSignedLong, ZynSubDouble, -2147483647.9, 0, 0, -2147483647.0},
      {ZynSubSignedLong, ZynSubDouble, -2147483649.0, 0, 2, 0},
      {ZynSubUnsignedLong, ZynSubDouble, 4294967295.0, 0, 0, 4294967295.0},
      {ZynSubUnsignedByte, ZynSubFloat, -0.0, 0, 0, 0},
      {ZynSubUnsignedByte, ZynSubFloat, -0.5, 0, 2, 0},
      {ZynSubSignedByte, ZynSubDouble, -128.7, 0, 2, 0},
      {ZynSubSignedByte, ZynSubDouble, -127.7, 0, 0, -127},
      {ZynSubSignedShort, ZynSubDouble, 12.9, 0, 0, 12},
      {ZynSubDouble, ZynSubLongDouble, 1.5e300, 0, 0, 1.5e300},
      {ZynSubFloat, ZynSubDouble, 1e39, 0, 2, 0},
      {ZynSubFloat, ZynSubDouble, 0.1, 0, 0, 0.1f},
      {ZynSubDouble, ZynSubFloat, 0.25, 0, 0, 0.25},
      {ZynSubDouble, ZynSubLongDouble, INFINITY, 0, 2, 0},
      {ZynSubFloat, ZynSubDouble, NAN, 0, 2, 0},
      {ZynSubSignedLong, ZynSubDouble, NAN, 0, 2, 0},
      {ZynSubVoid, ZynSubSignedLong, 1, 0, 2, 0},
      {ZynSubSignedLong, ZynSubVoid, 0, 0, 2, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.target << " source " << c.source << " value "
                                    << c.sourceValue << " flags " << c.flags);
    unsigned char source[8] = {};
    // The fill pattern makes a stray write visible when a conversion is refused.
    unsigned char target[8] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    Store(c.source, c.sourceValue, source);
    const int32_t kind =
        Builtin(c.target)->ConvertFrom(Builtin(c.source), source, target, 0, c.flags, 0);
    EXPECT_EQ(kind, c.kind);
    // The target holds a meaningful value only after success; otherwise it must still show the
    // pattern.
    if (kind == 0) {
      EXPECT_EQ(Load(c.target, target), c.expected);
    } else {
      EXPECT_EQ(target[0], 0xAB);  // nothing stored
    }
  }
}

// A missing value and a missing source type both give 1, unlike the 2 for a value out of range.
TEST_F(FundamentalTest, ANumberFromOutsideTheFamilyOrWithoutValueIsIncompatible) {
  int32_t target = 0;
  EXPECT_EQ(Builtin(ZynSubSignedLong)->ConvertFrom(Builtin(ZynSubSignedLong), nullptr, &target, 0, 0, 0), 1);
  EXPECT_EQ(Builtin(ZynSubSignedLong)->ConvertFrom(nullptr, &target, &target, 0, 0, 0), 1);
}

TEST_F(FundamentalTest, ABooleanStoresItsTrueValueAtItsWidth) {
  ZuTypedValue trueValue;
  // The true value has the same width as the underlying unsigned short, and it is what any nonzero
  // source turns into.
  trueValue.SetUShort(0xFFFF);
  Held<ZynBoolean> boolean(new ZynBoolean(
      ZuIntern("BOOL"), static_cast<ZynFundamental*>(Builtin(ZynSubUnsignedShort)), trueValue));
  EXPECT_EQ(boolean->Code(), ZynTypeBoolean);
  EXPECT_EQ(boolean->Size(), 2);
  EXPECT_EQ(boolean->SubCode(), ZynSubUnsignedShort);
  EXPECT_TRUE(boolean->HasTypeFlags(ZynTypeChecked | ZynTypeFlat));
  struct Case {
    int32_t source;
    double value;
    uint16_t expected;
  } cases[] = {
      {ZynSubSignedLong, 7, 0xFFFF}, {ZynSubSignedLong, 0, 0},  {ZynSubSignedByte, -1, 0xFFFF},
      {ZynSubDouble, -0.0, 0},       {ZynSubDouble, 0.5, 0xFFFF}, {ZynSubFloat, 2, 0xFFFF},
  };
  // The source is tested against zero in its own type: 0.5 is true because it is not truncated
  // first, and -0.0 is false because it equals zero.
  for (const Case& c : cases) {
    unsigned char source[8] = {};
    Store(c.source, c.value, source);
    // Neither 0 nor 0xFFFF, so a conversion that stored nothing would be noticed.
    uint16_t target = 0x1234;
    EXPECT_EQ(boolean->ConvertFrom(Builtin(c.source), source, &target, 0, 0, 0), 0);
    EXPECT_EQ(target, c.expected) << c.source << " " << c.value;
  }
  uint16_t value = 0xFFFF;
  EXPECT_EQ(boolean->IsValidValue(&value), 1);
  // Validity is stricter than conversion: a stored 1 is nonzero but not the true value, so it is
  // refused. The plain signed short below accepts the same bytes.
  value = 1;
  EXPECT_EQ(boolean->IsValidValue(&value), 0);
  EXPECT_EQ(static_cast<ZynFundamental*>(Builtin(ZynSubSignedShort))->IsValidValue(&value), 1);
}

// Numbers become characters only within a narrow range: 65 and -5 are taken, while 200 and an
// unsigned 128 give 2. A double is incompatible even when it holds a whole number.
TEST_F(FundamentalTest, WideCharacters) {
  ZynType* wide = Builtin(ZynIndexWideChar);
  ZynType* narrow = Builtin(ZynIndexChar);
  int32_t number = 200;
  char16_t unit = u'?';
  EXPECT_EQ(wide->ConvertFrom(Builtin(ZynSubSignedLong), &number, &unit, 0, 0, 0), 2);
  // With this flag a number is not a character at all, so the answer is 1 before its range
  // matters.
  EXPECT_EQ(wide->ConvertFrom(Builtin(ZynSubSignedLong), &number, &unit, 0, ZynConvertCharsNotNumbers, 0), 1);
  number = 'A';
  EXPECT_EQ(wide->ConvertFrom(Builtin(ZynSubSignedLong), &number, &unit, 0, 0, 0), 0);
  EXPECT_EQ(unit, u'A');
  number = -5;
  EXPECT_EQ(wide->ConvertFrom(Builtin(ZynSubSignedLong), &number, &unit, 0, 0, 0), 0);
  // The sign is carried into the 16-bit unit: -5 is stored as 0xFFFB.
  EXPECT_EQ(unit, static_cast<char16_t>(-5));
  uint32_t big = 128;
  EXPECT_EQ(wide->ConvertFrom(Builtin(ZynSubUnsignedLong), &big, &unit, 0, 0, 0), 2);
  double floating = 65;
  EXPECT_EQ(wide->ConvertFrom(Builtin(ZynSubDouble), &floating, &unit, 0, 0, 0), 1);
  char byte = 'z';
  EXPECT_EQ(wide->ConvertFrom(narrow, &byte, &unit, 0, 0, 0), 0);
  EXPECT_EQ(unit, u'z');
  // In UTF-8 this byte only begins a longer sequence, so the result is 19, a failed translation,
  // not 2.
  byte = static_cast<char>(0xE9);  // not a character alone in UTF-8
  EXPECT_EQ(wide->ConvertFrom(narrow, &byte, &unit, 0, 0, 0), 19);
  char16_t other = u'\u00E9';
  EXPECT_EQ(wide->ConvertFrom(wide, &other, &unit, 0, 0, 0), 0);
  EXPECT_EQ(unit, u'\u00E9');

  EXPECT_EQ(wide->CanConvertFrom(narrow, 0), 1);
  EXPECT_EQ(wide->CanConvertFrom(Builtin(ZynSubUnsignedByte), 0), 1);
  // The value decides, as shown above: 65 converts and 200 does not.
  EXPECT_EQ(wide->CanConvertFrom(Builtin(ZynSubSignedLong), 0), -1);
  EXPECT_EQ(wide->CanConvertFrom(Builtin(ZynSubSignedLong), ZynConvertCharsNotNumbers), 0);
}

TEST_F(FundamentalTest, MultibyteCharacters) {
  ZynType* wide = Builtin(ZynIndexWideChar);
  auto* narrow = static_cast<ZynMultiByteChar*>(Builtin(ZynIndexChar));
  char16_t unit = u'\u00E9';
  char byte = '?';
  // A single narrow char has room for one byte, so a character that needs two cannot be stored.
  EXPECT_EQ(narrow->ConvertFrom(wide, &unit, &byte, 0, 0, 0), 19);  // two bytes in UTF-8
  unit = u'q';
  EXPECT_EQ(narrow->ConvertFrom(wide, &unit, &byte, 0, 0, 0), 0);
  EXPECT_EQ(byte, 'q');
  ASSERT_TRUE(CodePageSelect("C"));  // Latin-1: one byte per character
  unit = u'\u00E9';
  EXPECT_EQ(narrow->ConvertFrom(wide, &unit, &byte, 0, 0, 0), 0);
  EXPECT_EQ(static_cast<unsigned char>(byte), 0xE9);
  unit = u'\u20AC';  // no Latin-1 character
  EXPECT_EQ(narrow->ConvertFrom(wide, &unit, &byte, 0, 0, 0), 19);
  // The checks that follow expect UTF-8 lengths, so the code page must be restored before them.
  ASSERT_TRUE(CodePageSelect("C.UTF-8"));

  // The hex escape ends at x, which is no hex digit, so the text is the two bytes of one character
  // followed by a separate x.
  const char text[] = "\xC3\xA9x";
  EXPECT_EQ(narrow->CharByteLength(text), 2);
  char16_t decoded = 0;
  // The result is 1 although two bytes were read, so it is not the byte length; CharByteLength
  // gives that.
  EXPECT_EQ(narrow->ToWideChar(text, &decoded), 1);
  EXPECT_EQ(decoded, u'\u00E9');
  char bytes[8] = {};
  EXPECT_EQ(narrow->ToMultiByte(text, bytes), 2);
  EXPECT_EQ(std::string(bytes, 2), "\xC3\xA9");
  // The wide type reads a char16_t unit here, whereas the narrow type above reads multibyte text;
  // both write the same two bytes.
  EXPECT_EQ(static_cast<ZynCharacter*>(wide)->ToMultiByte(&decoded, bytes), 2);

  EXPECT_EQ(narrow->CanConvertFrom(narrow, 0), 1);
  EXPECT_EQ(narrow->CanConvertFrom(wide, 0), -1);
  EXPECT_EQ(narrow->CanConvertFrom(Builtin(ZynSubSignedByte), 0), 1);
  EXPECT_EQ(narrow->CanConvertFrom(Builtin(ZynSubSignedByte), ZynConvertCharsNotNumbers), 0);
  int16_t small = 127;
  EXPECT_EQ(narrow->ConvertFrom(Builtin(ZynSubSignedShort), &small, &byte, 0, 0, 0), 0);
  EXPECT_EQ(byte, 127);
}

}  // namespace
