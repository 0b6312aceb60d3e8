/*
 * Moves values between a program's host variables and the parameters and columns of ODBC
 * statements. StorageOf first reduces a variable's SQL type and length to a storage form, and the
 * other steps choose by that form. On the way in, BindHostVariable copies the value into a
 * BoundInput and binds that copy. On the way out, FillHostVariable reads the column as text, which
 * StoreText or ParseNumber turns into the variable's form. Failures and cut texts are noted in the
 * caller's SQLCA, and a NULL travels in the indicator.
 */
#include "dbclient/sqlhostvar.h"

#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstring>

#include "dbclient/sqlcadiag.h"
#include "dbclient/sqlcodes.h"
#include "platform/codepage.h"

namespace {

// kNone stands for a type, or a numeric type with a wrong length, that is not handled here; the
// LOB and decimal types fall there too.
enum class Storage { kSmallint, kInteger, kBigint, kDouble, kFloat, kFixed, kVarying, kCString, kNone };

Storage StorageOf(int16_t type, int32_t length) {
  // The lowest bit only tells that the type is nullable, so both forms of a type share one case. A
  // number must have exactly the size of its C form, as later copies take variable.length bytes.
  switch (type & ~1) {
    case kSqlTypeSmallint:
      return length == 2 ? Storage::kSmallint : Storage::kNone;
    case kSqlTypeInteger:
      return length == 4 ? Storage::kInteger : Storage::kNone;
    case kSqlTypeBigint:
      return length == 8 ? Storage::kBigint : Storage::kNone;
    case kSqlTypeFloat:
      return length == 8 ? Storage::kDouble : length == 4 ? Storage::kFloat : Storage::kNone;
    case kSqlTypeChar:
    case kSqlTypeDate:
    case kSqlTypeTime:
    case kSqlTypeTimestamp:
      return Storage::kFixed;
    case kSqlTypeVarchar:
    case kSqlTypeLongVarchar:
      return Storage::kVarying;
    case kSqlTypeCString:
      return Storage::kCString;
    default:
      return Storage::kNone;
  }
}

// The C type describes the buffer that is bound, the SQL type the parameter that the database
// sees.
struct NumberBinding {
  SQLSMALLINT cType;
  SQLSMALLINT sqlType;
};

NumberBinding NumberTypes(Storage storage) {
  switch (storage) {
    case Storage::kSmallint:
      return {SQL_C_SSHORT, SQL_SMALLINT};
    case Storage::kInteger:
      return {SQL_C_SLONG, SQL_INTEGER};
    case Storage::kBigint:
      return {SQL_C_SBIGINT, SQL_BIGINT};
    case Storage::kFloat:
      return {SQL_C_FLOAT, SQL_REAL};
    default:
      return {SQL_C_DOUBLE, SQL_DOUBLE};
  }
}

bool IsText(Storage storage) {
  return storage == Storage::kFixed || storage == Storage::kVarying || storage == Storage::kCString;
}

// The text of an input variable.
std::string InputText(Storage storage, const HostVariable& variable) {
  // For a varying value the length counts only the characters; the two bytes of the length prefix
  // come before them, so its storage is length + 2 bytes.
  size_t capacity = static_cast<size_t>(variable.length);
  if (storage == Storage::kVarying) {
    int16_t length = 0;
    std::memcpy(&length, variable.data, sizeof length);
    // The prefix is the program's: a negative one counts as 0, and one beyond the variable's
    // length is held to that length.
    size_t used = length < 0 ? 0 : std::min(static_cast<size_t>(length), capacity);
    return std::string(variable.data + sizeof length, used);
  }
  std::string text(variable.data, strnlen(variable.data, capacity));
  // Only a fixed-length value loses its trailing blanks, which are padding: "AB  " is sent as
  // "AB", and one of blanks alone as an empty text.
  if (storage == Storage::kFixed) {
    size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

void SetIndicator(const HostVariable& variable, int16_t value) {
  if (variable.indicator != nullptr) std::memcpy(variable.indicator, &value, sizeof value);
}

// Puts a text read from the database into the variable's storage; true
// when it had to be cut. A text too long keeps the whole characters that
// fit, as an assignment to a fixed-length String keeps them: a character
// cut in two would leave a byte that is no text.
bool StoreText(Storage storage, const HostVariable& variable, const std::string& text) {
  size_t capacity = static_cast<size_t>(variable.length);
  // One byte is kept for the NUL: a C string of length 10 takes 9 bytes of text.
  if (storage == Storage::kCString) capacity -= 1;
  size_t used = text.size() > capacity ? CodePageWholePrefix(text, capacity) : text.size();
  switch (storage) {
    case Storage::kFixed:
      std::memcpy(variable.data, text.data(), used);
      // The blanks also fill what a character left whole out of the cut leaves free at the end.
      std::memset(variable.data + used, ' ', capacity - used);
      break;
    case Storage::kVarying: {
      int16_t length = static_cast<int16_t>(used);
      std::memcpy(variable.data, &length, sizeof length);
      std::memcpy(variable.data + sizeof length, text.data(), used);
      break;
    }
    default:
      std::memcpy(variable.data, text.data(), used);
      variable.data[used] = '\0';
      break;
  }
  return used < text.size();
}

// Reads a whole text column (SQL_NULL_DATA in *length for NULL).
SQLRETURN ReadText(SQLHSTMT statement, SQLUSMALLINT column, std::string* text, SQLLEN* length) {
  // SQLGetData hands out a long column in pieces, each ended by a NUL. A column of 5000 bytes
  // gives 4095 bytes with the length 5000, then 905 with the length 905. At the end *length
  // therefore tells of the last piece, not of the whole text; callers use it only to recognize
  // NULL.
  text->clear();
  char buffer[4096];
  for (;;) {
    SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, buffer, sizeof buffer, length);
    if (rc == SQL_NO_DATA) return SQL_SUCCESS;
    if (!SQL_SUCCEEDED(rc)) return rc;
    if (*length == SQL_NULL_DATA) return SQL_SUCCESS;
    // A length equal to the buffer's size already means more to come, because the NUL took the
    // last byte.
    bool more = *length == SQL_NO_TOTAL || *length >= static_cast<SQLLEN>(sizeof buffer);
    text->append(buffer, more ? sizeof buffer - 1 : static_cast<size_t>(*length));
    if (!more) return SQL_SUCCESS;
  }
}

// FillHostVariable answers kOutOfRange with SQLCODE -302 and kNotANumber with -420.
enum class NumberReading { kNumber, kOutOfRange, kNotANumber };

const char* StorageName(Storage storage) {
  switch (storage) {
    case Storage::kSmallint: return "a SMALLINT";
    case Storage::kInteger: return "an INTEGER";
    case Storage::kBigint: return "a BIGINT";
    case Storage::kFloat: return "a REAL";
    default: return "a DOUBLE";
  }
}

template <typename Integer>
NumberReading StoreInteger(int64_t value, char* number) {
  // The range is checked before the cast, which would otherwise change the value: 40000 is refused
  // for a SMALLINT instead of turning negative.
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
    return NumberReading::kOutOfRange;
  const Integer narrow = static_cast<Integer>(value);
  std::memcpy(number, &narrow, sizeof narrow);
  return NumberReading::kNumber;
}

// The number a column's text gives for the storage (blanks around it
// allowed; a fraction is cut toward zero for an integer), written to
// `number` in the storage's form.
NumberReading ParseNumber(const std::string& text, Storage storage, char* number) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return NumberReading::kNotANumber;
  const char* begin = text.data() + first;
  const char* end = text.data() + text.find_last_not_of(" \t") + 1;
  // from_chars takes no plus sign, so one is skipped. In "+-5" it stays, and the text is refused
  // as no number.
  if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  const bool integer = storage == Storage::kSmallint || storage == Storage::kInteger || storage == Storage::kBigint;
  int64_t whole = 0;
  // Whole numbers are tried as 64-bit integers first, since a double holds them exactly only up to
  // 2^53. For a floating storage this result is ignored.
  auto read = std::from_chars(begin, end, whole);
  if (integer && read.ptr == end && read.ec == std::errc::result_out_of_range) return NumberReading::kOutOfRange;
  // An integer storage comes here for text with more than digits: "12.75" stops the first reading
  // at the point, is read again as a double and is cut to 12.
  if (!integer || read.ptr != end || read.ec != std::errc()) {
    double real = 0;
    read = std::from_chars(begin, end, real);
    if (read.ptr != end) return NumberReading::kNotANumber;
    if (read.ec == std::errc::result_out_of_range) return NumberReading::kOutOfRange;
    if (read.ec != std::errc()) return NumberReading::kNotANumber;
    // NaN and the infinities are no value a BASIC number holds.
    if (!std::isfinite(real)) return NumberReading::kOutOfRange;
    if (storage == Storage::kDouble) {
      std::memcpy(number, &real, sizeof real);
      return NumberReading::kNumber;
    }
    if (storage == Storage::kFloat) {
      // Checked before the cast, since a double beyond the range of float has no defined
      // conversion.
      if (std::fabs(real) > std::numeric_limits<float>::max())
        return NumberReading::kOutOfRange;
      const float single = static_cast<float>(real);
      std::memcpy(number, &single, sizeof single);
      return NumberReading::kNumber;
    }
    // 2^63 is the first value beyond a 64-bit integer, both ways.
    const double limit = 9223372036854775808.0;
    // -2^63 itself fits and 2^63 does not, hence the two different comparisons; a cast outside
    // this range would be undefined.
    if (!(std::trunc(real) >= -limit && std::trunc(real) < limit)) return NumberReading::kOutOfRange;
    whole = static_cast<int64_t>(std::trunc(real));
  }
  // The narrower range is checked after the fraction is cut, so "32767.9" still fits a SMALLINT as
  // 32767.
  switch (storage) {
    case Storage::kSmallint: return StoreInteger<int16_t>(whole, number);
    case Storage::kInteger: return StoreInteger<int32_t>(whole, number);
    default: return StoreInteger<int64_t>(whole, number);
  }
}

}  // namespace

