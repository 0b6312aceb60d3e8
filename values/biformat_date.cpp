/*
 * Recognizes an unsupported serial by comparing the default picture with the localized
 * general-number name, so both must use the same word.
 */
#include "values/biformat_date.h"

#include "values/biformat_general.h"
#include "values/biformat_sections.h"
#include "values/bilocale.h"

std::string FormatDateDefault(double serial, bool strForm) {
  std::string picture = DefaultDatePicture(serial);
  if (picture == LocalizedWord(kWordGeneralNumber)) return FormatGeneralDouble(serial, strForm);
  return FormatByPicture(FormatDouble(serial), picture);
}
