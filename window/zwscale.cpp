/*
 * Converts coordinates between twips, device pixels and the unit of a container's ScaleMode, and
 * checks them against pixel limits. A value goes in through a setter, is held as float twips, and
 * comes out through GetIn, InUnits, ToPixels or ToCharacters; the base class does the arithmetic
 * and asks the axis class for density, character size and user scale. The free conversion
 * functions build a short-lived value, set it and read it back. Conversions without a container
 * rely on g_screen, which is measured on first use and kept until it is reset.
 */
#include "window/zwscale.h"

#include <bit>
#include <cmath>

#include "window/zwcomponent.h"
#include "winmodel/winscreen.h"

namespace {

constexpr double kTwipsPerPoint = 20.0;
constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerMillimetre = 56.692913;
constexpr double kTwipsPerCentimetre = 566.92914;
constexpr double kMillimetresPerInch = 25.4;
// Reciprocals rounded to about eight digits, so the twips of a whole pixel come back close to that
// pixel, not exactly on it; ToPixels needs RoundToInt to land on the integer.
constexpr double kInchesPerTwip = 0.00069444446;
constexpr double kInchesPerMillimetre = 0.03937008;
// The starting sizes that a refused size falls back to. At 15 twips per pixel they come to 76
// pixels (76.13) and 33 pixels (32.8).
constexpr float kDefaultWidthTwips = 1142.0f;
constexpr float kDefaultHeightTwips = 492.0f;
// The limits of IsValidCoordinate. Both must fit the int16_t pixel parameter of the ToScale
// functions that turn them into the owner's unit.
constexpr int16_t kLowestPixel = -16384;
constexpr int16_t kHighestPixel = 16383;

// The one record of the screen's metrics: scales and fonts alike read it.
struct ScreenMetrics {
  bool measured = false;
  float widthTwips = 0, heightTwips = 0;
  float pixelsPerMillimetreX = 0, pixelsPerMillimetreY = 0;
  int32_t pixelsPerInchY = 0;
};

ScreenMetrics g_screen;

const ScreenMetrics& Screen() {
  if (!g_screen.measured) {
    int32_t width, height;
    float twipsPerPixelX, twipsPerPixelY;
    // The densities go straight into g_screen because the sizes below are computed from them; the
    // two twips per pixel values are demanded by the call and then dropped.
    GetScreenMetrics(nullptr, &width, &height, &g_screen.pixelsPerMillimetreX,
                     &g_screen.pixelsPerMillimetreY, &twipsPerPixelX, &twipsPerPixelY);
    // 1920 pixels at 96 per inch come to 1920 * 1440 / 96 = 28800 twips.
    g_screen.widthTwips = static_cast<float>(
        width * kTwipsPerInch / (double{g_screen.pixelsPerMillimetreX} * kMillimetresPerInch));
    g_screen.heightTwips = static_cast<float>(
        height * kTwipsPerInch / (double{g_screen.pixelsPerMillimetreY} * kMillimetresPerInch));
    wm::HDC screen = wm::GetDC(nullptr);
    // Read from the device as an integer, not derived back from the rounded float density.
    g_screen.pixelsPerInchY = wm::GetDeviceCaps(screen, wm::LOGPIXELSY);
    wm::ReleaseDC(nullptr, screen);
    g_screen.measured = true;
  }
  return g_screen;
}

// At 96 pixels per inch the density is about 3.7795 per millimetre; times 25.4 that is 96 again,
// and 1440 / 96 gives 15 twips per pixel.
double TwipsPerPixelAt(double pixelsPerMillimetre) {
  return kTwipsPerInch / (pixelsPerMillimetre * kMillimetresPerInch);
}

// The scale container of a component's owner; NULL (the screen) when it
// has no owner or the owner is none.
const ZwScaleContainer* OwnerScale(Component* component) {
  Component* owner = component ? component->GetOwner() : nullptr;
  return owner ? owner->ScaleContainer() : nullptr;
}

}  // namespace

float ZwDefaultCoordinate() { return std::bit_cast<float>(ZwDefaultCoordinateBits); }

