/*
 * Converts values between the interpreter's types, each target type having a converter that takes
 * the source as an untyped address and a type code. ZbiCvtValue works on whole cells: it resolves
 * a by-reference source, picks the converter and stores the result. The integer converters share
 * ShortOf and LongOf, the floating ones DoubleOf. For a number or text target a Variant source is
 * first coerced in place, so the caller's Variant itself may have another type afterwards. Sources
 * that cannot be converted raise a run-time error.
 */
#include "calls/zbiconvert.h"

#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zutruncate.h"
#include "foundation/zuunaligned.h"
#include "values/biobjectrecord.h"
#include "values/bicurrency.h"
#include "values/bistringvalue.h"
#include "values/bivaluecell.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

// The Variant source coerced in place to the variant type.
VARIANT& Coerced(void* source, VARTYPE vt) {
  // The change is made in the caller's Variant and the reference returned is to that same Variant.
  // One holding a Double that is read as a Long holds a Long from then on; one already of the type
  // is left alone.
  auto* variant = static_cast<VARIANT*>(source);
  if (variant->vt != vt) ChangeVariantType(variant, variant, vt);
  return *variant;
}

// A source that is no number: 13 for the types a program can hold, 51
// for codes no converter knows.
[[noreturn]] void RaiseUnconvertible(int32_t sourceType) {
  switch (sourceType) {
    case kTypeVariant: case kTypeInteger: case kTypeInt32: case kTypeLong: case kTypeSingle:
    case kTypeDouble: case kTypeCurrency: case kTypeAddress: case kTypeString:
    case kTypeFixedString: case kTypeCString: case kTypeUserType: case kTypeObject:
    case kTypeArray:
      RaiseError(kTypeMismatch);
      break;
    default:
      RaiseError(kInternalError);
      break;
  }
  // Callers rely on this function not returning, as they have no value to give back; should a
  // raise come back, the call ends here.
  InternalError(-1, __LINE__, __FILE__);
}

// A number source as a 32-bit integer (Doubles and Singles truncated).
int32_t IntegerOf(void* source, int32_t sourceType) {
  // Variant and Currency are not handled here and would raise 13, so ShortOf and LongOf take them
  // first. A Double of 2.9 gives 2.
  switch (sourceType) {
    case kTypeInteger: return ReadUnaligned<int16_t>(source);
    case kTypeInt32:
    case kTypeLong: return ReadUnaligned<int32_t>(source);
    case kTypeSingle: return TruncateToInt32(ReadUnaligned<float>(source));
    case kTypeDouble: return TruncateToInt32(ReadUnaligned<double>(source));
    default: RaiseUnconvertible(sourceType);
  }
}

// A number source as a Double.
double DoubleOf(void* source, int32_t sourceType) {
  // Takes Currency but no Variant, which callers coerce beforehand. Each 32-bit integer fits a
  // Double exactly.
  switch (sourceType) {
    case kTypeInteger: return ReadUnaligned<int16_t>(source);
    case kTypeInt32:
    case kTypeLong: return ReadUnaligned<int32_t>(source);
    case kTypeSingle: return ReadUnaligned<float>(source);
    case kTypeDouble: return ReadUnaligned<double>(source);
    case kTypeCurrency: return CurrencyToDouble(ReadUnaligned<Currency>(source));
    default: RaiseUnconvertible(sourceType);
  }
}

// Variant and Currency go through their own conversions to 16 bits. Other numbers are made 32-bit
// integers and keep the low 16 bits: a Long of 70000 becomes 4464.
int16_t ShortOf(void* source, int32_t sourceType) {
  if (sourceType == kTypeVariant) return Coerced(source, VT_I2).iVal;
  if (sourceType == kTypeCurrency) return CurrencyToInteger(ReadUnaligned<Currency>(source));
  return static_cast<int16_t>(IntegerOf(source, sourceType));
}

int32_t LongOf(void* source, int32_t sourceType) {
  if (sourceType == kTypeVariant) return Coerced(source, VT_I4).lVal;
  if (sourceType == kTypeCurrency) return CurrencyToLong(ReadUnaligned<Currency>(source));
  return IntegerOf(source, sourceType);
}

}  // namespace

