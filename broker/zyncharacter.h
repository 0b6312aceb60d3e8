#pragma once
#include <cstdint>

#include "broker/zynfundamental.h"

// A character type: a fundamental with the representation of an integer
// that converts from other characters through the code page.
class ZynCharacter : public ZynFundamental {
public:
  ZynCharacter(ZuAtom* name, ZynType* base, int32_t index);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Bytes the character at the value takes.
  virtual int32_t CharByteLength(const void* value) = 0;
  // The character as one 16-bit unit; 1 when it is one, else 0.
  virtual int32_t ToWideChar(const void* value, char16_t* wide) = 0;
  // The character's bytes in the code page (room for CodePageMaxCharLen
  // bytes); their count, 0 when it has none.
  virtual int32_t ToMultiByte(const void* value, char* bytes) = 0;

protected:
  // An integer value as a character that fits 7 bits: 0 and the value,
  // or a failure kind.
  static int32_t SmallCharacter(ZynType* source, const void* value, uint32_t flags,
                                int32_t* character);
  // The answer of both character types for a fundamental source.
  int32_t NumberAnswer(ZynType* source, uint32_t flags);
};

// "wchar_t": a 16-bit UTF-16 unit.
class ZynWideChar : public ZynCharacter {
public:
  explicit ZynWideChar(ZynType* unsignedShort);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  int32_t CharByteLength(const void*) override { return 2; }
  int32_t ToWideChar(const void* value, char16_t* wide) override;
  int32_t ToMultiByte(const void* value, char* bytes) override;
};

// "char": one byte of code-page text.
class ZynMultiByteChar : public ZynCharacter {
public:
  explicit ZynMultiByteChar(ZynType* signedByte);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  int32_t CharByteLength(const void* value) override;
  int32_t ToWideChar(const void* value, char16_t* wide) override;
  int32_t ToMultiByte(const void* value, char* bytes) override;
};

// Code-page helpers of characters and strings: the one character at the
// text (at most avail bytes) as a UTF-16 unit, with its byte length; 0
// when it is invalid or needs two units. A wide unit as code-page bytes:
// their count, 0 when the page cannot represent it.
int32_t ZynDecodeCharacter(const char* text, size_t avail, char16_t* unit);
int32_t ZynEncodeUnit(char16_t unit, char* bytes);
