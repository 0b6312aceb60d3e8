// Input #, Line Input #, Input$ and InputB$: reading text from an open file.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "foundation/zunativecallerror.h"
#include "interpreter/bievsupport.h"
#include "platform/codepage.h"
#include "runtime/bifile_table.h"
#include "symbols/builtin_slots.h"
#include "values/bicurrency.h"
#include "values/bidate.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

// How a field is read: Text recognizes quotes and drops them; Variant
// keeps them and ends a number at a blank; Number ends at a blank and
// takes quotes as text.
enum class FieldKind { Text, Variant, Number };

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
// Decides for a Variant field both whether a blank ends it and whether its text is converted to a
// number.
bool StartsNumber(int c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// After a number ended at a blank: blanks are skipped, and a comma or a
// line end that follows is the field's separator.
void ConsumeSeparator(FILE* stream) {
  // In "12 ,5" the comma is consumed, so the next field starts at 5. In "12 34" the 3 belongs to
  // the next field and goes back.
  int c = getc(stream);
  while (IsBlank(c)) c = getc(stream);
  if (c == '\r') {
    c = getc(stream);
    // A lone carriage return counts as a line end too; the character after it is kept for the next
    // field.
    if (c != '\n' && c != EOF) ungetc(c, stream);
  } else if (c != ',' && c != '\n' && c != EOF) {
    ungetc(c, stream);
  }
}

// Reads up to the end of an unquoted field; a carriage return ends it and
// everything up to the next line feed is skipped.
void ReadUnquoted(FILE* stream, int c, bool blankEnds, std::string* field, bool append) {
  // The caller has already read the first character into c. The separator that ends the field is
  // consumed and not stored.
  for (; c != EOF; c = getc(stream)) {
    if (c == ',' || c == '\n') return;
    if (c == '\r') {
      while ((c = getc(stream)) != EOF && c != '\n') {
      }
      return;
    }
    if (blankEnds && IsBlank(c)) return ConsumeSeparator(stream);
    // Without append the text is still read up to the separator but dropped.
    if (append) field->push_back(static_cast<char>(c));
  }
}

std::string ReadField(FileEntry& entry, FieldKind kind) {
  PrepareRead(entry);
  FILE* stream = entry.stream;
  int c = getc(stream);
  while (IsBlank(c)) c = getc(stream);
  // Raised only when nothing but blanks is left. An empty field, as between the commas of "a,,b",
  // is no error and gives an empty text.
  if (c == EOF) {
    RaiseError(kInputPastEndOfFile);
    return std::string();
  }
  std::string field;
  if (c == '"' && kind != FieldKind::Number) {
    const bool keep = kind == FieldKind::Variant;
    if (keep) field.push_back('"');
    while ((c = getc(stream)) != EOF && c != '"') field.push_back(static_cast<char>(c));
    if (keep && c == '"') field.push_back('"');
    // Whatever follows the closing quote up to the separator belongs to the field: "ab"cd gives
    // abcd for Text, while for a Variant the tail is dropped. Commas and line ends inside the
    // quotes are ordinary text. If the file ended before a closing quote, the text so far is the
    // field.
    if (c != EOF) ReadUnquoted(stream, getc(stream), false, &field, !keep);
  } else {
    // For a Variant "12 abc" ends after 12, but "ab cd" is read whole.
    const bool blankEnds = kind == FieldKind::Number || (kind == FieldKind::Variant && StartsNumber(c));
    ReadUnquoted(stream, c, blankEnds, &field, true);
  }
  while (!field.empty() && IsBlank(field.back())) field.pop_back();
  return field;
}

// "#yyyy-mm-dd#", "#hh:mm:ss#" or both with a blank between; false for
// anything else.
bool ParseDateField(const std::string& field, double* serial) {
  int year, month, day, hour, minute, second, used = 0;
  const char* text = field.c_str();
  // The count of converted numbers does not show that the closing # matched. %n is stored only
  // after it, and its equality with the field's size also rules out text behind the date.
  if (sscanf(text, "#%d-%d-%d %d:%d:%d#%n", &year, &month, &day, &hour, &minute, &second, &used) ==
          6 && used == static_cast<int>(field.size())) {
  } else if (sscanf(text, "#%d-%d-%d#%n", &year, &month, &day, &used) == 3 &&
             used == static_cast<int>(field.size())) {
    hour = minute = second = 0;
  } else if (sscanf(text, "#%d:%d:%d#%n", &hour, &minute, &second, &used) == 3 &&
             used == static_cast<int>(field.size())) {
    // A time alone takes 30 December 1899, day 0 of the Automation date, so that only the fraction
    // of the day remains.
    year = 1899, month = 12, day = 30;
  } else {
    return false;
  }
  // Years up to 999 are refused, as are days the calendar lacks; the base day passes without
  // either test.
  if ((year != 1899 || month != 12 || day != 30) && (year <= 999 || !IsValidDate(year, month, day)))
    return false;
  // sscanf accepts any integer, so an hour of 25 gets this far and is refused here.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  *serial = CombineDateAndTime(DateToSerial(day, month, year), MakeTimeSerial(hour, minute, second));
  return true;
}

void SetVariantText(VARIANT* variant, std::string_view text) {
  BiString value = TemporaryStringOf(text);
  StringToVariant(variant, value.text, value.length);
}

// The spelling picks the type: "12" gives an Integer, "40000" a Long, "3000000000" and "1.5" a
// Currency, "1.23456" and "1E3" a Double. A point keeps a whole amount such as "2.0" a Currency.
void SetVariantNumber(VARIANT* variant, const std::string& field) {
  const size_t point = field.find('.');
  const bool exponent = field.find_first_of("DdEe") != std::string::npos;
  const size_t fraction = point == std::string::npos ? 0 : field.size() - point - 1;
  // Currency holds four decimals, so a fifth digit needs a Double.
  if (exponent || fraction > 4) {
    std::string text = field;
    // strtod does not know the exponent letter D, so "1D3" is read as "1E3".
    for (char& c : text)
      if (c == 'D' || c == 'd') c = 'E';
    errno = 0;
    double value = strtod(text.c_str(), nullptr);
    // ERANGE is also possible for a number too small to represent; only an infinite result counts
    // as overflow.
    if (errno == ERANGE && std::isinf(value)) return RaiseError(kValueAboveRange);
    variant->vt = VT_R8;
    variant->dblVal = value;
    return;
  }
  Currency currency = 0;
  if (CurrencyFromText(field, &currency) != 0) return RaiseError(kValueAboveRange);
  if (point != std::string::npos || currency % kCurrencyScale != 0) {
    variant->vt = VT_CY;
    variant->cyVal = currency;
    return;
  }
  const int64_t whole = currency / kCurrencyScale;
  if (whole >= INT16_MIN && whole <= INT16_MAX) {
    variant->vt = VT_I2;
    variant->iVal = static_cast<int16_t>(whole);
  } else if (whole >= INT32_MIN && whole <= INT32_MAX) {
    variant->vt = VT_I4;
    variant->lVal = static_cast<int32_t>(whole);
  } else {
    variant->vt = VT_CY;
    variant->cyVal = currency;
  }
}

void ReadVariantItem(FileEntry& entry, VARIANT* variant) {
  std::string field = ReadField(entry, FieldKind::Variant);
  ClearVariant(variant);
  double serial = 0;
  // The variable has been cleared already, so an empty field stores no value.
  if (field.empty()) return;
  if (field[0] == '"') {
    // The search starts behind the opening quote: "ab" has its closing quote at 3, which leaves 2
    // characters. If the file ended inside the quotes there is no closing one, and the rest is
    // taken.
    const size_t close = field.find('"', 1);
    return SetVariantText(variant, std::string_view(field).substr(1, close == std::string::npos
                                                                         ? std::string::npos
                                                                         : close - 1));
  }
  if (field == "#NULL#") {
    variant->vt = VT_NULL;
    return;
  }
  // A field that begins like a date but does not parse falls through and is stored as text, since
  // # starts no number.
  if (field[0] == '#' && field.size() > 1 && field[1] >= '0' && field[1] <= '9' &&
      ParseDateField(field, &serial)) {
    variant->vt = VT_DATE;
    variant->date = serial;
    return;
  }
  if (!StartsNumber(static_cast<unsigned char>(field[0]))) return SetVariantText(variant, field);
  SetVariantNumber(variant, field);
}

// A whole number of the field, like atol, but out of range raises 6.
int64_t WholeNumber(const std::string& field, int64_t low, int64_t high) {
  // strtoll sets errno on overflow but does not clear it, so an older ERANGE would be taken for
  // this field's. Reading stops at the first character that does not fit: "12.7" gives 12, and
  // text without digits gives 0.
  errno = 0;
  long long value = strtoll(field.c_str(), nullptr, 10);
  if (errno == ERANGE || value < low || value > high) {
    RaiseError(kValueAboveRange);
    return 0;
  }
  return value;
}

// A text read from the file into a String or a fixed-length String.
void StoreText(BiString* variable, std::string_view text) {
  BiString value = TemporaryStringOf(text);
  StoreString(variable, value.text, value.length);
}

void StoreFixedText(char* variable, int32_t length, std::string text) {
  StoreFixedString(variable, length, text.data(), static_cast<uint32_t>(text.size()));
}

// The code fixes what address points to, so a wrong code would write the wrong number of bytes.
// The size is used for fixed-length Strings only, and an unknown code is refused before a field is
// read.
void ReadItem(FileEntry& entry, int code, int32_t size, void* address) {
  switch (code) {
    case kTypeVariant:
      return ReadVariantItem(entry, static_cast<VARIANT*>(address));
    case kTypeInteger:
      *static_cast<int16_t*>(address) = static_cast<int16_t>(
          WholeNumber(ReadField(entry, FieldKind::Number), INT16_MIN, INT16_MAX));
      return;
    case kTypeLong:
      *static_cast<int32_t*>(address) = static_cast<int32_t>(
          WholeNumber(ReadField(entry, FieldKind::Number), INT32_MIN, INT32_MAX));
      return;
    case kTypeSingle:
      *static_cast<float*>(address) =
          static_cast<float>(atof(ReadField(entry, FieldKind::Number).c_str()));
      return;
    case kTypeDouble:
      *static_cast<double*>(address) = atof(ReadField(entry, FieldKind::Number).c_str());
      return;
    case kTypeCurrency: {
      Currency value = 0;
      // Converted into a local first, so an amount that does not fit leaves the variable as it
      // was.
      if (CurrencyFromText(ReadField(entry, FieldKind::Number), &value) != 0)
        return RaiseError(kValueAboveRange);
      *static_cast<Currency*>(address) = value;
      return;
    }
    case kTypeString:
      return StoreText(static_cast<BiString*>(address), ReadField(entry, FieldKind::Text));
    case kTypeFixedString:
      return StoreFixedText(static_cast<char*>(address), size, ReadField(entry, FieldKind::Text));
    default:
      return RaiseError(kInvalidArgument);
  }
}

void InputItems(int32_t number, int32_t count, va_list arguments) {
  FileEntry* entry = nullptr;
  // Errors are caught here and reported after the loop, so that the caller gets to its va_end.
  int32_t error = ZuCatchRunTimeError([&] {
    entry = &OpenFileEntry(number);
    if (entry->mode != kFileModeInput && entry->mode != kFileModeBinary) RaiseError(kBadFileMode);
  });
  for (int32_t i = 0; i < count; ++i) {
    const int code = va_arg(arguments, int);
    // Only a fixed-length String passes a size between its code and its address. The arguments
    // must follow this order exactly, or every later one is misread.
    const int32_t size = code == kTypeFixedString ? va_arg(arguments, int32_t) : 0;
    void* address = va_arg(arguments, void*);
    // Keeps the first error and stops reading; items already stored keep their new values. It also
    // keeps a null entry from being used when the file number was refused.
    if (error != 0) continue;
    error = ZuCatchRunTimeError([&] { ReadItem(*entry, code, size, address); });
  }
  if (error != 0) ZuSetNativeCallError(error);
}

// Reads n bytes; a short read raises 62 at the end of the file, else 75.
// The text grows with what the file gives, never to a count it lacks.
std::string ReadBytes(FileEntry& entry, int32_t n) {
  constexpr size_t kChunk = 65536;
  std::string bytes;
  PrepareRead(entry);
  const auto wanted = static_cast<size_t>(n);
  while (bytes.size() < wanted) {
    const size_t at = bytes.size();
    // Grows by one chunk at most: a count of 100000 asks for 65536 bytes, then 34464.
    bytes.resize(at + std::min(kChunk, wanted - at));
    const size_t got = fread(bytes.data() + at, 1, bytes.size() - at, entry.stream);
    if (at + got < bytes.size()) {
      RaiseError(feof(entry.stream) ? kInputPastEndOfFile : kPathFileAccessError);
      return std::string();
    }
  }
  return bytes;
}

// Reads n characters of the code page, every byte kept (line feeds and NUL
// bytes among them); a byte that starts no character counts as one.
std::string ReadCharacters(FileEntry& entry, int32_t n) {
  std::string text;
  PrepareRead(entry);
  const int maxLength = CodePageMaxCharLen();
  for (int32_t read = 0; read < n; ++read) {
    int c = getc(entry.stream);
    if (c == EOF) {
      RaiseError(kInputPastEndOfFile);
      return std::string();
    }
    std::string character(1, static_cast<char>(c));
    // A negative length means the bytes do not form a character yet, so one more is added until
    // they do, the longest character is reached or the file ends.
    while (CodePageCharLen(character.data(), character.size()) < 0 &&
           static_cast<int>(character.size()) < maxLength) {
      int next = getc(entry.stream);
      if (next == EOF) break;
      character.push_back(static_cast<char>(next));
    }
    if (CodePageCharLen(character.data(), character.size()) < 0) {
      // Pushed back last byte first, so that the next reads return them in file order. The first
      // byte stays as the one character counted.
      for (size_t i = character.size(); i > 1; --i)
        ungetc(static_cast<unsigned char>(character[i - 1]), entry.stream);
      character.resize(1);
    }
    text += character;
  }
  return text;
}

// Shared by Input$ and InputB$: the mode must allow reading text and the count must not be
// negative. A count of 0 passes and gives an empty String without reading.
FileEntry& InputFileEntry(int16_t number, int32_t n) {
  FileEntry& entry = OpenFileEntry(number);
  if (entry.mode == kFileModeOutput || entry.mode == kFileModeRandom ||
      entry.mode == kFileModeAppend)
    RaiseError(kBadFileMode);
  if (n < 0) RaiseError(kInvalidArgument);
  return entry;
}

}  // namespace