// Writes the 16-bit value widened with its sign to 32 bits, so -1 fills all four bytes; the target
// needs room for four.
void ZbiCvtValueToShortWord(void* target, void* source, int32_t sourceType) {
  WriteUnaligned<int32_t>(target, ShortOf(source, sourceType));
}

// Only two bytes are written, and what follows them in the target stays as it was.
void ZbiCvtValueToShort(void* target, void* source, int32_t sourceType) {
  WriteUnaligned<int16_t>(target, ShortOf(source, sourceType));
}

// The unnamed 32-bit type takes a Variant as a Long, so that it keeps the
// whole 32-bit range.
void ZbiCvtValueToInt(void* target, void* source, int32_t sourceType) {
  WriteUnaligned<int32_t>(target, LongOf(source, sourceType));
}

void ZbiCvtValueToLong(void* target, void* source, int32_t sourceType) {
  WriteUnaligned<int32_t>(target, LongOf(source, sourceType));
}

void ZbiCvtValueToFloat(void* target, void* source, int32_t sourceType) {
  if (sourceType == kTypeVariant) return WriteUnaligned<float>(target, Coerced(source, VT_R4).fltVal);
  // A Single is copied directly, without the way through Double that the other numbers take.
  if (sourceType == kTypeSingle) return WriteUnaligned<float>(target, ReadUnaligned<float>(source));
  WriteUnaligned<float>(target, static_cast<float>(DoubleOf(source, sourceType)));
}

void ZbiCvtValueToDouble(void* target, void* source, int32_t sourceType) {
  if (sourceType == kTypeVariant) return WriteUnaligned<double>(target, Coerced(source, VT_R8).dblVal);
  WriteUnaligned<double>(target, DoubleOf(source, sourceType));
}

// Integers are converted as whole numbers and floating values through Double. A Currency is copied
// as it stands: a Double could not hold all digits of its 64-bit value.
void ZbiCvtValueToCurrency(void* target, void* source, int32_t sourceType) {
  switch (sourceType) {
    case kTypeVariant: return WriteUnaligned<Currency>(target, Coerced(source, VT_CY).cyVal);
    case kTypeInteger: return WriteUnaligned<Currency>(target, LongToCurrency(ReadUnaligned<int16_t>(source)));
    case kTypeInt32:
    case kTypeLong: return WriteUnaligned<Currency>(target, LongToCurrency(ReadUnaligned<int32_t>(source)));
    case kTypeSingle: return WriteUnaligned<Currency>(target, DoubleToCurrency(ReadUnaligned<float>(source)));
    case kTypeDouble: return WriteUnaligned<Currency>(target, DoubleToCurrency(ReadUnaligned<double>(source)));
    case kTypeCurrency: return WriteUnaligned<Currency>(target, ReadUnaligned<Currency>(source));
    default: RaiseUnconvertible(sourceType);
  }
}

// Stores an address instead of converting a value; number and text sources are refused with 13.
void ZbiCvtValueToPointer(void* target, void* source, int32_t sourceType, bool dropUse) {
  switch (sourceType) {
    // The target gets the address of the Variant itself, so the Variant has to outlive the use of
    // that pointer.
    case kTypeVariant: return WriteUnaligned<void*>(target, source);
    case kTypeAddress: return WriteUnaligned<void*>(target, ReadUnaligned<void*>(source));
    case kTypeObject: {
      auto* object = ReadUnaligned<ObjectRef*>(source);
      // A use is dropped only on request and only while one is counted, which keeps the count from
      // falling below zero. A null reference gives a null pointer.
      if (object && dropUse && ObjectRefUses(object) > 0) ObjectRefDropUse(object);
      return WriteUnaligned<uintptr_t>(target, object ? object->handle : 0);
    }
    case kTypeInteger: case kTypeInt32: case kTypeLong: case kTypeSingle: case kTypeDouble:
    case kTypeCurrency: case kTypeString: case kTypeCString:
      RaiseError(kTypeMismatch);
      return;
    default:
      RaiseError(kInternalError);
  }
}

