// Conversions between the fundamental numbers: which always succeed, and
// the range checks of the others.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "broker/zynfundamental.h"

namespace {

// Rows are targets, columns sources, both by sub-code; 1 means that every
// value converts.
constexpr unsigned char kOrdinary[ZynSubCount][ZynSubCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // Void
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0},  // SignedLong
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0},  // UnsignedLong
    {0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0},  // SignedInt
    {0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0},  // UnsignedInt
    {0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0},  // SignedShort
    {0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0},  // UnsignedShort
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // SignedByte
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // UnsignedByte
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // Float
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},  // Double
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // LongDouble
};

// Used when signs must survive. UnsignedLong into SignedLong is 1 in the ordinary table but 0
// here, since 4294967295 would turn into -1; UnsignedByte into SignedShort stays 1 because 255
// fits. An integer pair has a 1 just where IntegerFits accepts the whole source range in exact
// mode, so a change to one needs the other. The floating rows promise success, not precision.
constexpr unsigned char kExact[ZynSubCount][ZynSubCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // Void
    {0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0},  // SignedLong
    {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0},  // UnsignedLong
    {0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0},  // SignedInt
    {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0},  // UnsignedInt
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0},  // SignedShort
    {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0},  // UnsignedShort
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // SignedByte
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // UnsignedByte
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // Float
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},  // Double
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // LongDouble
};

bool IsInteger(int32_t sub) { return sub >= ZynSubSignedLong && sub <= ZynSubUnsignedByte; }
// Meaningful for the integer codes 1 to 8 alone: Float is 9 and would count as signed, Double is
// 10 and would not. Callers establish that the code is an integer first.
bool IsSigned(int32_t sub) { return (sub & 1) != 0; }
// LongDouble is stored in the same 8 bytes as Double, which lets the two share reads, writes and
// plain copies.
bool IsEightByteFloat(int32_t sub) { return sub == ZynSubDouble || sub == ZynSubLongDouble; }

// Depends on the order of the sub-codes and expects 1 to 8; a floating code would come out as 8
// bits.
int32_t Width(int32_t sub) {
  if (sub <= ZynSubUnsignedInt) return 32;
  return sub <= ZynSubUnsignedShort ? 16 : 8;
}

// The integer value of the sub-code, sign- or zero-extended.
int64_t ReadInteger(int32_t sub, const void* value) {
  const uint32_t bits = ZynReadIntegerBits(sub, value);
  if (!IsSigned(sub)) return bits;
  // Narrowing to the signed type of the right width brings back the sign: the byte 0xFF arrives as
  // 255 and leaves as -1. The 64-bit result keeps an unsigned 4294967295 positive.
  switch (Width(sub)) {
    case 32: return static_cast<int32_t>(bits);
    case 16: return static_cast<int16_t>(bits);
    default: return static_cast<int8_t>(bits);
  }
}

double ReadFloating(int32_t sub, const void* value) {
  if (sub == ZynSubFloat) {
    float f;
    std::memcpy(&f, value, 4);
    return f;
  }
  double d;
  std::memcpy(&d, value, 8);
  return d;
}

void WriteFloating(int32_t sub, void* target, double v) {
  if (sub == ZynSubFloat) {
    const auto f = static_cast<float>(v);
    std::memcpy(target, &f, 4);
  } else {
    std::memcpy(target, &v, 8);
  }
}

// Integer into integer: the same type is copied; wider targets extend;
// equal widths and narrower targets check the value as the mode says.
bool IntegerFits(int32_t targetSub, int32_t sourceSub, int64_t v, bool exact) {
  const int32_t wt = Width(targetSub);
  const int32_t ws = Width(sourceSub);
  const bool sourceSigned = IsSigned(sourceSub);
  const bool targetSigned = IsSigned(targetSub);
  // Computed in 64 bits because a shift by 32 would overflow a 32-bit int. For an 8-bit target the
  // limits are 255 and 127.
  const int64_t unsignedMax = (int64_t{1} << wt) - 1;
  const int64_t signedMax = (int64_t{1} << (wt - 1)) - 1;
  if (sourceSub == targetSub || (wt >= ws && sourceSigned == targetSigned)) return true;
  if (wt >= ws) {
    // A change of sign at the same or a wider width.
    if (!exact) return true;
    if (sourceSigned) return v >= 0;
    // An unsigned value always fits a wider signed target; at equal width it must stay within the
    // signed maximum. In exact mode 3000000000 is refused for SignedLong, while ordinary mode has
    // already let it through as -1294967296.
    return wt > ws || v <= signedMax;
  }
  if (sourceSigned && targetSigned) return v >= -signedMax - 1 && v <= signedMax;
  // Ordinary mode tests the magnitude: for UnsignedByte, -1 passes and is stored as 255, while
  // -256 is refused. Exact mode refuses both.
  if (sourceSigned) return exact ? v >= 0 && v <= unsignedMax : (v < 0 ? -v : v) <= unsignedMax;
  // Ordinary mode accepts 200 for SignedByte and stores the bits of -56; exact mode stops at 127.
  if (targetSigned) return v <= (exact ? signedMax : unsignedMax);
  return v <= unsignedMax;
}

