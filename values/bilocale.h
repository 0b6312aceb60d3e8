#pragma once
#include <cstdint>
#include <string>

// Separators, date orders and pictures of the "intl" profile section, read
// on first use and kept; and the localized words (month names, AM and PM,
// era words, ...) that come from the message texts by negative number.

// Texts of one whole character of the engine's code page.
const char* IntlTimeSeparator();      // "sTime", default ":"
const char* IntlDateSeparator();      // first non-d/m/y character of "sShortDate", else "/"
const char* IntlThousandSeparator();  // "sThousand", default ","
const char* IntlDecimalSeparator();   // "sDecimal", default "."

const char* IntlShortDate();  // "sShortDate", default "mm/dd/yy"
const char* IntlLongDate();   // "sLongDate" without its single quotes, default "mmmm dd, yyyy"
int IntlTime24();             // "iTime": 1 for the 24-hour clock
int IntlHourLeadingZero();    // "iTLZero": 1 for hours with a leading zero

// The order of day, month and year in the short date picture; unknown while
// the picture lacks one of the three letters (then read again on each call).
enum DateOrder : int {
  kDateOrderUnknown = -1,
  kDateOrderMonthDayYear = 0,
  kDateOrderDayMonthYear = 1,
  kDateOrderYearMonthDay = 2,
};
DateOrder IntlDateOrder();

// Forgets the kept settings, so that the next calls read the profile again
// (tests and hosts that change the profile; see IntlProfileReload).
void IntlSettingsReload();

// Message numbers of the localized words; a series is indexed from its first
// number downwards (January - 1 is February).
enum LocalizedWordNumber : int32_t {
  kWordJanuary = -1001,  // to -1012: month names
  kWordSunday = -1013,  // to -1019: day names
  kWordPM = -1020,
  kWordAM = -1021,
  kWordGeneralNumber = -1022,  // to -1030: names of the named number formats
  kWordYesNo = -1028,          // "Yes/No", "True/False", "On/Off"
  kWordGeneralDate = -1031,    // to -1037: names of the named date formats
  kWordFullDayName = -1101,    // to -1107: day names of the date parser ("aaaa")
  kWordShortDayName = -1108,   // to -1114: "Sun" to "Sat" ("aaa")
  kWordEraName = -1121,        // to -1125
  kWordEraShortName = -1126,   // to -1130
  kWordEraLetter = -1131,      // to -1135
  kWordYear = -1146,           // "NENN"
  kWordMonth = -1147,          // "GATSU"
  kWordDay = -1148,            // "NICHI"
  kWordHour = -1149,           // "JI"
  kWordMinute = -1150,         // "FUN"
  kWordSecond = -1151,         // "BYOU"
};

// The localized word of that message number, kept for the calling thread
// until the message source changes (a new hook or catalog directory) or
// IntlSettingsReload.
const std::string& LocalizedWord(int32_t number);

// What the kept settings and localized words were read from: the message
// hook, the catalog generation and the count of IntlSettingsReload calls.
// Equal stamps mean that everything read from them still holds.
struct LocaleStamp {
  const char* (*hook)(int32_t) = nullptr;
  uint32_t generation = 0;
  uint32_t reloads = 0;
  bool operator==(const LocaleStamp&) const = default;
};
LocaleStamp CurrentLocaleStamp();