bool IsLobHostVariable(int16_t type) {
  const int16_t base = static_cast<int16_t>(type & ~1);
  return base == kSqlTypeBlob || base == kSqlTypeClob || base == kSqlTypeDbclob;
}

bool IsTextHostVariable(int16_t type, int32_t length) {
  return length > 0 && IsText(StorageOf(type, length));
}

// Gives an empty text for a variable that is not text or has no data, just as for an empty value.
// The indicator is not looked at, so a caller that cares about NULL checks it first.
std::string HostVariableText(const HostVariable& variable) {
  const Storage storage = StorageOf(variable.type, variable.length);
  if (!IsText(storage) || variable.data == nullptr || variable.length <= 0) return {};
  return InputText(storage, variable);
}

bool IsHostVariableType(int16_t type, int32_t length) {
  return length > 0 && StorageOf(type, length) != Storage::kNone;
}

// The driver keeps the addresses of value's members and reads them when the statement is executed.
// The BoundInput must therefore stay in place and unchanged until then, while the program's own
// variable is not needed after this call.
SQLRETURN BindHostVariable(SQLHSTMT statement, SQLUSMALLINT number, const HostVariable& variable,
                           BoundInput* value) {
  Storage storage = StorageOf(variable.type, variable.length);
  // No ODBC call was made here, so this error leaves no new diagnostic on the statement.
  if (storage == Storage::kNone || variable.data == nullptr) return SQL_ERROR;
  bool null = variable.indicator != nullptr && *variable.indicator < 0;
  if (IsText(storage)) {
    value->text = null ? std::string() : InputText(storage, variable);
    value->length = null ? SQL_NULL_DATA : static_cast<SQLLEN>(value->text.size());
    // The column size is at least 1 even for an empty text or a NULL, since a driver may refuse a
    // VARCHAR of size 0.
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                            std::max<size_t>(value->text.size(), 1), 0, value->text.data(),
                            static_cast<SQLLEN>(value->text.size()), &value->length);
  }
  NumberBinding types = NumberTypes(storage);
  void* target = storage == Storage::kDouble  ? static_cast<void*>(&value->real)
                 : storage == Storage::kFloat ? static_cast<void*>(&value->single)
                                              : static_cast<void*>(&value->integer);
  // The two short integers are widened into value->integer, so the C type becomes SQL_C_SBIGINT to
  // match the bound buffer; the SQL type stays that of the variable.
  if (storage == Storage::kSmallint) {
    int16_t number16 = 0;
    std::memcpy(&number16, variable.data, sizeof number16);
    value->integer = number16;
    types = {SQL_C_SBIGINT, SQL_SMALLINT};
  } else if (storage == Storage::kInteger) {
    int32_t number32 = 0;
    std::memcpy(&number32, variable.data, sizeof number32);
    value->integer = number32;
    types = {SQL_C_SBIGINT, SQL_INTEGER};
  } else {
    // StorageOf fixed the length at 8, or 4 for a REAL, which is the size of the member that
    // target points to.
    std::memcpy(target, variable.data, static_cast<size_t>(variable.length));
  }
  // For numbers the driver takes the size from the C type and looks here only for SQL_NULL_DATA.
  value->length = null ? SQL_NULL_DATA : 0;
  return SQLBindParameter(statement, number, SQL_PARAM_INPUT, types.cType, types.sqlType, 0, 0, target, 0,
                          &value->length);
}

