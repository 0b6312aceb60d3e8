#pragma once
#include <cstddef>
#include <cstdint>

// Our own OLE Automation layer: the 16-byte VARIANT, BSTR strings and safe
// arrays, with the functions the engine calls under their usual names.
// VariantChangeType, whose coercions follow the language's numeric, date and
// text rules, lives with those rules in interpreter/bivarcoerce.h.

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);

using VARTYPE = uint16_t;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,    // Currency: a signed count of 1/10000 units
  VT_DATE = 7,  // a Double counting days from 30 December 1899
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,  // a 32-bit code
  VT_BOOL = 11,   // -1 true, 0 false
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

inline constexpr int16_t VARIANT_TRUE = -1;
inline constexpr int16_t VARIANT_FALSE = 0;

// UTF-16 text preceded by a 32-bit byte length and followed by a 2-byte NUL;
// the pointer addresses the text.
using BSTR = char16_t*;

struct SAFEARRAY;

struct VARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    int8_t cVal;
    uint8_t bVal;
    int16_t iVal;
    uint16_t uiVal;
    int32_t lVal;
    uint32_t ulVal;
    int32_t intVal;
    uint32_t uintVal;
    float fltVal;
    double dblVal;
    int64_t cyVal;
    double date;
    BSTR bstrVal;
    int32_t scode;
    int16_t boolVal;
    void* pdispVal;  // a native handle the object broker owns
    void* punkVal;   // likewise
    SAFEARRAY* parray;
    void* byref;
  };
};
static_assert(sizeof(VARIANT) == 16);
static_assert(offsetof(VARIANT, lVal) == 8);

// Dimension bounds of a safe array.
struct SAFEARRAYBOUND {
  uint32_t cElements;
  int32_t lLbound;
};

// Feature bits of a safe array.
enum : uint16_t {
  FADF_AUTO = 0x0001,      // memory owned by the caller (stack)
  FADF_STATIC = 0x0002,    // memory owned by the caller (static)
  FADF_EMBEDDED = 0x0004,  // memory owned by the caller (inside a structure)
  FADF_FIXEDSIZE = 0x0010,
  FADF_BSTR = 0x0100,     // elements are BSTRs
  FADF_UNKNOWN = 0x0200,  // elements are handles the object broker owns
  FADF_DISPATCH = 0x0400,
  FADF_VARIANT = 0x0800,  // elements are VARIANTs
};

// The descriptor; rgsabound holds cDims bounds.
struct SAFEARRAY {
  uint16_t cDims;
  uint16_t fFeatures;
  uint32_t cbElements;
  uint32_t cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

// VARIANTs. The types 0 to 13, 16 to 23, VT_BYREF forms and VT_ARRAY forms
// are known; any other vt gives DISP_E_BADVARTYPE. Dispatch and Unknown
// values are handles that the object broker owns: copies and clears leave
// them alone.

// Sets the VARIANT to Empty (all 16 bytes zero).
void VariantInit(VARIANT* variant);
// Frees what the VARIANT owns (a BSTR, a safe array) and sets it to Empty;
// a by-reference VARIANT owns nothing.
HRESULT VariantClear(VARIANT* variant);
// Clears the destination, then copies the source into it, duplicating a
// BSTR or safe array. Copying a VARIANT onto itself does nothing.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

// BSTRs. They come from the system heap; SysLiveStringCount tells how many
// are allocated and not yet freed (leak checks).

// A copy of NUL-terminated text; NULL for a NULL text.
BSTR SysAllocString(const char16_t* text);
// A BSTR of length units copied from text, or zero units when text is NULL.
// NULL when memory runs out or the byte length would pass 0x7FFFFFFF.
BSTR SysAllocStringLen(const char16_t* text, uint32_t length);
// Ignores NULL.
void SysFreeString(BSTR text);
// The length in UTF-16 units; 0 for NULL.
uint32_t SysStringLen(BSTR text);
int64_t SysLiveStringCount();

// Safe arrays. A descriptor is made with SafeArrayAllocDescriptor, given its
// element size and bounds by the caller, then its data with
// SafeArrayAllocData (zero-filled). Destroying releases the elements that
// the feature bits name (BSTRs freed, VARIANTs cleared); an array whose
// memory the caller owns (auto, static, embedded) is only emptied.

// A zeroed descriptor of dimensionCount (1 to 65535) bounds.
HRESULT SafeArrayAllocDescriptor(uint32_t dimensionCount, SAFEARRAY** array);
HRESULT SafeArrayAllocData(SAFEARRAY* array);
// Releases elements, data and descriptor; NULL is S_OK; a locked array
// gives DISP_E_ARRAYISLOCKED and stays.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// Frees the descriptor alone (its data must already be gone).
HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* array);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
// Gives rgsabound[0] the new bound, resizing the data; new elements are
// zero. Elements cut off are not released: callers release them first.
HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound);
// A new array of the same shape holding copies of the elements.
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
