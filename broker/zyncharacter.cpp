/*
 * Gives the broker its two character types, a 16-bit unit and a code-page byte, and converts them
 * into each other and from small integers. CanConvertFrom judges by the types alone, while
 * ConvertFrom resolves the actual value and then copies it, recodes it or checks its range.
 * Recoding passes through ZynDecodeCharacter and ZynEncodeUnit, which handle one UTF-16 unit at a
 * time and answer 0 on failure.
 */
#include "broker/zyncharacter.h"

#include <cstring>
#include <string>

#include "foundation/zuclass.h"
#include "platform/codepage.h"

namespace {

constexpr int32_t kCharIndex = 12;
constexpr int32_t kWideCharIndex = 13;

bool IsCharacter(ZynType* type) { return type && type->Code() == ZynTypeCharacter; }

}  // namespace

// A character above 0xFFFF would need two units, so U+1F600 gives 0 just as invalid bytes do. On
// failure the unit is left unwritten, so callers must test the result before using it.
int32_t ZynDecodeCharacter(const char* text, size_t avail, char16_t* unit) {
  char32_t unicode = 0;
  const int length = CodePageDecodeUnicode(text, avail, &unicode);
  if (length < 0 || unicode > 0xFFFF) return 0;
  *unit = static_cast<char16_t>(unicode);
  // Zero already means failure to the callers, so a decoded length of 0 cannot be passed on as it
  // is.
  return length == 0 ? 1 : length;  // a NUL is one byte
}

// The whole converted text is copied, so the buffer must have room for the longest character of
// the code page. When 0 is returned, nothing has been written.
int32_t ZynEncodeUnit(char16_t unit, char* bytes) {
  bool ok = false;
  const std::string text = CodePageFromUtf16(std::u16string_view(&unit, 1), &ok);
  if (!ok || text.empty()) return 0;
  std::memcpy(bytes, text.data(), text.size());
  return static_cast<int32_t>(text.size());
}

ZynCharacter::ZynCharacter(ZuAtom* name, ZynType* base, int32_t index)
    : ZynFundamental(name, base, ZynCodeVoid, -1) {
  // Replaces the void code given to the base constructor. IsCharacter recognises both character
  // types by this code.
  SetTypeCode(ZynTypeCharacter);
  SetFixedIndex(index);
}

ZuClassDescriptor* ZynCharacter::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynCharacter", &ZynFundamental::ClassDescriptor);
}

ZuClassDescriptor* ZynCharacter::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynCharacter::SmallCharacter(ZynType* source, const void* value, uint32_t flags,
                                     int32_t* character) {
  if ((flags & ZynConvertCharsNotNumbers) || source->Family() != ZynTypeFundamental)
    return ZynConvertIncompatible;
  const int32_t sub = static_cast<ZynFundamental*>(source)->ConversionSubCode();
  // The range test relies on the integer sub codes being contiguous from signed long to unsigned
  // byte.
  if (sub < ZynSubSignedLong || sub > ZynSubUnsignedByte) return ZynConvertIncompatible;
  const uint32_t bits = ZynReadIntegerBits(sub, value);
  int64_t v = bits;
  // Odd sub codes are the signed ones. Narrowing to the source's own width restores the sign:
  // 0xFFFF from a signed short becomes -1, while from an unsigned short it stays 65535 and fails
  // the range test below.
  if (sub & 1) v = sub <= ZynSubUnsignedInt   ? static_cast<int32_t>(bits)
                   : sub <= ZynSubUnsignedShort ? static_cast<int16_t>(bits)
                                                : static_cast<int8_t>(bits);
  // The same byte 0xC8 passes as a signed byte, where it is -56, and fails as an unsigned one,
  // where it is 200.
  if ((sub & 1) ? (v < -128 || v > 127) : v > 127) return ZynConvertOutOfRange;
  *character = static_cast<int32_t>(v);
  return 0;
}

// Fundamental sources are judged against this type's own sub code. A null source, or any source
// when ZynConvertCharsNotNumbers is set, gets the general answer instead.
int32_t ZynCharacter::NumberAnswer(ZynType* source, uint32_t flags) {
  if (!(flags & ZynConvertCharsNotNumbers) && source && source->Family() == ZynTypeFundamental)
    return FundamentalAnswer(source, SubCode(), flags);
  return ZynOtherSourceAnswer(source);
}

ZynWideChar::ZynWideChar(ZynType* unsignedShort)
    : ZynCharacter(ZuIntern("wchar_t"), unsignedShort, kWideCharIndex) {}

ZuClassDescriptor* ZynWideChar::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynWideChar", &ZynCharacter::ClassDescriptor);
}

ZuClassDescriptor* ZynWideChar::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynWideChar::CanConvertFrom(ZynType* source, uint32_t flags) {
  // An alias must be removed first, because the character test looks at the type's own code.
  source = ZynStripAliases(source);
  if (IsCharacter(source)) return ZynConvertAlways;
  return NumberAnswer(source, flags);
}

