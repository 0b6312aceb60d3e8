#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

class Component;

// Coordinates of the window layer: positions and sizes are kept in twips
// (1/1440 inch) and converted to device pixels and to the unit of a scale
// container's ScaleMode:
//   0 user scale, 1 twip, 2 point, 3 pixel, 4 character, 5 inch,
//   6 millimetre, 7 centimetre.
// Values are single precision: each is computed in double and rounded to
// float where it is kept or returned.

// What a conversion asks of the component whose coordinate system a value
// is expressed in. A NULL container converts as the screen.
class ZwScaleContainer {
public:
  virtual int32_t ScaleMode() const = 0;
  // The user scale (ScaleMode 0).
  virtual float ScaleWidth() const = 0;
  virtual float ScaleHeight() const = 0;
  virtual float ScaleLeft() const = 0;
  virtual float ScaleTop() const = 0;
  // The density of the device the container draws on.
  virtual float PixelsPerMillimetreX() const = 0;
  virtual float PixelsPerMillimetreY() const = 0;
  // The client size in pixels of the window the user scale maps; 0 when
  // it has none.
  virtual int32_t ScaleClientWidth() const = 0;
  virtual int32_t ScaleClientHeight() const = 0;

protected:
  ~ZwScaleContainer() = default;
};

// The value callers pass to ask for the default coordinate: -3.4028235e37,
// bits 0xFDCCCCCC. Position constructors take any negative value strictly
// between -3.4031637e37 and -3.4024832e37 for it.
inline constexpr uint32_t ZwDefaultCoordinateBits = 0xFDCCCCCC;
float ZwDefaultCoordinate();
bool ZwIsDefaultCoordinate(float value);

// A coordinate value: its twips, its default mark (-1 while the value is
// still the default, 0 once set) and the scale container last used.
class ZwScaleValue {
public:
  virtual ~ZwScaleValue() = default;

  // The value in the container's unit; stores the container.
  virtual float GetIn(const ZwScaleContainer* container);
  // Sets the value from the container's unit: 0, or -1 (nothing changed)
  // when the value is refused or the ScaleMode is outside 0 to 7. A NULL
  // container takes twips and keeps the default mark.
  virtual int32_t SetIn(const ZwScaleContainer* container, float value);
  // The twips divided by the twips per unit of a ScaleMode (1 outside 2 to 7).
  virtual float InUnits(int32_t mode);
  // The value in pixels of the stored container's device, rounded.
  virtual int32_t ToPixels();
  // From screen pixels, or from the container's pixels (stores it).
  virtual int32_t SetPixels(int16_t pixels);
  virtual int32_t SetPixelsFor(const ZwScaleContainer* container, int16_t pixels);
  virtual float GetTwips() const { return twips_; }
  virtual int32_t SetTwips(float twips);
  virtual int32_t ToCharacters();
  virtual int32_t SetCharacters(int16_t characters);
  virtual int16_t IsDefault() const { return defaultMark_; }

  virtual float PixelsPerMillimetre(const ZwScaleContainer* container) const = 0;
  virtual float TwipsPerCharacter() const = 0;
  virtual float TwipsPerUserUnit(const ZwScaleContainer* container) const = 0;
  virtual float UserOrigin(const ZwScaleContainer* container) const = 0;
  virtual bool IsValid(float value) const = 0;

  const ZwScaleContainer* Container() const { return container_; }

protected:
  ZwScaleValue(float twips, int16_t defaultMark) : twips_(twips), defaultMark_(defaultMark) {}
  // Twips per pixel of the container's device (the screen's for NULL).
  double TwipsPerPixel(const ZwScaleContainer* container) const;

private:
  // Stores twips and marks the value set.
  void Store(double twips);

  float twips_;
  int16_t defaultMark_;
  const ZwScaleContainer* container_ = nullptr;
};

// The axis a value measures.
enum class ZwAxis { Horizontal, Vertical };

