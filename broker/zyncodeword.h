#pragma once
#include <cstdint>

// Executor code words: how the foreign-call executor passes one argument or
// receives one result. Every broker type carries one; the executor maps each
// to a libffi type. Pointer-like words (12 to 14) are pointer-wide here.
enum ZynCodeWord : uint32_t {
  ZynCodeVoid = 0,
  ZynCodeInt8 = 1,
  ZynCodeUInt8 = 2,
  ZynCodeInt16 = 3,
  ZynCodeUInt16 = 4,
  ZynCodeInt32 = 5,
  ZynCodeUInt32 = 6,
  ZynCodeLong32 = 7,   // the 32-bit "SignedLong"
  ZynCodeULong32 = 8,
  ZynCodeFloat = 9,
  ZynCodeDouble = 10,
  ZynCodeLongDouble = 11,  // stored and passed as a double
  ZynCodePointer = 12,     // object references, references, pointers, strings
  ZynCodeFunctionPointer = 13,
  ZynCodeAddress = 14,     // the slot's address itself (arrays, via-pointer arguments)
  ZynCodeNotPassable = 100,
};

// A block of bytes passed by value (structures): bit 30, the alignment as a
// power of two in bits 27 to 29, the size in the low 27 bits. Bit 31 on a
// result word forces the result through a hidden pointer.
inline constexpr uint32_t ZynCodeBlockBit = 0x40000000u;
inline constexpr uint32_t ZynCodeHiddenResultBit = 0x80000000u;
inline constexpr uint32_t ZynCodeBlockSizeMask = 0x07FFFFFFu;

inline constexpr bool ZynIsBlockCodeWord(uint32_t code) { return (code & ZynCodeBlockBit) != 0; }

// The code word of a block of `size` bytes aligned to `alignment` (a power of two up to 128).
inline constexpr uint32_t ZynBlockCodeWord(uint32_t size, uint32_t alignment) {
  uint32_t log2 = 0;
  while ((1u << log2) < alignment && log2 < 7) ++log2;
  return ZynCodeBlockBit | (log2 << 27) | (size & ZynCodeBlockSizeMask);
}

// Bytes a value of the code word takes; 0 for void and words that cannot be passed.
inline constexpr uint32_t ZynCodeWordSize(uint32_t code) {
  if (ZynIsBlockCodeWord(code)) return code & ZynCodeBlockSizeMask;
  switch (code) {
    case ZynCodeInt8: case ZynCodeUInt8: return 1;
    case ZynCodeInt16: case ZynCodeUInt16: return 2;
    case ZynCodeInt32: case ZynCodeUInt32: case ZynCodeLong32: case ZynCodeULong32:
    case ZynCodeFloat: return 4;
    case ZynCodeDouble: case ZynCodeLongDouble: return 8;
    case ZynCodePointer: case ZynCodeFunctionPointer: case ZynCodeAddress: return sizeof(void*);
    default: return 0;
  }
}

// The alignment of a value of the code word: the block's own, else its size.
inline constexpr uint32_t ZynCodeWordAlignment(uint32_t code) {
  if (ZynIsBlockCodeWord(code)) return 1u << ((code >> 27) & 7);
  return ZynCodeWordSize(code);
}

// Call flags of a native implementation (16 bits). The 32-bit conventions
// they name map to the System V ABI: a this-call's instance, like any
// instance-first call's, is the first argument; float results come back in
// a register whatever the flags say.
inline constexpr uint16_t ZynCallHiddenResult = 0x8;     // structure results always through a hidden pointer
inline constexpr uint16_t ZynCallThisCall = 0x20;        // with ZynCallInstanceFirst: a this-call
inline constexpr uint16_t ZynCallFloatOnStack = 0x40;    // float results on the register stack (32-bit only)
inline constexpr uint16_t ZynCallInstanceFirst = 0x100;  // slot 0 holds the address of the instance pointer
inline constexpr uint16_t ZynCallWidenFloat = 0x8000;    // float arguments are widened to double
// The whole word: the entry is our own generic dispatcher, called directly.
inline constexpr uint16_t ZynCallGenericDispatcher = 0xFFFE;

// A structure result that goes through a hidden pointer: forced by the call
// flags or by both high bits of the result word. Any other structure is
// returned as the C ABI returns it (in registers up to 16 bytes).
inline constexpr bool ZynHasHiddenResult(uint32_t returnCode, uint16_t callFlags) {
  if (!ZynIsBlockCodeWord(returnCode)) return false;
  return (callFlags & ZynCallHiddenResult) != 0 || (returnCode & ZynCodeHiddenResultBit) != 0;
}