bool ZwIsDefaultCoordinate(float value) {
  // Told by its bits: the sign set and the magnitude strictly between
  // those of 3.4024832e37 and 3.4031637e37.
  constexpr uint32_t kSign = 0x80000000u;
  constexpr uint32_t kLow = std::bit_cast<uint32_t>(3.4024832e37f);
  constexpr uint32_t kHigh = std::bit_cast<uint32_t>(3.4031637e37f);
  // Bit patterns of floats with the same sign order as their magnitudes do, so integer comparisons
  // suffice. Infinities and NaN lie above kHigh and are turned down.
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t magnitude = bits & ~kSign;
  return (bits & kSign) != 0 && magnitude > kLow && magnitude < kHigh;
}

// PixelsPerMillimetre is virtual, so the axis class decides whether the horizontal or the vertical
// density counts.
double ZwScaleValue::TwipsPerPixel(const ZwScaleContainer* container) const {
  return TwipsPerPixelAt(PixelsPerMillimetre(container));
}

// Rounds to float and clears the default mark. SetIn with a NULL container writes twips_ directly
// instead, to keep the mark.
void ZwScaleValue::Store(double twips) {
  twips_ = static_cast<float>(twips);
  defaultMark_ = 0;
}

float ZwScaleValue::GetIn(const ZwScaleContainer* container) {
  // Stored before InUnits runs, since mode 3 takes its density from container_.
  container_ = container;
  if (!container) return twips_;
  const int32_t mode = container->ScaleMode();
  if (mode != 0) return InUnits(mode);
  // The inverse of case 0 in SetIn. With 200 client pixels of 15 twips over a ScaleWidth of 100, a
  // unit is 30 twips; with a ScaleLeft of 10, 600 twips read as 600 / 30 + 10 = 30.
  return static_cast<float>(twips_ / double{TwipsPerUserUnit(container)} +
                            UserOrigin(container));
}

float ZwScaleValue::InUnits(int32_t mode) {
  double perUnit = 1.0;
  switch (mode) {
    case 2: perUnit = kTwipsPerPoint; break;
    case 3: perUnit = TwipsPerPixel(container_); break;
    case 4: perUnit = TwipsPerCharacter(); break;
    case 5: perUnit = kTwipsPerInch; break;
    case 6: perUnit = kTwipsPerMillimetre; break;
    case 7: perUnit = kTwipsPerCentimetre; break;
    // Mode 1 ends here as well, a twip being its own unit. An unknown mode also yields plain
    // twips, whereas SetIn refuses it.
    default: break;
  }
  return static_cast<float>(twips_ / perUnit);
}

int32_t ZwScaleValue::SetIn(const ZwScaleContainer* container, float value) {
  // IsValid is virtual: a position takes any value, a size refuses 0, negatives and NaN. This
  // refusal comes before container_ changes, which SizeToPixels is affected by.
  if (!IsValid(value)) return -1;
  container_ = container;
  if (!container) {
    twips_ = value;
    return 0;
  }
  double twips;
  switch (container->ScaleMode()) {
    // The origin comes off before scaling: with origin 10 and 30 twips per unit, 30 becomes (30 -
    // 10) * 30 = 600 twips. A size has origin 0, so a width of 30 becomes 900.
    case 0: twips = (double{value} - UserOrigin(container)) * TwipsPerUserUnit(container); break;
    case 1: twips = value; break;
    case 2: twips = value * kTwipsPerPoint; break;
    case 3: twips = value * TwipsPerPixel(container); break;
    case 4: twips = double{value} * TwipsPerCharacter(); break;
    case 5: twips = value * kTwipsPerInch; break;
    case 6: twips = value * kTwipsPerMillimetre; break;
    case 7: twips = value * kTwipsPerCentimetre; break;
    default: return -1;
  }
  Store(twips);
  return 0;
}

int32_t ZwScaleValue::ToPixels() {
  // Works with the container stored last; a value that was never given one is converted at the
  // screen's density.
  return RoundToInt(double{PixelsPerMillimetre(container_)} * kMillimetresPerInch *
                    kInchesPerTwip * twips_);
}

int32_t ZwScaleValue::SetPixels(int16_t pixels) {
  if (!IsValid(pixels)) return -1;
  // The screen's density applies whatever container_ holds, and container_ stays as it was.
  Store(TwipsPerPixel(nullptr) * pixels);
  return 0;
}

int32_t ZwScaleValue::SetPixelsFor(const ZwScaleContainer* container, int16_t pixels) {
  if (!IsValid(pixels)) return -1;
  container_ = container;
  Store(TwipsPerPixel(container) * pixels);
  return 0;
}

int32_t ZwScaleValue::SetTwips(float twips) {
  if (!IsValid(twips)) return -1;
  Store(twips);
  return 0;
}

