/*
 * Parses the text into a serial number while a ScopedString holds it, leaving the result Empty
 * unless the parse succeeds.
 */
#include "values/biparsedatetime.h"

#include "foundation/zuerror.h"
#include "values/biscopedstring.h"

VARIANT ParseDateTime(BiString text, DateParseMode mode, bool quiet) {
  ScopedString argument(text);
  VARIANT result;
  VariantInit(&result);
  double serial = 0;
  if (ParseDateTimeText(argument.Text(), mode, &serial)) {
    result.vt = VT_DATE;
    result.date = serial;
  } else if (!quiet) {
    RaiseError(5);
  }
  return result;
}
