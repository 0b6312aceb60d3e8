#include <string_view>

#include "compiler/biscan_internal.h"
#include "compiler/bisource.h"
#include "foundation/zuerror.h"
#include "platform/oleauto.h"
#include "values/bidateparse.h"
#include "values/bistringvalue.h"
#include "values/typecodes.h"

namespace scan_internal {

namespace {

// The most characters a date literal may hold between its "#" signs.
constexpr int32_t kDateTextLimit = 126;

// The characters after a "#" up to the next "#" on the line. *closed tells
// whether that "#" was found (it is read then); otherwise the character
// that stopped the reading is left unread. Returns the count stored.
int32_t ReadDateCandidate(char* text, bool* closed) {
  int32_t count = 0;
  *closed = false;
  for (;;) {
    int32_t c = ReadChar();
    if (c == '#') {
      *closed = true;
      break;
    }
    if (c < 0 || c == '\n' || c == '\r' || count == kDateTextLimit) {
      UngetChar(c);
      break;
    }
    text[count++] = static_cast<char>(c);
  }
  text[count] = '\0';
  return count;
}

// Puts back the characters read after a "#", the closing "#" included.
void PushBackCandidate(const char* text, int32_t count, bool closed) {
  if (closed) UngetChar('#');
  while (count > 0) UngetChar(static_cast<unsigned char>(text[--count]));
}

// The date and time the text names, as the run-time date parser reads it,
// numbers-only dates always month/day/year: a literal means the same date
// whatever the server's profile says.
bool ReadDate(const char* text, int32_t count, double* serial) {
  return ParseDateTimeText(std::string_view(text, static_cast<size_t>(count)), kParseDateTime,
                           kDateOrderMonthDayYear, serial);
}

}  // namespace

int32_t ScanString(TokenRecord* token) {
  ClearText();
  char bytes[4];
  for (;;) {
    int32_t length = 0;
    int32_t c = ReadWholeChar(bytes, &length);
    if (c < 0 || length < 0) {
      RefuseToken(token, c < 0 ? -158 : -276);
      return 0;
    }
    if (c == '"') {
      int32_t next = ReadChar();
      if (next != '"') {
        UngetChar(next);
        break;
      }
    } else if (c == '\n' || c == '\r') {
      // The line ends the string; the end of line is still scanned.
      if (c == '\r') {
        int32_t next = ReadChar();
        if (next != '\n') UngetChar(next);
      }
      UngetChar('\n');
      MarkTokenExtent(token);
      CompileWarning(-159);
      break;
    }
    AppendTextBytes(bytes, length);
  }
  BiString text = CopyString(Text(), TextLength());
  token->code = kTokenString;
  token->valueType = kTypeString;
  token->payload.string = text;
  return kTokenString;
}

int32_t ScanDateOrHash(TokenRecord* token) {
  char text[kDateTextLimit + 1];
  bool closed = false;
  int32_t count = ReadDateCandidate(text, &closed);
  double serial = 0;
  if (closed && ReadDate(text, count, &serial)) {
    token->code = kTokenNumber;
    token->valueType = kTypeVariant;
    token->payload.variant.vt = VT_DATE;
    token->payload.variant.date = serial;
    return kTokenNumber;
  }
  PushBackCandidate(text, count, closed);
  return kTokenHash;
}

bool IsDateLiteralAhead() {
  char text[kDateTextLimit + 1];
  bool closed = false;
  int32_t count = ReadDateCandidate(text, &closed);
  double serial = 0;
  bool date = closed && ReadDate(text, count, &serial);
  PushBackCandidate(text, count, closed);
  if (date) UngetChar('#');
  return date;
}

}  // namespace scan_internal