// Turns the NULs at the end of a fixed-length value into blanks: "AB" and two NULs become "AB" and
// two blanks. A NUL with other characters after it stays, and other storage forms are left alone.
void PadCalledText(const HostVariable& variable) {
  if (StorageOf(variable.type, variable.length) != Storage::kFixed || variable.data == nullptr) return;
  size_t end = static_cast<size_t>(variable.length);
  while (end > 0 && variable.data[end - 1] == '\0') --end;
  std::memset(variable.data + end, ' ', static_cast<size_t>(variable.length) - end);
}

// Returns 0 when the variable or its indicator was set, with a cut text as a mere warning, else
// the SQLCODE put into the SQLCA. A NULL leaves both branches without a return and is handled once
// at the end.
int32_t FillHostVariable(SQLHSTMT statement, SQLUSMALLINT column, const HostVariable& variable, sqlca* ca) {
  Storage storage = StorageOf(variable.type, variable.length);
  if (storage == Storage::kNone || variable.data == nullptr) {
    SqlcaSetClientError(ca, kSqlcodeHostVariableInvalid, "an output variable");
    return ca->sqlcode;
  }
  SQLLEN length = 0;
  if (IsText(storage)) {
    std::string text;
    SQLRETURN rc = ReadText(statement, column, &text, &length);
    if (!SQL_SUCCEEDED(rc)) {
      SqlcaFromDiagnostics(ca, SQL_HANDLE_STMT, statement, rc);
      return ca->sqlcode;
    }
    if (length != SQL_NULL_DATA) {
      bool cut = StoreText(storage, variable, text);
      if (cut) SqlcaSetWarning(ca, true);
      // After a cut the indicator tells the full length of the column's text, held to the 16-bit
      // maximum: 12 bytes read into a CHAR of 5 give 12. A text that fits gives 0.
      SetIndicator(variable, cut ? static_cast<int16_t>(std::min<size_t>(text.size(), 32767)) : 0);
      return 0;
    }
  } else {
    // Read as text and converted here, so that a value that does not fit
    // or is no number is refused instead of being cut or read as 0.
    std::string text;
    SQLRETURN rc = ReadText(statement, column, &text, &length);
    if (!SQL_SUCCEEDED(rc)) {
      SqlcaFromDiagnostics(ca, SQL_HANDLE_STMT, statement, rc);
      return ca->sqlcode;
    }
    if (length != SQL_NULL_DATA) {
      // The number is built aside, with room for the widest form, so that a refused value leaves
      // the program's variable as it was.
      alignas(8) char number[8] = {};
      switch (ParseNumber(text, storage, number)) {
        case NumberReading::kOutOfRange:
          // The state is given here because the entry of this code in the table has the general
          // 22000, while 22003 says that a number is out of range.
          SqlcaSetError(ca, kSqlcodeDataException, (text + " for " + StorageName(storage)).c_str(), "22003");
          return ca->sqlcode;
        case NumberReading::kNotANumber:
          SqlcaSetClientError(ca, kSqlcodeNotANumber, text.c_str());
          return ca->sqlcode;
        case NumberReading::kNumber:
          break;
      }
      std::memcpy(variable.data, number, static_cast<size_t>(variable.length));
      SetIndicator(variable, 0);
      return 0;
    }
  }
  // Without an indicator the program could not tell a NULL from a value, so the fetch of this
  // column fails with -305.
  if (variable.indicator == nullptr) {
    SqlcaSetClientError(ca, kSqlcodeNullWithoutIndicator, "");
    return ca->sqlcode;
  }
  // Only the indicator tells of the NULL; the variable's data keeps its former content.
  SetIndicator(variable, -1);
  return 0;
}
