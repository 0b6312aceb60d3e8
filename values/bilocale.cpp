#include "values/bilocale.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "foundation/zucatalog.h"
#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "platform/codepage.h"
#include "platform/profile.h"

namespace {

constexpr size_t kProfileBufferBytes = 64;  // profile strings are read into 64 bytes

struct IntlSettings {
  std::optional<std::string> timeSeparator, dateSeparator, thousandSeparator, decimalSeparator;
  std::optional<std::string> shortDate, longDate;
  std::optional<int> time24, hourLeadingZero;
  std::optional<DateOrder> dateOrder;
};

IntlSettings settings;
// Counts IntlSettingsReload calls, so that every thread's kept words go too.
std::atomic<uint32_t> g_reloads{0};

struct LocalizedWords {
  LocaleStamp stamp;
  std::unordered_map<int32_t, std::string> texts;
};

// Byte length of the character at text[at] (at least 1, so walks advance).
size_t CharLenAt(const std::string& text, size_t at) {
  int length = CodePageCharLen(text.data() + at, text.size() - at);
  return length > 0 ? static_cast<size_t>(length) : 1;
}

// A profile string as the 64-byte buffer holds it: at most 63 bytes, never
// cutting a character.
std::string ReadProfileText(const char* key, const char* defaultValue) {
  std::string text = IntlProfileString(key, defaultValue);
  size_t kept = 0;
  while (kept < text.size()) {
    size_t next = kept + CharLenAt(text, kept);
    if (next > kProfileBufferBytes - 1) break;
    kept = next;
  }
  text.resize(kept);
  return text;
}

// The first whole character of a setting; the default when the value is empty.
std::string FirstCharacter(const char* key, const char* defaultValue) {
  std::string text = ReadProfileText(key, defaultValue);
  if (text.empty()) return defaultValue;
  return text.substr(0, CharLenAt(text, 0));
}

const std::string& Kept(std::optional<std::string>& slot, std::string (*read)()) {
  if (!slot) slot = read();
  return *slot;
}

int KeptInt(std::optional<int>& slot, const char* key, int defaultValue) {
  if (!slot) slot = IntlProfileInt(key, defaultValue);
  return *slot;
}

std::string ReadShortDate() {
  return ReadProfileText("sShortDate", "mm/dd/yy");
}

bool IsDateLetter(char c) {
  return c != '\0' && std::strchr("dDmMyY", c) != nullptr;
}

std::string ReadDateSeparator() {
  std::string picture = ReadShortDate();
  for (size_t at = 0; at < picture.size(); at += CharLenAt(picture, at)) {
    if (!IsDateLetter(picture[at])) return picture.substr(at, CharLenAt(picture, at));
  }
  return "/";
}

std::string ReadLongDate() {
  std::string picture = ReadProfileText("sLongDate", "mmmm dd, yyyy");
  std::erase(picture, '\'');
  return picture;
}

// Position of the first lower-case letter, else of the first upper-case one
// (whole characters: a trail byte is no letter).
size_t FindLetter(const std::string& picture, const char* lower, const char* upper) {
  const char* at = ZuStrChr(picture.c_str(), lower);
  if (!at) at = ZuStrChr(picture.c_str(), upper);
  return at ? static_cast<size_t>(at - picture.c_str()) : std::string::npos;
}

}  // namespace

const char* IntlTimeSeparator() {
  return Kept(settings.timeSeparator, [] { return FirstCharacter("sTime", ":"); }).c_str();
}

const char* IntlDateSeparator() {
  return Kept(settings.dateSeparator, ReadDateSeparator).c_str();
}

const char* IntlThousandSeparator() {
  return Kept(settings.thousandSeparator, [] { return FirstCharacter("sThousand", ","); }).c_str();
}

const char* IntlDecimalSeparator() {
  return Kept(settings.decimalSeparator, [] { return FirstCharacter("sDecimal", "."); }).c_str();
}

const char* IntlShortDate() {
  return Kept(settings.shortDate, ReadShortDate).c_str();
}

const char* IntlLongDate() {
  return Kept(settings.longDate, ReadLongDate).c_str();
}

int IntlTime24() {
  return KeptInt(settings.time24, "iTime", 0);
}

int IntlHourLeadingZero() {
  return KeptInt(settings.hourLeadingZero, "iTLZero", 0);
}

DateOrder IntlDateOrder() {
  if (settings.dateOrder) return *settings.dateOrder;
  std::string picture = ReadShortDate();
  size_t d = FindLetter(picture, "d", "D");
  size_t m = FindLetter(picture, "m", "M");
  size_t y = FindLetter(picture, "y", "Y");
  if (d == std::string::npos || m == std::string::npos || y == std::string::npos)
    return kDateOrderUnknown;
  if (d < m && m < y)
    settings.dateOrder = kDateOrderDayMonthYear;
  else if (y < m && m < d)
    settings.dateOrder = kDateOrderYearMonthDay;
  else
    settings.dateOrder = kDateOrderMonthDayYear;
  return *settings.dateOrder;
}

void IntlSettingsReload() {
  settings = IntlSettings{};
  g_reloads.fetch_add(1, std::memory_order_relaxed);
}

LocaleStamp CurrentLocaleStamp() {
  return {RunTimeHooks.messageText, ZuCatalogGeneration(), g_reloads.load(std::memory_order_relaxed)};
}

const std::string& LocalizedWord(int32_t number) {
  // Kept per thread while the message source (the hook, and the catalog
  // directory behind it) stays the same.
  thread_local LocalizedWords words;
  const LocaleStamp stamp = CurrentLocaleStamp();
  if (words.stamp != stamp) {
    words.texts.clear();
    words.stamp = stamp;
  }
  auto [entry, added] = words.texts.try_emplace(number);
  if (added) {
    const char* text = stamp.hook(number);
    if (text) entry->second = text;
  }
  return entry->second;
}
