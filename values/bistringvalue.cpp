/*
 * Allocates, frees and converts String values, with one static empty text behind the empty
 * Strings. AllocString hands out buffers with the temporary flag clear; TemporaryStringOf and
 * VariantToString set it, and FreeTemporaryString acts on it, so the flag carries the duty to
 * free. Conversions between bytes and UTF-16 go through the code-page service, except for pure
 * ASCII in StringToVariant. RaiseError may return, so the code after it still gives an empty or
 * NULL result.
 */
#include "values/bistringvalue.h"

#include <cstring>
#include <string>

#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "platform/asciiprefix.h"
#include "platform/codepage.h"
#include "values/bivariant.h"

namespace {

constexpr size_t kMaxLength = BiStringLengthMask;
constexpr int32_t kQuiet = 2;

// FreeString knows this array by its address, so an empty String must point here and not at a
// copy.
char g_emptyText[1] = "";

// A new buffer of size bytes, or NULL; sizes past 32 bits give NULL.
void* NewBuffer(size_t size) {
  // Without the test the cast would wrap: a request for 0x100000001 bytes would allocate 1.
  return size > UINT32_MAX ? nullptr : ZuMallocEx(static_cast<uint32_t>(size), kQuiet);
}


BiString EmptyTemporary() { return {g_emptyText, BiStringTemporary, 0}; }

}  // namespace

char* SharedEmptyText() { return g_emptyText; }

BiString AllocString(uint32_t n) {
  if (n == 0) return {g_emptyText, 0, 0};
  if (n > kMaxLength) {
    RaiseError(14);
    return {g_emptyText, 0, 0};
  }
  char* text = static_cast<char*>(NewBuffer(size_t{n} + 1));
  if (!text) {
    RaiseError(7);
    return {g_emptyText, 0, 0};
  }
  text[n] = '\0';
  return {text, n, 0};
}

void FreeString(char* text, uint32_t) {
  if (text && text != g_emptyText) ZuFree(text);
}

void FreeTemporaryString(char* text, uint32_t length) {
  // The length must be tested too: an empty temporary carries the flag but owns no buffer.
  if ((length & BiStringTemporary) && (length & BiStringLengthMask)) FreeString(text, length);
}

BiString CopyString(const char* text, uint32_t length) {
  uint32_t bytes = length & BiStringLengthMask;
  if (bytes == 0) return {g_emptyText, length, 0};
  BiString copy = AllocString(bytes);
  if (copy.length == 0) return copy;  // the raise returned
  std::memcpy(copy.text, text, bytes);
  // Puts back the flag, which AllocString, given the bare byte count, left clear.
  copy.length = length;
  return copy;
}

BiString TemporaryStringOf(std::string_view text) {
  if (text.size() > kMaxLength) {
    RaiseError(14);
    return EmptyTemporary();
  }
  BiString result = AllocString(static_cast<uint32_t>(text.size()));
  // Length 0 means an empty text or a failed allocation; either way the shared empty text must not
  // be written.
  if (result.length != 0) std::memcpy(result.text, text.data(), text.size());
  result.length |= BiStringTemporary;
  return result;
}

uint32_t CountMultiByteChars(const char* text, uint32_t byteLength) {
  uint32_t count = 0;
  for (uint32_t at = 0; at < byteLength; ++count) {
    int length = CodePageCharLen(text + at, byteLength - at);
    // Moving at least one byte on an invalid character keeps the loop from standing still.
    at += length > 0 ? static_cast<uint32_t>(length) : 1;
  }
  return count;
}

char16_t* TextToWide(const char* text, uint32_t byteLength, uint32_t* count) {
  std::u16string wide = CodePageToUtf16Lossless(std::string_view(text, byteLength));
  auto* buffer = static_cast<char16_t*>(NewBuffer((wide.size() + 1) * sizeof(char16_t)));
  if (!buffer) {
    *count = 0;
    return nullptr;
  }
  std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  *count = static_cast<uint32_t>(wide.size());
  return buffer;
}

