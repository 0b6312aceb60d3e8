/*
 * Stores a scalar with its type code and reads it back as an integer. Each setter writes the code
 * along with a union member, and the readers use the code to choose which member to read. The 16-
 * and 32-bit readers go through IntegerBits, which widens to 32 bits first, while the 8-bit ones
 * take the stored byte directly.
 */
#include "foundation/zutypedvalue.h"

#include <cmath>

namespace {

// x truncated toward zero, modulo 2^32. fmod is exact, so the low bits of
// any finite value survive; NaN and infinities give 0.
uint32_t TruncatedBits(double x) {
  if (!std::isfinite(x)) return 0;
  // fmod keeps the sign of x, and converting a negative double straight to uint32_t is undefined,
  // hence the step through int64_t: -1.0 becomes 0xFFFFFFFF and 4294967301.0 becomes 5.
  const double low = std::fmod(std::trunc(x), 4294967296.0);
  return static_cast<uint32_t>(static_cast<int64_t>(low));
}

}  // namespace

void ZuTypedValue::SetWord(int32_t type, int32_t value) {
  type_ = type;
  value_.word = value;
}

void ZuTypedValue::SetShort(int16_t value) {
  type_ = ZuValueTypeShort;
  value_.i16 = value;
}

void ZuTypedValue::SetUShort(uint16_t value) {
  type_ = ZuValueTypeUShort;
  value_.u16 = value;
}

void ZuTypedValue::SetChar(int8_t value) {
  type_ = ZuValueTypeChar;
  value_.i8 = value;
}

void ZuTypedValue::SetUChar(uint8_t value) {
  type_ = ZuValueTypeUChar;
  value_.u8 = value;
}

void ZuTypedValue::SetSingle(float value) {
  type_ = ZuValueTypeSingle;
  value_.single = value;
}

void ZuTypedValue::SetDouble(double value) {
  type_ = ZuValueTypeDouble;
  value_.dbl = value;
}

uint32_t ZuTypedValue::IntegerBits() const {
  if (ZuIsWordValueType(type_)) return static_cast<uint32_t>(value_.word);
  switch (type_) {
    // Sign-extended, so -2 gives 0xFFFFFFFE, whereas the same bits held as an unsigned short give
    // 0x0000FFFE.
    case ZuValueTypeShort: return static_cast<uint32_t>(static_cast<int32_t>(value_.i16));
    case ZuValueTypeUShort: return value_.u16;
    case ZuValueTypeChar: return static_cast<uint32_t>(static_cast<int32_t>(value_.i8));
    case ZuValueTypeUChar: return value_.u8;
    case ZuValueTypeSingle: return TruncatedBits(value_.single);
    case ZuValueTypeDouble: return TruncatedBits(value_.dbl);
    default: return 0;
  }
}

int8_t ZuTypedValue::AsChar() const { return static_cast<int8_t>(AsUChar()); }

uint8_t ZuTypedValue::AsUChar() const {
  switch (type_) {
    case ZuValueTypeChar: return static_cast<uint8_t>(value_.i8);
    case ZuValueTypeUChar: return value_.u8;
    default: return 0;
  }
}

int16_t ZuTypedValue::AsShort() const { return static_cast<int16_t>(AsUShort()); }

// Narrowing drops the upper half: a Double 65537.0 reads as 1, a Char -1 as 0xFFFF.
uint16_t ZuTypedValue::AsUShort() const { return static_cast<uint16_t>(IntegerBits()); }

int32_t ZuTypedValue::AsInt() const { return static_cast<int32_t>(IntegerBits()); }

uint32_t ZuTypedValue::AsUInt() const { return IntegerBits(); }
