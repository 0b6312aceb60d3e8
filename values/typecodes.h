#pragma once
#include <cstdint>

// Value type codes shared by the compiler, the interpreter and the images:
// the typeCode word of symbols, parse nodes and value cells, and the type
// words of p-code operands.
enum TypeCode : int32_t {
  kTypeVariant = 1,
  kTypeInteger = 4,      // 16 bits
  kTypeInt32 = 5,        // 32-bit integer without a declaration name
  kTypeLong = 6,
  kTypeSingle = 7,
  kTypeDouble = 8,
  kTypeCurrency = 9,
  kTypeAddress = 12,     // pointer-sized value; also a function-pointer class
  kTypeString = 13,
  kTypeFixedString = 14, // only in p-code operands; its byte length follows
  kTypeCString = 15,     // NUL-terminated string pointer
  kTypeUserType = 16,
  kTypeObject = 17,
  kTypeArray = 18,
  kTypeNone = 19,        // a Sub's result
  kTypeAny = 20,         // untyped Declare parameter
};

// Bits or-ed into a type word for an argument passed by reference, and by
// reference through a compiler temporary (argument nodes and descriptors).
inline constexpr int32_t kTypeByRef = 0x80;
inline constexpr int32_t kTypeByRefTemp = 0xC0;

// The types a program can name for a Type member or a function result: the
// value types it declares, a user Type and an object.
inline constexpr bool IsDeclarableType(int32_t typeCode) {
  switch (typeCode) {
    case kTypeVariant:
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeString:
    case kTypeUserType:
    case kTypeObject: return true;
    default: return false;
  }
}
