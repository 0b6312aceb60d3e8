/*
 * Writes and reads one constant value, choosing the stored form by the type code. The code itself
 * is not written with the value, so the reader must be given the same one the writer had, and the
 * two switches must agree case by case or the stream loses its place. Numbers are stored directly,
 * while texts go through helpers that make fresh copies for the destination to own. Unfit data
 * ends a read through ImageReadFail.
 */
#include <cstring>

#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "platform/oleauto.h"
#include "symbols/biimage.h"
#include "symbols/biimage_internal.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

// Constant values: a constant's 16-byte value, or a variable's stored
// value, by the type code of its symbol.

namespace {

constexpr int32_t kCurrencyBytes = 8;
// VT_BSTR is 8, so the type codes 0 to 8 pass and arrays, by-reference values and objects, which
// have higher codes, do not.
constexpr VARTYPE kLastImageVariantType = VT_BSTR;

// For the writer only: an unknown type there is an internal error of the engine, while the reader
// blames the image through ImageReadFail.
[[noreturn]] void UnknownConstant(int32_t line) { InternalError(-1, line, "bisym"); }

// The fixed form: four words of the VARIANT with no pointer bytes, then a
// BSTR's UTF-16 bytes as a blob.
void WriteVariant(ChunkStream& stream, const VARIANT& variant) {
  if (variant.vt > kLastImageVariantType) UnknownConstant(__LINE__);
  // Zeroed first, so a value shorter than eight bytes leaves no stray stack bytes in the image.
  uint32_t value[2] = {0, 0};
  std::memcpy(value, &variant.lVal, VariantValueBytes(variant.vt));
  stream.PutInt32(variant.vt);
  stream.PutInt32(0);
  stream.PutInt32(static_cast<int32_t>(value[0]));
  stream.PutInt32(static_cast<int32_t>(value[1]));
  // SysStringLen counts UTF-16 units, so a text of 3 units is stored as 6 bytes, without its
  // terminator.
  if (variant.vt == VT_BSTR)
    stream.PutBlob(variant.bstrVal, SysStringLen(variant.bstrVal) * sizeof(char16_t));
}

VARIANT ReadVariant(ChunkStream& stream) {
  uint32_t words[4];
  for (uint32_t& word : words) word = static_cast<uint32_t>(stream.GetInt32());
  const uint32_t vt = words[0];
  // Tested on the full 32-bit word, before narrowing: 65544 would become 8 as a VARTYPE and pass
  // for a BSTR.
  if (vt > kLastImageVariantType || words[1] != 0)
    ImageReadFail("a Variant constant has the type %u", vt);
  VARIANT variant{};
  variant.vt = static_cast<VARTYPE>(vt);
  std::memcpy(&variant.lVal, &words[2], VariantValueBytes(variant.vt));
  if (vt != VT_BSTR) return variant;
  // The pointer is made below from the text blob. A nonzero word here would be an address from
  // another process, so it is refused.
  if (words[2] != 0 || words[3] != 0) ImageReadFail("a Variant constant holds a pointer");
  uint32_t bytes = 0;
  ImageBlock text(static_cast<char*>(stream.GetBlob(&bytes)));
  if (bytes % sizeof(char16_t) != 0) ImageReadFail("a Variant text has an odd byte length");
  std::u16string units(bytes / sizeof(char16_t), u'\0');
  std::memcpy(units.data(), text.get(), bytes);
  // The length is passed explicitly, so NUL units inside the text survive. The new BSTR belongs to
  // the returned VARIANT.
  variant.bstrVal = SysAllocStringLen(units.data(), static_cast<uint32_t>(units.size()));
  if (!variant.bstrVal) ImageReadFail("no memory for a Variant text of %u bytes", bytes);
  return variant;
}

// The byte length, then, unless it is 0, the text again as a blob.
BiString ReadString(ChunkStream& stream) {
  const int32_t length = stream.GetInt32();
  if (length < 0) ImageReadFail("a String constant has the length %d", length);
  // The writer puts no blob after a length of 0, so asking for one here would swallow the data
  // that follows.
  if (length == 0) return {SharedEmptyText(), 0, 0};
  uint32_t bytes = 0;
  ImageBlock text(static_cast<char*>(stream.GetBlob(&bytes)));
  // The length is stored twice, and both must agree: a text of 5 bytes is the number 5, then a
  // blob of 5 bytes.
  if (bytes != static_cast<uint32_t>(length))
    ImageReadFail("a String constant of %d bytes holds %u", length, bytes);
  BiString copy = CopyString(text.get(), bytes);
  if (!copy.text) ImageReadFail("no memory for a String constant of %u bytes", bytes);
  return copy;
}

// A NUL-terminated text (the empty text for none), kept as a compile keeps
// it: a String cell whose text the value owns.
BiString ReadCStringConstant(ChunkStream& stream) {
  uint32_t bytes = 0;
  ImageBlock text(stream.GetString(&bytes));
  if (!text) return {SharedEmptyText(), 0, 0};
  // The length comes from the first NUL; the byte count from the stream serves only the failure
  // message.
  BiString copy = CopyString(text.get(), static_cast<uint32_t>(std::strlen(text.get())));
  if (!copy.text) ImageReadFail("no memory for a text constant of %u bytes", bytes);
  return copy;
}

}  // namespace

