/*
 * Turns a value and a picture into a new String by choosing one of several formatters. The entry
 * point puts its arguments into scoped holders and separates the Str$ marker from real pictures.
 * FormatVariant then tests in a fixed order: a date's default picture, the Str$ form, pictures for
 * text, and last pictures for numbers and dates. A String Variant may be converted to a number in
 * place on the way, so an earlier test decides what the later ones see.
 */
#include "runtime/biformat_builtin.h"

#include <string>

#include "foundation/zuerror.h"
#include "runtime/biformat_text.h"
#include "values/bidateparse.h"
#include "values/biformat_general.h"
#include "values/biformat_sections.h"
#include "values/bilocale.h"
#include "values/binumtext.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

namespace {

constexpr char kStrPicture[] = "\x7f";  // Str$: no picture, a blank before positive numbers

std::string BstrAsText(VARIANT* value) {
  ScopedString text(VariantToString(value, false));
  return std::string(text.Text());
}

// The number record of a numeric Variant; false for a type Format does not
// take.
bool NumberOf(const VARIANT& value, FormatValue* number) {
  switch (value.vt) {
    // Empty and Null share the record that says there is no number, so both get past the type
    // check instead of raising 13.
    case VT_EMPTY:
    case VT_NULL: *number = FormatNoNumber(); return true;
    case VT_I2: *number = FormatSingle(value.iVal); return true;
    case VT_R4: *number = FormatSingle(value.fltVal); return true;
    // A double holds each 32-bit integer exactly, so a Long loses nothing here.
    case VT_I4: *number = FormatDouble(value.lVal); return true;
    case VT_R8: *number = FormatDouble(value.dblVal); return true;
    case VT_DATE: *number = FormatDouble(value.date); return true;
    case VT_CY: *number = FormatCurrency(value.cyVal); return true;
    default: return false;
  }
}

std::string FormatVariant(VARIANT* value, std::string_view picture, bool strForm) {
  std::string datePicture;
  if (value->vt == VT_DATE && (strForm || picture.empty())) {
    datePicture = DefaultDatePicture(value->date);
    // When the default picture is the General Number word, the date is printed by the general
    // formatter and not through a picture.
    if (datePicture == LocalizedWord(kWordGeneralNumber)) return FormatGeneralVariant(*value, strForm);
    picture = datePicture;
  } else if (strForm) {
    if (value->vt == VT_BSTR) StringVariantToNumber(value);
    return FormatGeneralVariant(*value, true);
  }
  // An empty picture also counts as one for text, so a value still without a picture is finished
  // in this branch.
  if (IsTextPicture(picture)) {
    if (value->vt == VT_BSTR) return FormatTextByPicture(BstrAsText(value), picture);
    return FormatGeneralVariant(*value, false);
  }
  if (value->vt == VT_BSTR) {
    std::string text = BstrAsText(value);
    // The numeric test comes before the date parser, so text that both could read is formatted as
    // a number.
    if (IsNumericText(text)) {
      VariantToNumeric(value, value);
    } else {
      double serial = 0;
      if (!ParseDateTimeText(text, kParseDateTime, &serial)) return text;
      return FormatByPicture(FormatDouble(serial), picture);
    }
  }
  FormatValue number{};
  if (!NumberOf(*value, &number)) {
    RaiseError(13);
    return {};
  }
  return FormatByPicture(number, picture);
}

}  // namespace

BiString ZbiBuiltIn_Format_(int16_t kind, void* value, BiString picture) {
  ScopedString pictureText(picture);
  ScopedVariant variant;
  ValueToVariant(&variant.value, value, kind);
  bool strForm = pictureText.Text() == kStrPicture;
  // The marker is replaced by an empty picture, so it is not taken for a character to print.
  std::string_view used = strForm ? std::string_view{} : pictureText.Text();
  return TemporaryStringOf(FormatVariant(&variant.value, used, strForm));
}