// A position on one axis: the density, the character size (120 twips wide,
// 240 high), the user scale and its origin of that axis. Every value is
// valid. A DefaultCoordinate value stores the default value and the mark -1.
class ZwScaleAxis : public ZwScaleValue {
public:
  float PixelsPerMillimetre(const ZwScaleContainer* container) const override;
  float TwipsPerCharacter() const override;
  float TwipsPerUserUnit(const ZwScaleContainer* container) const override;
  float UserOrigin(const ZwScaleContainer* container) const override;
  bool IsValid(float) const override { return true; }

protected:
  ZwScaleAxis(ZwAxis axis, float twips, float defaultTwips);

private:
  ZwAxis axis_;
};

class ZwScaleX : public ZwScaleAxis {
public:
  ZwScaleX(float twips, float defaultTwips) : ZwScaleAxis(ZwAxis::Horizontal, twips, defaultTwips) {}
};

class ZwScaleY : public ZwScaleAxis {
public:
  ZwScaleY(float twips, float defaultTwips) : ZwScaleAxis(ZwAxis::Vertical, twips, defaultTwips) {}
};

// Sizes: only values above 0 are valid, and the user origin is 0.
class ZwScaleWidth : public ZwScaleX {
public:
  explicit ZwScaleWidth(float twips) : ZwScaleX(twips, twips) {}
  float UserOrigin(const ZwScaleContainer*) const override { return 0.0f; }
  bool IsValid(float value) const override { return value > 0.0f; }
};

class ZwScaleHeight : public ZwScaleY {
public:
  explicit ZwScaleHeight(float twips) : ZwScaleY(twips, twips) {}
  float UserOrigin(const ZwScaleContainer*) const override { return 0.0f; }
  bool IsValid(float value) const override { return value > 0.0f; }
};

// Conversions between a container's unit and pixels of its device.
int32_t ToPixelsX(const ZwScaleContainer* container, float value);
int32_t ToPixelsY(const ZwScaleContainer* container, float value);
float ToScaleX(const ZwScaleContainer* container, int16_t pixels);
float ToScaleY(const ZwScaleContainer* container, int16_t pixels);
// Sizes: a refused size gives the pixels of 1142 twips (width) or 492 twips
// (height); 0 pixels or less converts those.
int32_t WidthToPixels(const ZwScaleContainer* container, float value);
int32_t HeightToPixels(const ZwScaleContainer* container, float value);
float WidthToScale(const ZwScaleContainer* container, int16_t pixels);
float HeightToScale(const ZwScaleContainer* container, int16_t pixels);

// Checks a value given in the scale of the component's owner (the screen
// when the owner is no scale container): a position must lie within the
// pixels -16384 to 16383, a size within 0 and 16383 pixels (the screen's
// size with no owner). Out of range: clamped, -6. A size of 0 or below
// (-0 too) or NaN: -1, unchanged. Else 0.
int32_t IsValidCoordinate(Component* component, float* value, int16_t isSize, int16_t vertical);

// The nearest integer, halves to the even neighbour; saturated at the
// 32-bit limits; 0 for NaN.
int32_t RoundToInt(double value);

// Measures a device context (NULL: the screen).
void GetScreenMetrics(wm::HDC dc, int32_t* width, int32_t* height, float* pixelsPerMillimetreX,
                      float* pixelsPerMillimetreY, float* twipsPerPixelX, float* twipsPerPixelY);
// The screen's metrics, measured on first use, with or without an
// application.
float ScreenWidthTwips();
float ScreenHeightTwips();
float ScreenPixelsPerMillimetreX();
float ScreenPixelsPerMillimetreY();
// The screen's vertical pixels per inch as it reports them (font heights).
int32_t ScreenPixelsPerInchY();
// Measures the screen's metrics now (the screen object does on creation).
void MeasureScreenMetrics();
// Makes the next use measure the screen again, for scales and fonts alike
// (for tests that change it).
void ZwForgetScreenMetrics();
