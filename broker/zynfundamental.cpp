/*
 * Implements scalar types whose values are raw bytes read by a sub-code, and booleans laid over an
 * integer type. A type takes its layout and sub-code from a base or from its constructor
 * arguments. A caller can ask CanConvertFrom for a forecast from the types alone; ConvertFrom then
 * resolves the actual source and converts the value. Numbers go through ConvertNumber, while
 * booleans reduce the source to true or false and write one of two bit patterns. The integer read
 * and write helpers at the end serve both paths.
 */
#include "broker/zynfundamental.h"

#include <cstring>

#include "foundation/zuclass.h"

ZynFundamental::ZynFundamental(ZuAtom* name, ZynType* base, uint32_t codeWord, int32_t subCode)
    : ZynType(name, ZynTypeFundamental), subCode_(subCode) {
  SetTypeFlags(ZynTypeFlat);
  // A base wins over codeWord, and SetBase also replaces the subCode_ set by the initializer. The
  // subCode argument itself still decides about the fixed index below, so -1 is the value for a
  // type that claims none.
  if (base) {
    SetBase(base);
  } else if (codeWord != ZynCodeVoid) {
    SetCodeWord(codeWord);
  } else {
    SetLayout(0, 0, ZynCodeVoid);
  }
  if (subCode != -1) SetFixedIndex(subCode);
}

ZynFundamental::~ZynFundamental() = default;

ZuClassDescriptor* ZynFundamental::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynFundamental", &ZynType::ClassDescriptor);
}

ZuClassDescriptor* ZynFundamental::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynFundamental::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynType::HandleLifecycle(event, kind, deletions);
  if (passed != 0) PassOn(passed, base_, ZynRefLink, deletions);
  return passed;
}

void ZynFundamental::SetBase(ZynType* base) {
  if (base == base_) return;
  ZynType* old = base_;
  base_ = base;
  // The new base is linked before the old one is unlinked, so one held only through the old base
  // is not let go in between.
  Link(base);
  Unlink(old);
  // Clearing the base ends here: the layout and sub-code taken from the former base stay in place.
  if (!base) return;
  SetLayout(base->Size(), base->Alignment(), base->CodeWord());
  // This is the base's registry index, not its sub-code. A base with index 12 or above makes
  // ConversionSubCode answer Void, which ConvertNumber refuses.
  subCode_ = base->RegistryIndex();
}

int32_t ZynFundamental::ConversionSubCode() const {
  return subCode_ >= 0 && subCode_ < ZynSubCount ? subCode_ : ZynSubVoid;
}

int32_t ZynFundamental::FundamentalAnswer(ZynType* source, int32_t targetSub, uint32_t flags) {
  const int32_t sourceSub = static_cast<ZynFundamental*>(source)->SubCode();
  // The order of these tests matters: a source index of 12 or more answers Depends even for a Void
  // target, while a source of -1 with a Void target answers Never. The raw sub-codes are used
  // here, so Depends can still end in a refusal once ConvertFrom has mapped them to Void.
  if (sourceSub >= ZynSubCount) return ZynConvertDepends;
  if (sourceSub == ZynSubVoid || targetSub == ZynSubVoid) return ZynConvertNever;
  if (sourceSub < 0 || targetSub < 0 || targetSub >= ZynSubCount) return ZynConvertDepends;
  // For example, UnsignedByte into SignedLong is Always, but SignedLong into UnsignedByte is
  // Depends, because only the value can tell.
  return ZynAlwaysConvertible(targetSub, sourceSub, (flags & ZynConvertExact) != 0)
             ? ZynConvertAlways
             : ZynConvertDepends;
}

int32_t ZynFundamental::CanConvertFrom(ZynType* source, uint32_t flags) {
  // Aliases are stripped first so that an alias of a number is judged as that number; null and
  // other families go to the shared answer.
  source = ZynStripAliases(source);
  if (source && source->Family() == ZynTypeFundamental)
    return FundamentalAnswer(source, subCode_, flags);
  return ZynOtherSourceAnswer(source);
}

int32_t ZynFundamental::ConvertFrom(ZynType* source, void* value, void* target, int32_t,
                                    uint32_t flags, intptr_t extra) {
  ZynResolvedSource resolved(source, value, ZynTypeFundamental, this, extra);
  // The family check must come before the cast below, which does no check of its own.
  if (!resolved.Present() || resolved.Type()->Family() != ZynTypeFundamental)
    return ZynConvertIncompatible;
  auto* from = static_cast<ZynFundamental*>(resolved.Type());
  return ConvertNumber(ConversionSubCode(), from->ConversionSubCode(), resolved.Value(), target,
                       (flags & ZynConvertExact) != 0);
}

ZuClassDescriptor* ZynBoolean::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynBoolean", &ZynFundamental::ClassDescriptor);
}

ZuClassDescriptor* ZynBoolean::GetClassDescriptor() const { return ClassDescriptor(); }

