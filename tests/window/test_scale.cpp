/*
 * Checks conversions between twips, pixels, characters and container scale units, and the limits
 * put on coordinates. ScaleTable runs one body for each pairing of density and scale mode, with
 * expected values computed by UnitOf apart from the tested functions. The ScaleTest cases cover
 * the default mark, rounding, screen metrics and the setters with fixed numbers. Positions count
 * from the scale's origin while sizes do not, which is why only some expectations add originX or
 * originY.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "tests/window/window_fixture.h"

namespace {

// Twips per unit of each ScaleMode in a TestContainer, and the user
// origin, worked out here from the units' definitions.
struct Unit {
  double perUnitX, perUnitY, originX, originY;
};

Unit UnitOf(int32_t mode, int32_t dpi) {
  const double perPixel = 1440.0 / dpi;
  switch (mode) {
    // The user scale spreads the client area over its own units: at 96 dpi a pixel is 15 twips, so
    // a unit is 15 * 400 / 1000 = 6 twips across and 15 * 300 / 500 = 9 down.
    case 0: return {perPixel * 400 / 1000, perPixel * 300 / 500, -100, 50};
    case 2: return {20, 20, 0, 0};
    case 3: return {perPixel, perPixel, 0, 0};
    case 4: return {120, 240, 0, 0};
    case 5: return {1440, 1440, 0, 0};
    case 6: return {1440 / 25.4, 1440 / 25.4, 0, 0};
    case 7: return {1440 / 2.54, 1440 / 2.54, 0, 0};
    default: return {1, 1, 0, 0};
  }
}

// Float results agree to single precision.
void ExpectClose(double actual, double expected) {
  // The fixed 1e-4 leaves some room when the expected value is 0, where the relative part
  // vanishes.
  EXPECT_NEAR(actual, expected, std::abs(expected) * 2e-6 + 1e-4);
}

class ScaleTable : public WindowLayerTest,
                   public testing::WithParamInterface<std::tuple<int32_t, int32_t>> {
protected:
  void SetUp() override {
    WindowLayerTest::SetUp();
    // This follows the base setup, which would otherwise put the default screen back. UseScreen
    // also drops the cached metrics, so the new density is measured.
    UseScreen(wm::ScreenConfig{1024, 768, Dpi(), Dpi(), 32});
  }
  int32_t Dpi() const { return std::get<0>(GetParam()); }
  int32_t Mode() const { return std::get<1>(GetParam()); }
};

TEST_P(ScaleTable, EdgeCases) {
  TestContainer container(Mode(), Dpi());
  const Unit unit = UnitOf(Mode(), Dpi());
  const double perPixel = 1440.0 / Dpi();

  // A size of 0 is refused: the default sizes of 1142 x 492 twips convert.
  EXPECT_EQ(WidthToPixels(&container, 0), std::lround(1142 / perPixel));
  ExpectClose(HeightToScale(&container, 0), 492 / unit.perUnitY);
  EXPECT_EQ(WidthToPixels(nullptr, 0), std::lround(1142 / perPixel));
  EXPECT_EQ(HeightToScale(nullptr, 0), 492.0f);

  // One inch is Dpi() pixels, both ways.
  const float inchX = static_cast<float>(1440 / unit.perUnitX + unit.originX);
  const float inchY = static_cast<float>(1440 / unit.perUnitY + unit.originY);
  EXPECT_EQ(ToPixelsX(&container, inchX), Dpi());
  EXPECT_EQ(ToPixelsY(&container, inchY), Dpi());
  ExpectClose(ToScaleX(&container, static_cast<int16_t>(Dpi())), inchX);
  ExpectClose(ToScaleY(&container, static_cast<int16_t>(Dpi())), inchY);
  EXPECT_EQ(ToScaleX(nullptr, static_cast<int16_t>(Dpi())), 1440.0f);
  EXPECT_EQ(ToPixelsX(nullptr, 1440.0f), Dpi());

  // Inside the container: a negative size is refused and kept, a position
  // worth 100000 pixels is clamped to 16383 pixels' worth.
  TestComponent inside("inside", &container);
  float size = -1.0f;
  // The third argument marks a size, the fourth the vertical direction. The answer is 0 for a good
  // value, -1 for a refused one and -6 for one clamped in place.
  EXPECT_EQ(IsValidCoordinate(&inside, &size, 1, 0), -1);
  EXPECT_EQ(size, -1.0f);
  // In mode 0 at 96 dpi this is 100000 * 15 / 6 - 100 = 249900, and the clamp brings it to 16383 *
  // 15 / 6 - 100 = 40857.5. The comparison is exact, so the clamp must yield the very float that
  // ToScaleX gives.
  float far = static_cast<float>(100000 * perPixel / unit.perUnitX + unit.originX);
  EXPECT_EQ(IsValidCoordinate(&inside, &far, 0, 0), -6);
  EXPECT_EQ(far, ToScaleX(&container, 16383));
  float farDown = static_cast<float>(100000 * perPixel / unit.perUnitY + unit.originY);
  EXPECT_EQ(IsValidCoordinate(&inside, &farDown, 0, 1), -6);
  EXPECT_EQ(farDown, ToScaleY(&container, 16383));
  float fine = static_cast<float>(unit.originX);
  EXPECT_EQ(IsValidCoordinate(&inside, &fine, 0, 0), 0);
  // A size, so no origin is added; 20000 pixels' worth is over the same 16383 limit.
  float wide = static_cast<float>(20000 * perPixel / unit.perUnitX);
  EXPECT_EQ(IsValidCoordinate(&inside, &wide, 1, 0), -6);
  EXPECT_EQ(wide, WidthToScale(&container, 16383));
}

std::string TableName(const testing::TestParamInfo<std::tuple<int32_t, int32_t>>& info) {
  // GoogleTest wants unique names of plain letters and digits, such as Dpi96Mode0.
  return "Dpi" + std::to_string(std::get<0>(info.param)) + "Mode" +
         std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(DpiAndMode, ScaleTable,
                         testing::Combine(testing::Values(96, 120), testing::Range(0, 8)),
                         TableName);

using ScaleTest = WindowLayerTest;

TEST_F(ScaleTest, DefaultCoordinateAndTheDefaultMark) {
  EXPECT_EQ(std::bit_cast<uint32_t>(ZwDefaultCoordinate()), 0xFDCCCCCCu);
  EXPECT_EQ(ZwDefaultCoordinate(), -3.4028235e37f);
  // The default coordinate becomes 0 twips plus a mark, while the nearby -3.0e37 stays an ordinary
  // value.
  ZwScaleY fromDefault(-3.4028235e37f, 0.0f);
  EXPECT_EQ(fromDefault.GetTwips(), 0.0f);
  EXPECT_EQ(fromDefault.IsDefault(), -1);
  ZwScaleY fromValue(-3.0e37f, 0.0f);
  EXPECT_EQ(fromValue.GetTwips(), -3.0e37f);
  EXPECT_EQ(fromValue.IsDefault(), 0);
  // Set on the screen's scale, the value keeps its mark; in a container's
  // it loses it.
  EXPECT_EQ(fromDefault.SetIn(nullptr, 250.0f), 0);
  EXPECT_EQ(fromDefault.GetTwips(), 250.0f);
  EXPECT_EQ(fromDefault.IsDefault(), -1);
  TestContainer points(2, 96);
  EXPECT_EQ(fromDefault.SetIn(&points, 3.0f), 0);
  EXPECT_EQ(fromDefault.GetTwips(), 60.0f);
  EXPECT_EQ(fromDefault.IsDefault(), 0);
  TestContainer unknown(8, 96);
  // Mode 8 is no known scale: the call fails and the 60 twips from 3 points of 20 stay.
  EXPECT_EQ(fromDefault.SetIn(&unknown, 1.0f), -1);
  EXPECT_EQ(fromDefault.GetTwips(), 60.0f);
}

TEST_F(ScaleTest, RoundToIntHalvesToEvenAndSaturates) {
  struct Case {
    double value;
    int32_t expected;
  };
  // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Converting an out-of-range
  // double to int32_t is undefined in C++, hence the saturating cases and 0 for NaN.
  for (Case c : {Case{-0.5, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4},
                 {2.4999, 2}, {-0.6, -1}, {3e9, INT32_MAX}, {-3e9, INT32_MIN},
                 {2147483647.0, INT32_MAX}, {-2147483648.0, INT32_MIN},
                 {std::numeric_limits<double>::infinity(), INT32_MAX},
                 {std::numeric_limits<double>::quiet_NaN(), 0}}) {
    EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
  }
}

// The screen is measured on first use, with no application at all.
TEST_F(ScaleTest, ScreenMetricsExistWithoutAnApplication) {
  ASSERT_EQ(ZwApplication::Global(), nullptr);
  EXPECT_EQ(ToPixelsX(nullptr, 1440.0f), 96);
  EXPECT_EQ(ToPixelsY(nullptr, 720.0f), 48);
  // At 96 dpi a pixel is 15 twips: 1024 * 15 = 15360 and 768 * 15 = 11520.
  EXPECT_EQ(ScreenWidthTwips(), 15360.0f);
  EXPECT_EQ(ScreenHeightTwips(), 11520.0f);
  // Centring a 300 x 200 window on the screen.
  EXPECT_EQ((ToPixelsX(nullptr, ScreenWidthTwips()) - 300) / 2, 362);
  EXPECT_EQ((ToPixelsY(nullptr, ScreenHeightTwips()) - 200) / 2, 284);
  // A size with no owner is checked against the screen.
  float width = 20000.0f;
  // With no component the limit is the screen's own width, so 20000 twips come down to 15360.
  EXPECT_EQ(IsValidCoordinate(nullptr, &width, 1, 0), -6);
  EXPECT_EQ(width, 15360.0f);
  float height = 500.0f;
  EXPECT_EQ(IsValidCoordinate(nullptr, &height, 1, 1), 0);
  EXPECT_EQ(height, 500.0f);
}

TEST_F(ScaleTest, PixelsAndCharacters) {
  ZwScaleX x(0.0f, 0.0f);
  EXPECT_EQ(x.SetPixels(10), 0);
  EXPECT_EQ(x.GetTwips(), 150.0f);
  EXPECT_EQ(x.ToCharacters(), 1);  // 150 / 120, rounded
  EXPECT_EQ(x.SetCharacters(3), 0);
  EXPECT_EQ(x.GetTwips(), 360.0f);
  ZwScaleHeight height(492.0f);
  // A height refuses 0 pixels and negative twips alike. Characters are 240 twips high, against 120
  // wide, so 2 make 480.
  EXPECT_EQ(height.SetPixels(0), -1);
  EXPECT_EQ(height.SetTwips(-5.0f), -1);
  EXPECT_EQ(height.SetCharacters(2), 0);
  EXPECT_EQ(height.GetTwips(), 480.0f);
  TestContainer pixels(3, 120);
  EXPECT_EQ(height.SetPixelsFor(&pixels, 10), 0);
  EXPECT_EQ(height.GetTwips(), 120.0f);
  // The container's 120 dpi make 12 twips a pixel, so 120 twips are 10 pixels; the screen's 15
  // would give 8.
  EXPECT_EQ(height.ToPixels(), 10);  // in the stored container's pixels
  EXPECT_EQ(height.InUnits(3), 10.0f);
}

}  // namespace