// A floating value into an integer: inside the target's range (NaN never),
// truncated toward zero.
bool FloatingFits(int32_t targetSub, int32_t sourceSub, double v) {
  // The sign is tested before truncation, so -0.5 is refused for an unsigned target although it
  // would truncate to 0. NaN passes this line but fails the range comparisons below.
  if (!IsSigned(targetSub) && v < 0) return false;  // -0.0 is not below 0
  switch (Width(targetSub)) {
    case 32:
      // A float cannot hold 2147483647 or 4294967295, so its upper limits are the next powers of
      // two, excluded. A double holds both exactly and gets inclusive limits.
      if (sourceSub == ZynSubFloat)
        return IsSigned(targetSub) ? v >= -2147483648.0 && v < 2147483648.0
                                   : v >= 0 && v < 4294967296.0;
      return IsSigned(targetSub) ? v >= -2147483648.0 && v <= 2147483647.0
                                 : v >= 0 && v <= 4294967295.0;
    case 16:
      return IsSigned(targetSub) ? v >= -32768.0 && v <= 32767.0 : v >= 0 && v <= 65535.0;
    default:
      // The limits apply to the value before truncation: 127.0 fits a signed byte, 127.5 does not.
      return IsSigned(targetSub) ? v >= -128.0 && v <= 127.0 : v >= 0 && v <= 255.0;
  }
}

}  // namespace

bool ZynAlwaysConvertible(int32_t target, int32_t source, bool exact) {
  // Keeps bad codes from indexing outside the tables.
  if (target < 0 || target >= ZynSubCount || source < 0 || source >= ZynSubCount) return false;
  return (exact ? kExact : kOrdinary)[target][source] != 0;
}

int32_t ZynFundamental::ConvertNumber(int32_t targetSub, int32_t sourceSub, const void* value,
                                      void* target, bool exact) {
  // Each refusal in this method returns before anything is written, so the target is unchanged on
  // failure.
  if (targetSub == ZynSubVoid || sourceSub == ZynSubVoid) return ZynConvertOutOfRange;
  if (IsInteger(sourceSub)) {
    const int64_t v = ReadInteger(sourceSub, value);
    if (!IsInteger(targetSub)) {
      // There is no range check, but a Float target may round: 16777217 is stored as 16777216.
      WriteFloating(targetSub, target, static_cast<double>(v));
      return 0;
    }
    if (!IntegerFits(targetSub, sourceSub, v, exact)) return ZynConvertOutOfRange;
    ZynWriteIntegerBits(targetSub, target, static_cast<uint32_t>(v));
    return 0;
  }
  const double v = ReadFloating(sourceSub, value);
  if (IsInteger(targetSub)) {
    // The check must precede the casts, because converting an out-of-range floating value to an
    // integer is undefined in C++.
    if (!FloatingFits(targetSub, sourceSub, v)) return ZynConvertOutOfRange;
    const double truncated = std::trunc(v);
    // Signed targets go through int64_t since a negative double cast straight to uint32_t is
    // undefined. For SignedInt, -3.7 truncates to -3 and yields 0xFFFFFFFD.
    const uint32_t bits = IsSigned(targetSub)
                              ? static_cast<uint32_t>(static_cast<int64_t>(truncated))
                              : static_cast<uint32_t>(truncated);
    ZynWriteIntegerBits(targetSub, target, bits);
    return 0;
  }
  // The negated comparison also catches NaN, for which any <= is false; infinities fail too. A
  // Float source skips the test, so its NaN and infinities carry over.
  if (targetSub == ZynSubFloat && sourceSub != ZynSubFloat && !(std::fabs(v) <= 3.4028235e38))
    return ZynConvertOutOfRange;
  if (targetSub == ZynSubDouble && sourceSub == ZynSubLongDouble && !(std::fabs(v) <= DBL_MAX))
    return ZynConvertOutOfRange;
  // Copying the bytes keeps the bit pattern intact, NaN included. The test above has already
  // refused NaN and infinity from LongDouble into Double; the other three pairings let them
  // through.
  if (IsEightByteFloat(targetSub) && IsEightByteFloat(sourceSub)) {
    std::memcpy(target, value, 8);
    return 0;
  }
  // What remains has Float on at least one side.
  WriteFloating(targetSub, target, v);
  return 0;
}
