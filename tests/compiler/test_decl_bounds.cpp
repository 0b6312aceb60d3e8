// Array dimensions, bounds, Option Base and fixed string lengths.
#include "decl_fixture.h"

namespace {

class BoundsTest : public DeclTest {};

struct DimensionCase {
  int32_t lower;
  int32_t upper;
  bool strict;
  int32_t error;  // 0: accepted with upper - lower + 1 elements
};

TEST_F(BoundsTest, DimensionsAreCheckedInThirtyTwoBits) {
  // In relaxed mode the limit is 65535 elements: 0 To 65534 passes and 0 To 65535 gives -124. The
  // strict cases accept 32767 elements and refuse 40001. An upper bound below the lower one gives
  // -125. The last case spans the whole 32-bit range, whose 2^32 elements would wrap to 0 if
  // counted in 32 bits.
  const DimensionCase cases[] = {
      {1, 0, false, -125},           {0, 0, false, 0},
      {0, 40000, false, 0},          {0, 65534, false, 0},
      {0, 65535, false, -124},       {-70000, -60000, false, 0},
      {0, 40000, true, -124},        {0, 32766, true, 0},
      {2147483000, 2147483647, false, 0},
      {-2147483647 - 1, 2147483647, false, -124},
  };
  for (const DimensionCase& c : cases) {
    // The mode outlasts a case, so every case sets its own.
    ParseOptionDirective(module_, c.strict ? "Option Compatibility Strict"
                                           : "Option Compatibility Relax");
    DimensionNode* dimension = nullptr;
    TokenRecord* at = Punctuation(kTokenTo);
    EXPECT_EQ(ErrorOf([&] { dimension = NewDimension(at, nullptr, c.lower, c.upper, false); }),
              c.error)
        << c.lower << " To " << c.upper;
    if (c.error == 0) {
      EXPECT_EQ(dimension->lowerBound, c.lower);
      // Widening before the subtraction keeps the expected count from overflowing; 2147483000 To
      // 2147483647 gives 648.
      EXPECT_EQ(int64_t{dimension->elementCount}, int64_t{c.upper} - c.lower + 1);
      // An accepted dimension belongs to the caller, which frees it.
      FreeDimensionList(dimension);
    }
  }
}

TEST_F(BoundsTest, OpenDimensionIsDynamicAndRefusedInReDim) {
  DimensionNode* open = OpenBounds();
  EXPECT_EQ(open->elementCount, 0);
  FreeDimensionList(open);
  // The flag alone turns the open dimension accepted above into error -206, placed at the
  // parenthesis token that was passed in.
  ParseContext.reDim = true;
  TokenRecord* paren = Punctuation(kTokenOpenParen);
  EXPECT_EQ(ErrorOf([&] { NewDimension(paren, nullptr, 0, 0, true); }), -206);
  EXPECT_EQ(messages().back().position.column, paren->position.column);
}

struct BoundCase {
  const char* what;
  // A lambda without captures converts to this pointer, so the node is built inside ErrorOf when
  // its case runs, not when the table is filled.
  ParseNode* (*make)();
  bool rounding;
  int32_t value;
  int32_t error;
};

TEST_F(BoundsTest, ConstantBoundsRoundOnlyWhereAllowed) {
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. One number, -126, covers a
  // fraction where rounding is off, a value past 2147483647 and a String, even one that holds
  // digits.
  const BoundCase cases[] = {
      {"Integer", [] { return Integer(-7); }, true, -7, 0},
      {"Long beyond 16 bits", [] { return Long(70000); }, true, 70000, 0},
      {"2.5 rounds to even", [] { return Double(2.5); }, true, 2, 0},
      {"3.5 rounds to even", [] { return Double(3.5); }, true, 4, 0},
      {"2.5 without rounding", [] { return Double(2.5); }, false, 0, -126},
      {"beyond 32 bits", [] { return Double(3e9); }, true, 0, -126},
      {"a String", [] { return NewStringConstant("5"); }, true, 0, -126},
  };
  for (const BoundCase& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(ErrorOf([&] { value = EvaluateBound(c.make(), c.rounding); }), c.error) << c.what;
    if (c.error == 0) {
      EXPECT_EQ(value, c.value) << c.what;
    }
  }
}

TEST_F(BoundsTest, DimWithoutLowerBoundTakesOptionBase) {
  EXPECT_EQ(CurrentOptionBase(), 0);
  ApplyOptionBase(Integer(1));
  EXPECT_EQ(CurrentOptionBase(), 1);
  // Inside a Type definition or a class header the base is always 0.
  ParseContext.typeDefinition = true;
  EXPECT_EQ(CurrentOptionBase(), 0);
  ParseContext.typeDefinition = false;
  // The Type flag is cleared first, so the 0 that follows comes from the class header flag alone.
  ParseContext.classHeader = true;
  EXPECT_EQ(CurrentOptionBase(), 0);
}

TEST_F(BoundsTest, OptionBaseMessages) {
  EXPECT_EQ(ErrorOf([] { ApplyOptionBase(Double(2.5)); }), -126);
  EXPECT_EQ(ErrorOf([] { ApplyOptionBase(Integer(2)); }), -127);
  // The refused 2.5 and 2 must not count as a base already given, so this 1 is still taken. After
  // it a further base is refused with -283, although 0 is a valid value by itself.
  ApplyOptionBase(Integer(1));
  EXPECT_EQ(ErrorOf([] { ApplyOptionBase(Integer(0)); }), -283);
}

TEST_F(BoundsTest, OptionBaseAfterArraysIsRefused) {
  // One declared array is enough to close the option, even one with both bounds written out.
  Dim("a", nullptr, Bounds(0, 3));
  EXPECT_EQ(ErrorOf([] { ApplyOptionBase(Integer(1)); }), -282);
}

TEST_F(BoundsTest, FixedStringLengths) {
  EXPECT_EQ(FixedStringLength(Integer(10)), 10);
  // A Double serves as a length when it is whole; zero has an error of its own, -148, apart from
  // the -126 for a String.
  EXPECT_EQ(FixedStringLength(Double(12.0)), 12);
  EXPECT_EQ(ErrorOf([] { FixedStringLength(Integer(0)); }), -148);
  EXPECT_EQ(ErrorOf([] { FixedStringLength(NewStringConstant("x")); }), -126);
}

TEST_F(BoundsTest, ArrayByteSizeFillsStridesAndRefusesHugeArrays) {
  TokenRecord* name = NewName("a");
  DimensionNode* dimensions = Bounds(1, 10, Bounds(0, 4));
  // The strides grow along the list from the element size: 8, then 8 * 5 = 40 after the five
  // elements of 0 To 4. The ten elements of 1 To 10 bring the total to 400 bytes.
  EXPECT_EQ(ArrayByteSize(name, 8, dimensions, false), 8 * 5 * 10);
  EXPECT_EQ(dimensions->stride, 8);
  EXPECT_EQ(dimensions->next->stride, 40);
  FreeDimensionList(dimensions);

  // 65535 x 65535 Doubles would pass any 32-bit size: refused, not wrapped.
  DimensionNode* huge = Bounds(0, 65534, Bounds(0, 65534));
  // Each dimension is within the limit for one dimension, so only the product can be refused:
  // 4294836225 elements of 8 bytes.
  EXPECT_EQ(ErrorOf([&] { ArrayByteSize(name, 8, huge, false); }), -143);
  EXPECT_EQ(messages().back().text, "array too large");
  FreeDimensionList(huge);

  DimensionNode* open = OpenBounds();
  // The last argument says whether an open dimension is allowed: with true its size is 0, with
  // false it is error -203.
  EXPECT_EQ(ArrayByteSize(name, 8, open, true), 0);
  EXPECT_EQ(ErrorOf([&] { ArrayByteSize(name, 8, open, false); }), -203);
  FreeDimensionList(open);
}

TEST_F(BoundsTest, DimensionListsCompareRecordByRecord) {
  DimensionNode* a = Bounds(1, 5, Bounds(0, 2));
  DimensionNode* b = Bounds(1, 5, Bounds(0, 2));
  // Shares its bounds with part of the other lists but is shorter, so a comparison that stopped at
  // the end of the shorter list would wrongly find it equal.
  DimensionNode* c = Bounds(1, 5);
  EXPECT_TRUE(DimensionsEqual(a, b));
  EXPECT_FALSE(DimensionsEqual(a, c));
  EXPECT_TRUE(DimensionsEqual(nullptr, nullptr));
  FreeDimensionList(a);
  FreeDimensionList(b);
  FreeDimensionList(c);
}

}  // namespace