// 300 twips across are 2.5 characters of 120 twips and give 2, the even neighbour.
int32_t ZwScaleValue::ToCharacters() { return RoundToInt(twips_ / double{TwipsPerCharacter()}); }

int32_t ZwScaleValue::SetCharacters(int16_t characters) {
  if (!IsValid(characters)) return -1;
  Store(double{TwipsPerCharacter()} * characters);
  return 0;
}

// Both base arguments test the same twips, so the default value and the mark -1 are set together
// or not at all.
ZwScaleAxis::ZwScaleAxis(ZwAxis axis, float twips, float defaultTwips)
    : ZwScaleValue(ZwIsDefaultCoordinate(twips) ? defaultTwips : twips,
                   ZwIsDefaultCoordinate(twips) ? -1 : 0),
      axis_(axis) {}

float ZwScaleAxis::PixelsPerMillimetre(const ZwScaleContainer* container) const {
  if (axis_ == ZwAxis::Horizontal)
    return container ? container->PixelsPerMillimetreX() : ScreenPixelsPerMillimetreX();
  return container ? container->PixelsPerMillimetreY() : ScreenPixelsPerMillimetreY();
}

float ZwScaleAxis::TwipsPerCharacter() const {
  return axis_ == ZwAxis::Horizontal ? 120.0f : 240.0f;
}

float ZwScaleAxis::TwipsPerUserUnit(const ZwScaleContainer* container) const {
  const bool horizontal = axis_ == ZwAxis::Horizontal;
  // Needs a container: GetIn and SetIn deal with NULL before they ask. The client extent in twips
  // is spread over the scale's units.
  const double clientPixels =
      horizontal ? container->ScaleClientWidth() : container->ScaleClientHeight();
  const double scaleUnits = horizontal ? container->ScaleWidth() : container->ScaleHeight();
  return static_cast<float>(TwipsPerPixel(container) * clientPixels / scaleUnits);
}

float ZwScaleAxis::UserOrigin(const ZwScaleContainer* container) const {
  return axis_ == ZwAxis::Horizontal ? container->ScaleLeft() : container->ScaleTop();
}

namespace {

template <class Position>
int32_t PositionToPixels(const ZwScaleContainer* container, float value) {
  Position position(ZwDefaultCoordinate(), 0.0f);  // twips 0, still the default
  // A position accepts any value, so only an unknown ScaleMode is refused; the 0 twips then stay
  // and the answer is pixel 0.
  position.SetIn(container, value);
  return position.ToPixels();
}

template <class Position>
float PixelsToPosition(const ZwScaleContainer* container, int16_t pixels) {
  Position position(ZwDefaultCoordinate(), 0.0f);  // twips 0, still the default
  position.SetPixelsFor(container, pixels);
  return position.GetIn(container);
}

template <class Size>
int32_t SizeToPixels(const ZwScaleContainer* container, float value, float start) {
  Size size(start);
  // A size refused by IsValid leaves the container NULL too, so the start is converted at the
  // screen's density, not the container's.
  size.SetIn(container, value);  // a refused value keeps the start
  return size.ToPixels();
}

template <class Size>
float PixelsToSize(const ZwScaleContainer* container, int16_t pixels, float start) {
  Size size(start);
  // With 0 pixels or less the start stays, and GetIn still expresses it in the container's unit:
  // 1142 twips read as 57.1 in points.
  if (pixels > 0) size.SetPixelsFor(container, pixels);
  return size.GetIn(container);
}

}  // namespace

int32_t ToPixelsX(const ZwScaleContainer* container, float value) {
  return PositionToPixels<ZwScaleX>(container, value);
}
int32_t ToPixelsY(const ZwScaleContainer* container, float value) {
  return PositionToPixels<ZwScaleY>(container, value);
}
float ToScaleX(const ZwScaleContainer* container, int16_t pixels) {
  return PixelsToPosition<ZwScaleX>(container, pixels);
}
float ToScaleY(const ZwScaleContainer* container, int16_t pixels) {
  return PixelsToPosition<ZwScaleY>(container, pixels);
}
int32_t WidthToPixels(const ZwScaleContainer* container, float value) {
  return SizeToPixels<ZwScaleWidth>(container, value, kDefaultWidthTwips);
}
int32_t HeightToPixels(const ZwScaleContainer* container, float value) {
  return SizeToPixels<ZwScaleHeight>(container, value, kDefaultHeightTwips);
}
float WidthToScale(const ZwScaleContainer* container, int16_t pixels) {
  return PixelsToSize<ZwScaleWidth>(container, pixels, kDefaultWidthTwips);
}
float HeightToScale(const ZwScaleContainer* container, int16_t pixels) {
  return PixelsToSize<ZwScaleHeight>(container, pixels, kDefaultHeightTwips);
}

