#pragma once
#include <cstdint>

// The type codes of a ZuTypedValue. The codes 1 to 4, 20 to 24 and 30 hold
// a 32-bit value; the others are named here.
inline constexpr int32_t ZuValueTypeShort = 5;   // signed 16-bit
inline constexpr int32_t ZuValueTypeUShort = 6;  // unsigned 16-bit
inline constexpr int32_t ZuValueTypeChar = 7;    // signed 8-bit
inline constexpr int32_t ZuValueTypeUChar = 8;   // unsigned 8-bit
inline constexpr int32_t ZuValueTypeSingle = 9;
inline constexpr int32_t ZuValueTypeDouble = 10;

// Whether the type code holds a 32-bit value.
constexpr bool ZuIsWordValueType(int32_t type) {
  return (type >= 1 && type <= 4) || (type >= 20 && type <= 24) || type == 30;
}

// A tagged scalar: a type code and a value of that type. The accessors read
// the value by its type code; an unknown code (0 after construction) reads as
// 0 everywhere. The signed and unsigned accessors of one width answer the
// same bits; Long is 32 bits, as in BASIC.
class ZuTypedValue {
public:
  int32_t Type() const { return type_; }

  // type is one of the 32-bit codes.
  void SetWord(int32_t type, int32_t value);
  void SetShort(int16_t value);
  void SetUShort(uint16_t value);
  void SetChar(int8_t value);
  void SetUChar(uint8_t value);
  void SetSingle(float value);
  void SetDouble(double value);

  // The byte of an 8-bit value; 0 for every other type.
  int8_t AsChar() const;
  uint8_t AsUChar() const;
  // The low 16 bits of AsInt.
  int16_t AsShort() const;
  uint16_t AsUShort() const;
  // A 32-bit value as it is; a 16- or 8-bit value sign-extended (signed
  // types) or zero-extended; a Single or Double truncated toward zero,
  // keeping the low 32 bits of the integer (NaN and infinities give 0).
  int32_t AsInt() const;
  uint32_t AsUInt() const;
  int32_t AsLong() const { return AsInt(); }
  uint32_t AsULong() const { return AsUInt(); }

private:
  uint32_t IntegerBits() const;

  int32_t type_ = 0;
  union {
    int32_t word;
    int16_t i16;
    uint16_t u16;
    int8_t i8;
    uint8_t u8;
    float single;
    double dbl;
  } value_{0};
};
