/*
 * Checks how a tagged value converts between numeric types. A table pairs a setter with the signed
 * char, short and int results expected from it, and one loop runs each row against the signed and
 * unsigned accessors. A second test follows the type code from setter to setter on a single value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/zutypedvalue.h"

namespace {

// One row: how to fill a value and what the signed accessors then answer. The unsigned
// expectations are cast from these, so -2 as a short also demands 65534 from AsUShort.
struct Case {
  std::string label;
  std::function<void(ZuTypedValue&)> set;
  int8_t asChar;
  int16_t asShort;
  int32_t asInt;
};

// Starts from a fresh value, so no row sees bytes left by another.
ZuTypedValue Make(const Case& c) {
  ZuTypedValue value;
  c.set(value);
  return value;
}

std::function<void(ZuTypedValue&)> Word(int32_t type, int32_t word) {
  return [=](ZuTypedValue& v) { v.SetWord(type, word); };
}
std::function<void(ZuTypedValue&)> Double(double d) {
  return [=](ZuTypedValue& v) { v.SetDouble(d); };
}

// Every accessor against every kind of type code. The unsigned accessor of
// a width answers the same bits as the signed one, and Long is Int.
TEST(TypedValueTest, AccessorsReadTheValueByItsTypeCode) {
  std::vector<Case> cases;
  for (int32_t type : {1, 2, 3, 4, 20, 21, 22, 23, 24, 30}) {
    // AsShort keeps the low 16 bits: 0x8765 is 34661, less 65536 gives -30875. AsChar answers 0
    // for a word, not its low byte 0x65.
    cases.push_back({"word type " + std::to_string(type), Word(type, 0x12348765), 0, -30875,
                     0x12348765});
    cases.push_back({"negative word type " + std::to_string(type), Word(type, -2), 0, -2, -2});
  }
  // Floating values lose their fraction toward zero, then wrap to the width: 70000.9 becomes
  // 70000, and 70000 - 65536 = 4464 as a short; 3e9 - 4294967296 = -1294967296 as an int. NaN and
  // infinities give 0. The unsigned setters widen without a sign, so 0xFFFE reads as 65534 through
  // AsInt but -2 through AsShort.
  const Case others[] = {
      {"short", [](ZuTypedValue& v) { v.SetShort(-2); }, 0, -2, -2},
      {"short max", [](ZuTypedValue& v) { v.SetShort(32767); }, 0, 32767, 32767},
      {"ushort", [](ZuTypedValue& v) { v.SetUShort(0xFFFE); }, 0, -2, 65534},
      {"char", [](ZuTypedValue& v) { v.SetChar(-3); }, -3, -3, -3},
      {"char positive", [](ZuTypedValue& v) { v.SetChar(100); }, 100, 100, 100},
      {"uchar", [](ZuTypedValue& v) { v.SetUChar(0xFD); }, -3, 253, 253},
      {"single", [](ZuTypedValue& v) { v.SetSingle(-2.75f); }, 0, -2, -2},
      {"single large", [](ZuTypedValue& v) { v.SetSingle(16777216.0f); }, 0, 0, 16777216},
      {"double 70000.9", Double(70000.9), 0, 4464, 70000},
      {"double -70000.9", Double(-70000.9), 0, -4464, -70000},
      {"double 0.99", Double(0.99), 0, 0, 0},
      {"double 3e9", Double(3e9), 0, 24064, -1294967296},
      {"double 1e20 keeps the low 32 bits", Double(1e20), 0,
       static_cast<int16_t>(1661992960 & 0xFFFF), 1661992960},
      {"double -1e20", Double(-1e20), 0, static_cast<int16_t>(-1661992960 & 0xFFFF), -1661992960},
      {"double NaN", Double(std::numeric_limits<double>::quiet_NaN()), 0, 0, 0},
      {"double infinity", Double(std::numeric_limits<double>::infinity()), 0, 0, 0},
      {"single -infinity", [](ZuTypedValue& v) { v.SetSingle(-INFINITY); }, 0, 0, 0},
      {"unset", [](ZuTypedValue&) {}, 0, 0, 0},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  // The word is -1, all bits set, so an accessor that read it despite the unknown code would not
  // answer 0. Codes 19, 25, 29 and 31 lie right beside accepted ones.
  for (int32_t type : {0, -1, 11, 19, 25, 29, 31, 10000})
    cases.push_back({"unknown type " + std::to_string(type), Word(type, -1), 0, 0, 0});

  for (const Case& c : cases) {
    // Const, so the accessors must work without changing the value, and their order here does not
    // matter.
    const ZuTypedValue v = Make(c);
    EXPECT_EQ(v.AsChar(), c.asChar) << c.label;
    EXPECT_EQ(v.AsUChar(), static_cast<uint8_t>(c.asChar)) << c.label;
    EXPECT_EQ(v.AsShort(), c.asShort) << c.label;
    EXPECT_EQ(v.AsUShort(), static_cast<uint16_t>(c.asShort)) << c.label;
    EXPECT_EQ(v.AsInt(), c.asInt) << c.label;
    EXPECT_EQ(v.AsUInt(), static_cast<uint32_t>(c.asInt)) << c.label;
    EXPECT_EQ(v.AsLong(), c.asInt) << c.label;
    EXPECT_EQ(v.AsULong(), static_cast<uint32_t>(c.asInt)) << c.label;
  }
}

TEST(TypedValueTest, SettersRecordTheirTypeCode) {
  ZuTypedValue v;
  EXPECT_EQ(v.Type(), 0);
  // SetWord records whatever code it is given, while the typed setters below each imply their own
  // and replace the previous one.
  v.SetWord(22, 5);
  EXPECT_EQ(v.Type(), 22);
  v.SetShort(1);
  EXPECT_EQ(v.Type(), ZuValueTypeShort);
  v.SetUShort(1);
  EXPECT_EQ(v.Type(), ZuValueTypeUShort);
  v.SetChar(1);
  EXPECT_EQ(v.Type(), ZuValueTypeChar);
  v.SetUChar(1);
  EXPECT_EQ(v.Type(), ZuValueTypeUChar);
  v.SetSingle(1);
  EXPECT_EQ(v.Type(), ZuValueTypeSingle);
  v.SetDouble(1);
  EXPECT_EQ(v.Type(), ZuValueTypeDouble);

  // A narrower value written over a wider one reads by its own width.
  v.SetDouble(-1.0);
  v.SetUChar(7);
  EXPECT_EQ(v.AsUInt(), 7u);
}

}  // namespace