void ZbiCvtValueToBiString(void* target, void* source, int32_t sourceType) {
  switch (sourceType) {
    case kTypeVariant: {
      Coerced(source, VT_BSTR);
      return WriteUnaligned<BiString>(target, VariantToString(static_cast<VARIANT*>(source), false));
    }
    // Only the string's descriptor is copied; source and target then share one text.
    case kTypeString: return WriteUnaligned<BiString>(target, ReadUnaligned<BiString>(source));
    case kTypeCString: {
      const char* text = ReadUnaligned<const char*>(source);
      // A null pointer is treated like an empty text. Both give the shared empty text with length
      // 0, and only a text with characters is made into a temporary string.
      const size_t length = text ? std::strlen(text) : 0;
      return WriteUnaligned<BiString>(target, length == 0 ? BiString{SharedEmptyText(), 0, 0}
                                                 : TemporaryStringOf({text, length}));
    }
    default: RaiseUnconvertible(sourceType);
  }
}

// The result tells whether a text was made for this call: true for a Variant, false when the
// target points at a text that already existed.
bool ZbiCvtValueToCString(void* target, void* source, int32_t sourceType) {
  switch (sourceType) {
    case kTypeVariant: {
      VARIANT& variant = Coerced(source, VT_BSTR);
      uint32_t length = 0;
      char* text = BstrToText(variant.bstrVal, &length);
      if (!text) RaiseError(kInsufficientMemory);
      WriteUnaligned<char*>(target, text);
      return true;
    }
    case kTypeAddress:
      // The source holds the address of a text pointer, so it takes two reads to reach the text.
      WriteUnaligned<char*>(target, *ReadUnaligned<char**>(source));
      return false;
    case kTypeString:
    case kTypeCString:
      // A String starts with its text pointer, so it can be read just like a C string; the text is
      // shared, not copied.
      WriteUnaligned<char*>(target, ReadUnaligned<char*>(source));
      return false;
    default: RaiseUnconvertible(sourceType);
  }
}

void ZbiCvtValue(ValueCell* target, int32_t targetType, ValueCell* source, int32_t sourceType) {
  void* value = source;
  // For a by-reference source the cell holds an address, and the value is read from there. The
  // mask then strips the flag, as the converters compare plain type codes.
  if (sourceType & kTypeByRef) {
    value = source->address;
    sourceType &= 0x1F;
  }
  // Built aside and stored at the very end, so target and source may be the same cell, and a
  // raised error leaves the target unwritten.
  ValueCell result{};
  switch (targetType) {
    case kTypeVariant:
      // A Variant is copied into a Variant of its own; other types are wrapped into a new one
      // according to their code.
      if (sourceType == kTypeVariant) InitCopyVariant(&result.variant, static_cast<VARIANT*>(value));
      else ValueToVariant(&result.variant, value, sourceType);
      break;
    case kTypeInteger: ZbiCvtValueToShort(&result, value, sourceType); break;
    case kTypeInt32: ZbiCvtValueToInt(&result, value, sourceType); break;
    case kTypeLong: ZbiCvtValueToLong(&result, value, sourceType); break;
    case kTypeSingle: ZbiCvtValueToFloat(&result, value, sourceType); break;
    case kTypeDouble: ZbiCvtValueToDouble(&result, value, sourceType); break;
    case kTypeCurrency: ZbiCvtValueToCurrency(&result, value, sourceType); break;
    case kTypeAddress:
      // This is the address of the cell itself, or of the Variant it refers to when the source is
      // by reference.
      if (sourceType == kTypeVariant) result.address = value;
      else ZbiCvtValueToPointer(&result, value, sourceType);
      break;
    case kTypeString: ZbiCvtValueToBiString(&result, value, sourceType); break;
    case kTypeCString:
      // Kept as a String value, whose text is the C text: a text made
      // here is a temporary that the cell's holder frees.
      if (sourceType == kTypeAddress) result.cString = *static_cast<char**>(value);
      else ZbiCvtValueToBiString(&result, value, sourceType);
      break;
    case kTypeObject:
      // The type code is tested first, since only then may the value be read as a Variant. Even a
      // plain object source raises 13 here.
      if (sourceType != kTypeVariant || static_cast<VARIANT*>(value)->vt != VT_OBJECTREF)
        RaiseError(kTypeMismatch);
      // The reference is taken over as a bare pointer, with no use added here.
      result.object = static_cast<ObjectRef*>(static_cast<VARIANT*>(value)->byref);
      break;
    default:
      RaiseError(kTypeMismatch);
  }
  *target = result;
}
