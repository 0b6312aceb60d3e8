/*
 * Describes Variants as plain data, so that test tables can be built before a fixture runs and
 * hold no BSTR. Make turns a Sample into a real Variant, Matches compares a result with a Sample,
 * and Describe and PrintTo give readable text for failures. Outcome pairs a Sample with an error
 * number for operations that may raise one. Make and Matches have to agree on which field holds
 * which type.
 */
#pragma once
#include <cstring>
#include <ostream>
#include <string>

#include "platform/oleauto.h"
#include "values/bivaluecell.h"
#include "values/bivariant.h"

// Variants described by value, made fresh for each use (a String sample
// makes a new BSTR each time) and compared by type and value.
struct Sample {
  VARTYPE vt = VT_EMPTY;
  double number = 0;  // Integer, Long, Single, Double, Date, Boolean, Error
  // Kept apart from number because a Double has 53 bits of precision and would round a Currency
  // near its limits.
  int64_t raw = 0;    // Currency
  // Not copied, so the characters must outlive the Sample; string literals do.
  const char16_t* text = nullptr;
};

inline Sample Empty() { return {VT_EMPTY}; }
inline Sample Null() { return {VT_NULL}; }
inline Sample I2(int16_t v) { return {VT_I2, double(v)}; }
inline Sample I4(int32_t v) { return {VT_I4, double(v)}; }
inline Sample R4(float v) { return {VT_R4, v}; }
inline Sample R8(double v) { return {VT_R8, v}; }
inline Sample Cy(int64_t raw) { return {VT_CY, 0, raw}; }
inline Sample Dt(double v) { return {VT_DATE, v}; }
inline Sample Str(const char16_t* text) { return {VT_BSTR, 0, 0, text}; }
// True is -1, the value that Make stores and Matches expects.
inline Sample Bool(bool v) { return {VT_BOOL, v ? -1.0 : 0.0}; }
inline Sample Err(int32_t code) { return {VT_ERROR, double(code)}; }
// Carries the type alone; Make then sets the tag and no value, which is enough for cases that are
// decided by type.
inline Sample Of(VARTYPE vt) { return {vt}; }  // Dispatch, Variant, Unknown, others

// The caller owns the Variant and must clear it or pass it to a routine that consumes it, because
// a String sample allocates a BSTR here.
inline VARIANT Make(const Sample& s) {
  VARIANT v;
  VariantInit(&v);
  v.vt = s.vt;
  switch (s.vt) {
    case VT_I2:
    // A Boolean is stored through iVal and read elsewhere as boolVal, as the fields share storage;
    // Error with lVal and scode, and Date with dblVal and date, work alike.
    case VT_BOOL: v.iVal = static_cast<int16_t>(s.number); break;
    case VT_I4:
    case VT_ERROR: v.lVal = static_cast<int32_t>(s.number); break;
    case VT_R4: v.fltVal = static_cast<float>(s.number); break;
    case VT_R8:
    case VT_DATE: v.dblVal = s.number; break;
    case VT_CY: v.cyVal = s.raw; break;
    case VT_BSTR: v.bstrVal = SysAllocString(s.text); break;
    default: break;
  }
  return v;
}

// Evaluation stack cells: a typed value at the cell's start, or a Variant
// made from a sample; the rest of the cell is clear.
template <typename T>
ValueCell CellHolding(T ValueCell::*member, T value) {
  // Cleared as a whole first, so no stray bytes remain beside a narrow value such as an Integer.
  ValueCell cell{};
  cell.*member = value;
  return cell;
}
inline ValueCell IntegerCell(int16_t v) { return CellHolding(&ValueCell::integer, v); }
inline ValueCell LongCell(int32_t v) { return CellHolding(&ValueCell::longValue, v); }
inline ValueCell SingleCell(float v) { return CellHolding(&ValueCell::single, v); }
inline ValueCell DoubleCell(double v) { return CellHolding(&ValueCell::doubleValue, v); }
inline ValueCell CurrencyCell(int64_t v) { return CellHolding(&ValueCell::currency, v); }
inline ValueCell VariantCell(const Sample& s) { return CellHolding(&ValueCell::variant, Make(s)); }

inline std::string Utf8Of(const char16_t* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    char16_t c = text[i];
    if (c < 0x80) out += static_cast<char>(c);
    else out += "\\u" + std::to_string(c);
  }
  return out;
}

// For messages, not for comparison: to_string prints six decimals, so 1e-308 reads as 0.000000.
inline std::string Describe(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return "Empty";
    case VT_NULL: return "Null";
    case VT_I2: return "Integer " + std::to_string(v.iVal);
    case VT_I4: return "Long " + std::to_string(v.lVal);
    case VT_R4: return "Single " + std::to_string(v.fltVal);
    case VT_R8: return "Double " + std::to_string(v.dblVal);
    case VT_CY: return "Currency " + std::to_string(v.cyVal);
    case VT_DATE: return "Date " + std::to_string(v.date);
    case VT_BSTR: return "String \"" + Utf8Of(v.bstrVal, SysStringLen(v.bstrVal)) + "\"";
    case VT_BOOL: return "Boolean " + std::to_string(v.boolVal);
    case VT_ERROR: return "Error " + std::to_string(v.scode);
    default: return "vt " + std::to_string(v.vt);
  }
}

inline std::string Describe(const Sample& s) {
  VARIANT v = Make(s);
  std::string text = Describe(v);
  // Releases the BSTR of a String sample, so printing a case does not disturb the live string
  // count.
  VariantClear(&v);
  return text;
}

inline void PrintTo(const Sample& s, std::ostream* out) { *out << Describe(s); }

// Same type and value (Singles and Doubles exactly).
inline bool Matches(const VARIANT& v, const Sample& s) {
  // Type comes first, so a Long 2 does not pass for an Integer 2.
  if (v.vt != s.vt) return false;
  switch (s.vt) {
    case VT_I2:
    case VT_BOOL: return v.iVal == static_cast<int16_t>(s.number);
    case VT_I4:
    case VT_ERROR: return v.lVal == static_cast<int32_t>(s.number);
    // Narrowed just as Make narrows it, so that exact equality is fair.
    case VT_R4: return v.fltVal == static_cast<float>(s.number);
    case VT_R8:
    case VT_DATE: return v.dblVal == s.number;
    case VT_CY: return v.cyVal == s.raw;
    case VT_BSTR: return std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) == s.text;
    // Types without a stored value, such as Empty, Null or Dispatch, match on the tag alone.
    default: return true;
  }
}

// What an operation gives: a value, or a run-time error.
struct Outcome {
  // When this is not 0, value stays a default Empty sample and does not count.
  int32_t error = 0;
  Sample value;
};

inline Outcome Gives(const Sample& value) { return {0, value}; }
inline Outcome Raises(int32_t error) { return {error, {}}; }

inline void PrintTo(const Outcome& o, std::ostream* out) {
  if (o.error) *out << "error " << o.error;
  else PrintTo(o.value, out);
}