ZynBoolean::ZynBoolean(ZuAtom* name, ZynFundamental* integer, const ZuTypedValue& trueValue)
    : ZynFundamental(name, integer, ZynCodeVoid, -1), trueValue_(trueValue) {
  // The flags are read back and extended, since the base constructor has already set ZynTypeFlat
  // and a plain assignment would drop it.
  SetTypeFlags(static_cast<uint16_t>(TypeFlags() | ZynTypeChecked));
  SetTypeCode(ZynTypeBoolean);
}

uint32_t ZynBoolean::TrueBits() const {
  switch (ConversionSubCode()) {
    case ZynSubSignedLong: return static_cast<uint32_t>(trueValue_.AsLong());
    case ZynSubUnsignedLong: return trueValue_.AsULong();
    case ZynSubSignedInt: return static_cast<uint32_t>(trueValue_.AsInt());
    case ZynSubUnsignedInt: return trueValue_.AsUInt();
    // The cast to 16 bits keeps the upper half zero, as ZynReadIntegerBits does. A true value of
    // -1 gives 0xFFFF here; sign-extended to 0xFFFFFFFF it would never match a value read back in
    // IsValidValue. Signed bytes need the same, giving 0xFF.
    case ZynSubSignedShort: return static_cast<uint16_t>(trueValue_.AsShort());
    case ZynSubUnsignedShort: return trueValue_.AsUShort();
    case ZynSubSignedByte: return static_cast<uint8_t>(trueValue_.AsChar());
    case ZynSubUnsignedByte: return trueValue_.AsUChar();
    default: return 0;
  }
}

int32_t ZynBoolean::ConvertFrom(ZynType* source, void* value, void* target, int32_t, uint32_t,
                                intptr_t extra) {
  ZynResolvedSource resolved(source, value, ZynTypeFundamental, this, extra);
  if (!resolved.Present() || resolved.Type()->Family() != ZynTypeFundamental)
    return ZynConvertIncompatible;
  // Truth is taken from the source's bytes, not from a numeric conversion, so a double of 0.5 is
  // true although it would truncate to 0. No range check applies, and an integer 2 is stored as
  // the true value rather than as 2.
  const bool truth = ZynValueIsTrue(resolved.Value(), resolved.Type()->Size());
  ZynWriteIntegerBits(ConversionSubCode(), target, truth ? TrueBits() : 0);
  return 0;
}

int32_t ZynBoolean::IsValidValue(const void* value) {
  const uint32_t bits = ZynReadIntegerBits(ConversionSubCode(), value);
  // With a true value of 1, a stored 2 is invalid even though ZynValueIsTrue would call it true.
  return bits == 0 || bits == TrueBits() ? 1 : 0;
}

bool ZynValueIsTrue(const void* value, int32_t size) {
  const auto* bytes = static_cast<const unsigned char*>(value);
  switch (size) {
    case 1: return bytes[0] != 0;
    case 2: { uint16_t v; std::memcpy(&v, value, 2); return v != 0; }
    case 4: { uint32_t v; std::memcpy(&v, value, 4); return v != 0; }
    case 8: {
      uint64_t v;
      std::memcpy(&v, value, 8);
      return (v & ~(uint64_t{1} << 63)) != 0;
    }
    default:
      // A size of 0 reads nothing and is false.
      for (int32_t i = 0; i < size; ++i)
        if (bytes[i]) return true;
      return false;
  }
}

// Results are zero-extended even for signed sub-codes: a signed short of -1 reads as 0x0000FFFF,
// and callers that need the sign must restore it. Codes outside 1 to 8 give 0 without touching the
// value.
uint32_t ZynReadIntegerBits(int32_t subCode, const void* value) {
  switch (subCode) {
    case ZynSubSignedLong: case ZynSubUnsignedLong: case ZynSubSignedInt: case ZynSubUnsignedInt: {
      uint32_t v;
      std::memcpy(&v, value, 4);
      return v;
    }
    case ZynSubSignedShort: case ZynSubUnsignedShort: {
      uint16_t v;
      std::memcpy(&v, value, 2);
      return v;
    }
    case ZynSubSignedByte: case ZynSubUnsignedByte: return *static_cast<const uint8_t*>(value);
    default: return 0;
  }
}

// Stores just the low bytes of the sub-code's width, leaving what follows the target alone; 0x1FF
// written as a byte becomes 0xFF. Codes outside 1 to 8 write nothing, so the target keeps its old
// content.
void ZynWriteIntegerBits(int32_t subCode, void* target, uint32_t bits) {
  switch (subCode) {
    case ZynSubSignedLong: case ZynSubUnsignedLong: case ZynSubSignedInt: case ZynSubUnsignedInt:
      std::memcpy(target, &bits, 4);
      break;
    case ZynSubSignedShort: case ZynSubUnsignedShort: {
      const auto v = static_cast<uint16_t>(bits);
      std::memcpy(target, &v, 2);
      break;
    }
    case ZynSubSignedByte: case ZynSubUnsignedByte:
      *static_cast<uint8_t*>(target) = static_cast<uint8_t>(bits);
      break;
    default:
      break;
  }
}