int32_t IsValidCoordinate(Component* component, float* value, int16_t isSize, int16_t vertical) {
  if (std::isnan(*value)) return -1;  // no coordinate at all: every comparison would pass it
  const ZwScaleContainer* owner = OwnerScale(component);
  // OwnerScale answers NULL both for no owner and for an owner that is no scale container. The
  // size limit differs between the two, so the owner is asked for again.
  const bool hasOwner = component && component->GetOwner();
  float minimum, maximum;
  if (!isSize) {
    // The limits are brought into the owner's unit so that the value compares directly. On a
    // screen of 15 twips per pixel, positions run from -245760 to 245745 twips.
    minimum = vertical ? ToScaleY(owner, kLowestPixel) : ToScaleX(owner, kLowestPixel);
    maximum = vertical ? ToScaleY(owner, kHighestPixel) : ToScaleX(owner, kHighestPixel);
  } else {
    // A size of 0 (or -0) is none a component can have: the setter would
    // give it the default size instead. Refused as a negative one is.
    if (*value <= 0.0f) return -1;
    minimum = 0.0f;
    if (!hasOwner) {
      maximum = vertical ? ScreenHeightTwips() : ScreenWidthTwips();
    } else {
      maximum = vertical ? HeightToScale(owner, kHighestPixel) : WidthToScale(owner, kHighestPixel);
    }
  }
  if (*value < minimum) {
    *value = minimum;
    return -6;
  }
  if (*value > maximum) {
    *value = maximum;
    return -6;
  }
  return 0;
}

int32_t RoundToInt(double value) {
  if (std::isnan(value)) return 0;
  // Saturation comes first because converting a double outside the int32_t range is undefined in
  // C++.
  if (value > 2147483647.0) return INT32_MAX;
  if (value < -2147483648.0) return INT32_MIN;
  const double below = std::floor(value);
  const double fraction = value - below;
  double nearest = below;
  // floor keeps the fraction at 0 or above for negative values too: -2.5 has -3 below it, which is
  // odd, and goes up to -2; 2.5 has the even 2 below it and stays there.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) nearest = below + 1.0;
  return static_cast<int32_t>(nearest);
}

void GetScreenMetrics(wm::HDC dc, int32_t* width, int32_t* height, float* pixelsPerMillimetreX,
                      float* pixelsPerMillimetreY, float* twipsPerPixelX, float* twipsPerPixelY) {
  // Remembered because dc is overwritten next: only a context obtained here is released, the
  // caller's is left alone.
  const bool screen = dc == nullptr;
  if (screen) dc = wm::GetDC(nullptr);
  *width = wm::GetDeviceCaps(dc, wm::HORZRES);
  *height = wm::GetDeviceCaps(dc, wm::VERTRES);
  *pixelsPerMillimetreX =
      static_cast<float>(wm::GetDeviceCaps(dc, wm::LOGPIXELSX) * kInchesPerMillimetre);
  *pixelsPerMillimetreY =
      static_cast<float>(wm::GetDeviceCaps(dc, wm::LOGPIXELSY) * kInchesPerMillimetre);
  *twipsPerPixelX = static_cast<float>(TwipsPerPixelAt(*pixelsPerMillimetreX));
  *twipsPerPixelY = static_cast<float>(TwipsPerPixelAt(*pixelsPerMillimetreY));
  if (screen) wm::ReleaseDC(nullptr, dc);
}

float ScreenWidthTwips() { return Screen().widthTwips; }
float ScreenHeightTwips() { return Screen().heightTwips; }
float ScreenPixelsPerMillimetreX() { return Screen().pixelsPerMillimetreX; }
float ScreenPixelsPerMillimetreY() { return Screen().pixelsPerMillimetreY; }
int32_t ScreenPixelsPerInchY() { return Screen().pixelsPerInchY; }

void MeasureScreenMetrics() {
  // Clearing the record clears measured as well, so Screen() measures again even if the metrics
  // were already in use.
  g_screen = ScreenMetrics{};
  Screen();
}

void ZwForgetScreenMetrics() { g_screen = ScreenMetrics{}; }