void WriteConstantValue(ChunkStream& stream, int32_t typeCode, const void* value) {
  switch (typeCode) {
    case kTypeVariant: WriteVariant(stream, *static_cast<const VARIANT*>(value)); return;
    case kTypeInteger: stream.PutInt16(*static_cast<const int16_t*>(value)); return;
    case kTypeLong: stream.PutInt32(*static_cast<const int32_t*>(value)); return;
    case kTypeSingle: stream.PutFloat(*static_cast<const float*>(value)); return;
    case kTypeDouble: stream.PutDouble(*static_cast<const double*>(value)); return;
    case kTypeCurrency: stream.PutBlob(value, kCurrencyBytes); return;
    case kTypeString: {
      const auto* string = static_cast<const BiString*>(value);
      // The length field can carry other bits besides the length; the mask keeps them out of the
      // image.
      const uint32_t length = string->length & BiStringLengthMask;
      stream.PutInt32(static_cast<int32_t>(length));
      if (length != 0) stream.PutBlob(string->text, length);
      return;
    }
    // Here the value is a pointer to the text, not a BiString as in the case above.
    case kTypeCString: stream.PutString(*static_cast<char* const*>(value)); return;
    default: UnknownConstant(__LINE__);
  }
}

// Each value is complete before it is stored, so a damaged one leaves the
// destination as zero as it was.
void ReadConstantValue(ChunkStream& stream, int32_t typeCode, void* value) {
  // The destination is overwritten without being cleared, so it must not own a text yet. It is
  // untyped memory, and memcpy fills it whatever its declared type.
  switch (typeCode) {
    case kTypeVariant: {
      const VARIANT variant = ReadVariant(stream);
      // The bitwise copy hands a BSTR over to the destination; the local copy must not be cleared
      // as well.
      std::memcpy(value, &variant, sizeof variant);
      return;
    }
    case kTypeInteger: {
      const int16_t number = stream.GetInt16();
      std::memcpy(value, &number, sizeof number);
      return;
    }
    case kTypeLong: {
      const int32_t number = stream.GetInt32();
      std::memcpy(value, &number, sizeof number);
      return;
    }
    case kTypeSingle: {
      const float number = stream.GetFloat();
      std::memcpy(value, &number, sizeof number);
      return;
    }
    case kTypeDouble: {
      const double number = stream.GetDouble();
      std::memcpy(value, &number, sizeof number);
      return;
    }
    case kTypeCurrency: {
      uint32_t bytes = 0;
      ImageBlock currency(static_cast<char*>(stream.GetBlob(&bytes)));
      // Checked before the copy, which takes a fixed 8 bytes and would run past a shorter blob.
      if (bytes != kCurrencyBytes) ImageReadFail("a Currency constant holds %u bytes", bytes);
      std::memcpy(value, currency.get(), kCurrencyBytes);
      return;
    }
    case kTypeString: {
      const BiString string = ReadString(stream);
      std::memcpy(value, &string, sizeof string);
      return;
    }
    case kTypeCString: {
      const BiString string = ReadCStringConstant(stream);
      // A whole BiString is stored, so the destination needs room for one, although
      // WriteConstantValue reads just a char pointer for this type.
      std::memcpy(value, &string, sizeof string);
      return;
    }
    default: ImageReadFail("a constant of the type code %d", typeCode);
  }
}