char* BstrToText(BSTR text, uint32_t* byteLength) {
  *byteLength = 0;
  // SysStringLen keeps embedded NULs and gives 0 for a NULL BSTR.
  std::string narrow = CodePageFromUtf16Lossless(std::u16string_view(text, SysStringLen(text)));
  if (narrow.size() > kMaxLength) {
    RaiseError(14);
    return nullptr;
  }
  char* buffer = static_cast<char*>(NewBuffer(narrow.size() + 1));
  // Silent here; VariantToString raises 7 when it gets NULL.
  if (!buffer) return nullptr;
  std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
  *byteLength = static_cast<uint32_t>(narrow.size());
  return buffer;
}

BSTR TextToBstr(std::string_view text) {
  std::u16string wide = CodePageToUtf16Lossless(text);
  // The limit is 1073741823 units, since each takes two of the 0x7FFFFFFF bytes.
  if (wide.size() > kMaxLength / sizeof(char16_t)) return nullptr;
  return SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

BiString VariantToString(VARIANT* variant, bool owner) {
  // The text Variant this call makes or takes over, cleared however it ends.
  ScopedVariant converted;
  const VARIANT* source = variant;
  // A borrowed BSTR is read in place; other borrowed values are converted in a copy, so the
  // caller's Variant stays unchanged.
  if (owner || variant->vt != VT_BSTR) {
    if (owner) {
      converted.value = *variant;
      // The contents now belong to converted alone; without this reset two Variants would hold the
      // same BSTR.
      VariantInit(variant);
    } else {
      InitCopyVariant(&converted.value, variant);
    }
    VariantToText(&converted.value, &converted.value);
    if (converted.value.vt != VT_BSTR) return EmptyTemporary();  // the raise returned
    source = &converted.value;
  }
  uint32_t length;
  char* buffer = BstrToText(source->bstrVal, &length);
  if (!buffer) {
    converted.Clear();
    RaiseError(7);
    return EmptyTemporary();
  }
  if (length == 0) {
    // FreeTemporaryString skips length 0, so this one-byte buffer would leak if it were returned.
    ZuFree(buffer);
    return EmptyTemporary();
  }
  return {buffer, length | BiStringTemporary, 0};
}

void StringToVariant(VARIANT* out, char* text, uint32_t length) {
  uint32_t bytes = length & BiStringLengthMask;
  if (CodePageKeepsAscii() && AsciiPrefixLength(text, bytes) == bytes) {
    // ASCII text: one UTF-16 unit a byte, widened straight into the BSTR.
    BSTR bstr = SysAllocStringLen(nullptr, bytes);
    if (bstr) {
      for (uint32_t i = 0; i < bytes; ++i) bstr[i] = static_cast<unsigned char>(text[i]);
    }
    // The loop above has read the text, and the raise below may not return, so it is freed between
    // them.
    FreeTemporaryString(text, length);
    VariantInit(out);
    if (!bstr) {
      // From 1073741824 bytes up the text is too long for a BSTR; below that, only memory can have
      // run out.
      RaiseError(bytes > kMaxLength / sizeof(char16_t) ? 14 : 7);
      return;
    }
    out->vt = VT_BSTR;
    out->bstrVal = bstr;
    return;
  }
  std::u16string wide = CodePageToUtf16Lossless(std::string_view(text, length & BiStringLengthMask));
  FreeTemporaryString(text, length);
  VariantInit(out);
  if (wide.size() > kMaxLength / sizeof(char16_t)) {
    RaiseError(14);
    return;
  }
  BSTR bstr = SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
  if (!bstr) {
    RaiseError(7);
    return;
  }
  out->vt = VT_BSTR;
  out->bstrVal = bstr;
}

BiString ZbiBuiltIn_VarText(VARIANT value) {
  // Caught here because VariantToString would raise 94 for Null.
  if (value.vt == VT_NULL) return TemporaryStringOf("#NULL#");
  return VariantToString(&value, true);
}