// The items are read in order, so a later variable gets the field after the one before it.
void ZbiBuiltIn_InputFile(int32_t number, int32_t count, ...) {
  va_list arguments;
  va_start(arguments, count);
  InputItems(number, count, arguments);
  va_end(arguments);
}

void ZbiBuiltIn_LineInput(int16_t number, int16_t code, int32_t size, void* address) {
  FileEntry& entry = OpenFileEntry(number);
  if (entry.IsRecordFile()) return RaiseError(kBadFileMode);
  // Emptied before the read, so the variable does not keep its old text when the file is at its
  // end. Any code other than the two String codes is taken as a Variant.
  if (code == kTypeString) StoreText(static_cast<BiString*>(address), "");
  else if (code == kTypeFixedString) StoreFixedText(static_cast<char*>(address), size, "");
  else ClearVariant(static_cast<VARIANT*>(address));
  PrepareRead(entry);
  std::string line;
  int c = getc(entry.stream);
  if (c == EOF) return RaiseError(kInputPastEndOfFile);
  // The line feed is consumed but not stored, and a last line without one still counts as a line.
  // Commas, quotes and blanks are kept.
  for (; c != EOF && c != '\n'; c = getc(entry.stream)) line.push_back(static_cast<char>(c));
  // Only a carriage return directly before the line feed is cut; others remain in the text.
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  if (code == kTypeString) StoreText(static_cast<BiString*>(address), line);
  else if (code == kTypeFixedString) StoreFixedText(static_cast<char*>(address), size, line);
  else SetVariantText(static_cast<VARIANT*>(address), line);
}

BiString ZbiBuiltIn_Input_(int32_t n, int16_t number) {
  FileEntry& entry = InputFileEntry(number, n);
  // With one byte to a character both counts agree, so the block read serves.
  if (CodePageGetKind() == CodePageKind::SingleByte) return TemporaryStringOf(ReadBytes(entry, n));
  return TemporaryStringOf(ReadCharacters(entry, n));
}

// Counts bytes whatever the code page, so the result may end in the middle of a character.
BiString ZbiBuiltIn_InputB_(int32_t n, int16_t number) {
  return TemporaryStringOf(ReadBytes(InputFileEntry(number, n), n));
}
