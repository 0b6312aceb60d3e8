#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bievops_internal.h"
#include "platform/codepage.h"
#include "symbols/opcodes.h"
#include "values/bistringvalue.h"
#include "values/bitextchars.h"
#include "values/bivariant.h"

// The value built-ins the compiler turns into instructions: VarType, Asc,
// Chr$, Len and LenB. Character codes are the code page's own.

namespace {

constexpr double kDateMinimum = -657434.99998843;
constexpr double kDateMaximum = 2958465.99998843;
constexpr unsigned kLargestTwoByteCode = 0xFFFF;

bool VarType(EvalRegisters& r) {
  VARIANT* variant = &r.top[-1].variant;
  int16_t type = static_cast<int16_t>(variant->vt);
  if (variant->vt == VT_DATE && (variant->date < kDateMinimum || variant->date > kDateMaximum))
    type = VT_R8;
  ClearVariant(variant);
  r.top[-1] = {};
  r.top[-1].integer = type;
  return true;
}

// The first character's code; codes above 32767 keep their 16 bits, as
// the two-byte codes of a double-byte page do, and Chr$ reads them back.
bool Asc(EvalRegisters& r) {
  BiString text = r.top[-1].string;
  uint32_t length = text.length & BiStringLengthMask;
  unsigned code = 0;
  // A NUL character (size 0) is code 0, as Chr$(0) made it.
  int size = length ? CodePageDecode(text.text, length, &code) : -1;
  FreeTemporaryString(text.text, text.length);
  r.top[-1] = {};
  if (size < 0) RaiseError(kInvalidArgument);
  if (code > kLargestTwoByteCode) RaiseError(kValueAboveRange);
  r.top[-1].integer = static_cast<int16_t>(code);
  return true;
}

// Chr$: the character of the Integer code (EncodeCharacterCode, which
// String$ shares); a code that is no character of the page raises 5
// (Chr$(-1) among them).
bool Chr(EvalRegisters& r) {
  char bytes[4];
  int size = EncodeCharacterCode(r.top[-1].integer, bytes);
  if (size <= 0) RaiseError(kInvalidArgument);
  BiString result = AllocString(static_cast<uint32_t>(size));
  std::memcpy(result.text, bytes, static_cast<size_t>(size));
  result.length |= BiStringTemporary;
  r.top[-1].string = result;
  return true;
}

// Len and LenB of a Variant: Null stays Null; otherwise the character
// count of its text as a Long Variant.
void VariantLength(VARIANT* variant) {
  if (variant->vt == VT_NULL) return;
  VARIANT text;
  VariantInit(&text);
  ChangeVariantType(&text, variant, VT_BSTR);
  ClearVariant(variant);
  // A surrogate pair is one character, as Len counts it in a String.
  auto count = static_cast<int32_t>(
      WideCharacterCount(std::u16string_view(text.bstrVal, SysStringLen(text.bstrVal))));
  ClearVariant(&text);
  variant->vt = VT_I4;
  variant->lVal = count;
}

void StringLength(ValueCell* cell, bool bytes) {
  BiString text = cell->string;
  uint32_t size = text.length & BiStringLengthMask;
  bool characters = !bytes && CodePageGetKind() != CodePageKind::SingleByte;
  uint32_t count = characters ? CountMultiByteChars(text.text, size) : size;
  FreeTemporaryString(text.text, text.length);
  *cell = {};
  cell->longValue = static_cast<int32_t>(count);
}

bool Len(EvalRegisters& r) {
  if (r.opcode == kOpLenVariant) VariantLength(&r.top[-1].variant);
  else StringLength(r.top - 1, false);
  return true;
}

bool LenB(EvalRegisters& r) {
  if (r.opcode == kOpLenBVariant) VariantLength(&r.top[-1].variant);
  else StringLength(r.top - 1, true);
  return true;
}

}  // namespace

void InstallTextValueInstructions() {
  SetInstructionHandler(kOpVarType, VarType);
  SetInstructionHandler(kOpAsc, Asc);
  SetInstructionHandler(kOpChr, Chr);
  InstallFamily(kOpFamilyLen, {kTypeVariant, kTypeLong}, Len);
  InstallFamily(kOpFamilyLenB, {kTypeVariant, kTypeLong}, LenB);
}
