#pragma once
#include <cstdint>
#include <string_view>

#include "foundation/bistringcell.h"
#include "platform/oleauto.h"

// String values (BiString) and their conversions to and from the BSTRs of
// Variants. Ownership: a String whose length word has bit 31 set and a
// non-zero length is a temporary that owns its text; its receiver frees it
// (or hands it on as its result) on every path, before raising an error.
// A String of length 0 points at the shared empty text and owns nothing.
// Text buffers come from ZuMallocEx and go back with ZuFree. Text is in the
// engine's code page; characters are walked through the code-page service.

// The one shared empty text (a single NUL); never freed.
char* SharedEmptyText();

// A new String of n bytes (contents undefined, NUL after them), flag clear;
// n = 0 gives the shared empty text. Raises 14 when n passes 0x7FFFFFFF and
// 7 when memory runs out.
BiString AllocString(uint32_t n);
// Frees the text; the length word is ignored. NULL, the shared empty text
// and blocks that the allocator did not hand out are ignored.
void FreeString(char* text, uint32_t length);
// Frees the text when the length word marks a temporary.
void FreeTemporaryString(char* text, uint32_t length);
// A copy of the text in a new buffer; the length word comes back unchanged,
// temporary flag included (length 0: the shared empty text).
BiString CopyString(const char* text, uint32_t length);
// A new temporary String holding the text; errors as AllocString.
BiString TemporaryStringOf(std::string_view text);

// Characters in the first byteLength bytes; an invalid byte counts as one.
uint32_t CountMultiByteChars(const char* text, uint32_t byteLength);

// The text as a new NUL-terminated UTF-16 buffer (ZuMalloc) with its unit
// count; NULL and count 0 when memory runs out.
char16_t* TextToWide(const char* text, uint32_t byteLength, uint32_t* count);
// The BSTR's text as a new NUL-terminated buffer (ZuMalloc) with its byte
// length; NULL when memory runs out. Raises 14 when the text would pass
// 0x7FFFFFFF bytes.
char* BstrToText(BSTR text, uint32_t* byteLength);
// A new BSTR of the text, or NULL (no memory, or too long for a BSTR).
BSTR TextToBstr(std::string_view text);

// A Variant's text as a new temporary String: a BSTR's text, else the text
// of the value (VariantToText: Null raises 94). With owner set the Variant
// belongs to the call and is cleared; otherwise it is left as it was.
BiString VariantToString(VARIANT* variant, bool owner);
// Sets *out (whose old contents are not looked at) to a VT_BSTR of the text,
// freeing a temporary text. A text whose BSTR would pass 0x7FFFFFFF bytes
// raises 14, a BSTR that cannot be allocated 7; *out is then Empty.
void StringToVariant(VARIANT* out, char* text, uint32_t length);

// Built-in #23, the text of a Variant for Print: "#NULL#" for Null, else as
// VariantToString. The Variant belongs to the call.
BiString ZbiBuiltIn_VarText(VARIANT value);