int32_t ZynWideChar::ConvertFrom(ZynType* source, void* value, void* target, int32_t,
                                 uint32_t flags, intptr_t extra) {
  ZynResolvedSource resolved(source, value, ZynTypeFundamental, this, extra);
  if (!resolved.Present()) return ZynConvertIncompatible;
  ZynType* from = resolved.Type();
  char16_t unit = 0;
  // The character classes are tested before the number path because they are fundamentals too: a
  // character has to be recoded, not read as an integer. The tests use the resolved type, which
  // belongs to the resolved value.
  if (from->IsA(ZynWideChar::ClassDescriptor())) {
    std::memcpy(&unit, resolved.Value(), 2);
  } else if (from->IsA(ZynMultiByteChar::ClassDescriptor())) {
    // A char value is a single byte, so the decoder is given just one and cannot read whatever
    // follows it in memory.
    if (!ZynDecodeCharacter(static_cast<const char*>(resolved.Value()), 1, &unit))
      return ZynConvertFailed;
  } else {
    int32_t character = 0;
    if (int32_t failure = SmallCharacter(from, resolved.Value(), flags, &character)) return failure;
    unit = static_cast<char16_t>(character);
  }
  std::memcpy(target, &unit, 2);
  return 0;
}

int32_t ZynWideChar::ToWideChar(const void* value, char16_t* wide) {
  std::memcpy(wide, value, 2);
  return 1;
}

// The count can exceed one: with a UTF-8 code page U+20AC takes three bytes.
int32_t ZynWideChar::ToMultiByte(const void* value, char* bytes) {
  char16_t unit;
  std::memcpy(&unit, value, 2);
  return ZynEncodeUnit(unit, bytes);
}

ZynMultiByteChar::ZynMultiByteChar(ZynType* signedByte)
    : ZynCharacter(ZuIntern("char"), signedByte, kCharIndex) {}

ZuClassDescriptor* ZynMultiByteChar::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynMultiByteChar", &ZynCharacter::ClassDescriptor);
}

ZuClassDescriptor* ZynMultiByteChar::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynMultiByteChar::CanConvertFrom(ZynType* source, uint32_t flags) {
  source = ZynStripAliases(source);
  // This test has to precede IsCharacter, which matches this type as well and would weaken the
  // answer to ZynConvertDepends. That answer fits wide characters, whose outcome depends on the
  // unit's value.
  if (source && source->IsA(ZynMultiByteChar::ClassDescriptor())) return ZynConvertAlways;
  if (source && source->HasTypeFlags(ZynTypeMultiByteText)) return ZynConvertAlways;
  if (IsCharacter(source)) return ZynConvertDepends;
  return NumberAnswer(source, flags);
}

int32_t ZynMultiByteChar::ConvertFrom(ZynType* source, void* value, void* target, int32_t,
                                      uint32_t flags, intptr_t extra) {
  ZynResolvedSource resolved(source, value, ZynTypeFundamental, this, extra);
  if (!resolved.Present()) return ZynConvertIncompatible;
  ZynType* from = resolved.Type();
  if (from->IsA(ZynMultiByteChar::ClassDescriptor())) {
    std::memcpy(target, resolved.Value(), 1);
    return 0;
  }
  if (from->IsA(ZynWideChar::ClassDescriptor())) {
    char16_t unit;
    std::memcpy(&unit, resolved.Value(), 2);
    char bytes[8];
    // The encoder writes all its bytes before the count is known, hence the larger scratch buffer.
    // Just one byte fits the target: under UTF-8 'A' converts, but U+00E9 takes two bytes and
    // fails.
    if (ZynEncodeUnit(unit, bytes) != 1) return ZynConvertFailed;
    std::memcpy(target, bytes, 1);
    return 0;
  }
  int32_t character = 0;
  if (int32_t failure = SmallCharacter(from, resolved.Value(), flags, &character)) return failure;
  *static_cast<char*>(target) = static_cast<char>(character);
  return 0;
}

int32_t ZynMultiByteChar::CharByteLength(const void* value) {
  const int length = CodePageCharLen(static_cast<const char*>(value),
                                     static_cast<size_t>(CodePageMaxCharLen()));
  // Invalid bytes and a NUL count as one byte, so ToMultiByte copies at least one.
  return length > 0 ? length : 1;
}

// Unlike ConvertFrom, this may read several bytes, so the value must point into text, not at a
// lone char. The decoder's byte length is reduced to 1 for success.
int32_t ZynMultiByteChar::ToWideChar(const void* value, char16_t* wide) {
  return ZynDecodeCharacter(static_cast<const char*>(value),
                            static_cast<size_t>(CodePageMaxCharLen()), wide) > 0
             ? 1
             : 0;
}

int32_t ZynMultiByteChar::ToMultiByte(const void* value, char* bytes) {
  const int32_t length = CharByteLength(value);
  std::memcpy(bytes, value, static_cast<size_t>(length));
  return length;
}
