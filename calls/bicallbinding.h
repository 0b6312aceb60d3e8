#pragma once
#include <cstdint>

struct BiSymbol;
class ZynFunction;
class ZynType;

// How a call reaches a procedure or member, found once per symbol and
// object class and kept on the symbol's callCache list, newest first.

// Calling states.
inline constexpr int32_t kCallingDataMember = 0;   // a data member read or assigned through the call
inline constexpr int32_t kCallingBuiltIn = 1;      // a native entry of the registry
inline constexpr int32_t kCallingBasic = 4;        // a BASIC procedure entered by the evaluation loop
inline constexpr int32_t kCallingForeign = 6;      // a Declare'd routine

// Accessor modes of a bound property.
inline constexpr int32_t kAccessorNone = 0;
inline constexpr int32_t kAccessorGet = 1;
inline constexpr int32_t kAccessorLet = 2;
inline constexpr int32_t kAccessorSet = 3;

// Conversion modes of a parameter with a replacement registry type.
inline constexpr uint8_t kConvertNone = 0;
inline constexpr uint8_t kConvertReplacement = 1;
inline constexpr uint8_t kConvertViaPointer = 2;

// One declared parameter of a bound call.
struct ParameterBinding {
  uint8_t typeCode;          // TypeCode; bit 0x80 set: by reference
  ZynType* replacement;      // registry type the value is converted through, or none
  ZynType* registryType;     // the parameter's registry type (one use reference), or none
  uint8_t viaPointer;        // 1: passed by reference through a pointer
  uint8_t conversionMode;    // kConvert*
  uint8_t typeFromArgument;  // 1: an array argument supplies the registry type
  BiSymbol* typeSymbol;      // the declared Type or class of a Type or Object parameter
  BiSymbol* defaultValue;    // the default of an optional BASIC parameter, or none
};

// What the registry side of a bound call needs beyond the parameters: the
// replacement and declared result types (a reference type stands for its
// target), their sizes, and 2 in resultConversion when a replacement
// exists.
struct RegistryCallInfo {
  ZynType* resultReplacement;
  ZynType* declaredResult;
  int32_t replacementSize;
  int32_t declaredSize;
  int32_t reserved;
  int32_t resultConversion;
};

struct CallCacheEntry {
  CallCacheEntry* next;
  BiSymbol* objectClass;       // the class the record was bound for, or none
  ZynFunction* function;       // the bound registry function (one use reference), or none
  int32_t parameterCount;      // -1: variadic
  ParameterBinding* parameters;
  int32_t resultType;          // declared result TypeCode, 19 for none
  BiSymbol* owningClass;
  RegistryCallInfo registry;
  int32_t callingState;        // kCalling*
  int32_t accessorMode;        // kAccessor*
  ZynFunction* descriptor;     // the call descriptor built for the record, or none
  BiSymbol* procedure;         // the BASIC procedure that implements the member, or none
  BiSymbol* member;
  void* entry;                 // the native implementation entry, or none
};
