#include <cctype>
#include <string>

#include "adapter/spsql_internal.h"
#include "compiler/bicompiler.h"
#include "compiler/biscan.h"
#include "compiler/bisource.h"
#include "compiler/bitoken.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zustrutil.h"

// The text of one EXEC SQL statement, read from the scanner's input up to
// ";" or END-EXEC: comments and control characters dropped, each host
// variable's name blanked after its ":" and the variable recorded.

namespace spsql_internal {

namespace {

bool IsLetter(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordChar(int32_t c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// Characters read ahead and put back unless they are taken.
class Lookahead {
public:
  int32_t Next() {
    const int32_t c = ReadChar();
    read_ += static_cast<char>(c);
    return c;
  }
  void PushBack() {
    for (auto c = read_.rbegin(); c != read_.rend(); ++c) UngetChar(static_cast<unsigned char>(*c));
    read_.clear();
  }

private:
  std::string read_;
};

bool ReadWord(Lookahead& ahead, const char* word) {
  for (; *word; ++word)
    if (std::toupper(ahead.Next()) != *word) return false;
  return true;
}

// After an "E" that starts a word: whether "ND", blanks or a hyphen, "EXEC"
// and a character that ends the word follow. They are taken when they do.
bool TerminatorFollows() {
  Lookahead ahead;
  bool found = ReadWord(ahead, "ND");
  int32_t c = found ? ahead.Next() : 0;
  while (found && (c == ' ' || c == '\t' || c == '-')) c = ahead.Next();
  found = found && std::toupper(c) == 'E' && ReadWord(ahead, "XEC");
  if (found) {
    c = ReadChar();
    UngetChar(c);
    found = !IsWordChar(c);
  }
  if (!found) ahead.PushBack();
  return found;
}

void SkipCommentLine() {
  for (int32_t c = ReadChar(); c != -1; c = ReadChar()) {
    if (c == '\n') {
      StartNextSourceLine();
      return;
    }
  }
  UngetChar(-1);
}

}  // namespace

int32_t CaptureExecSql() {
  TokenRecord* token = CurrentToken();
  DriverState& driver = Driver();
  driver.hostVariables.clear();
  std::string text;
  bool quoted = false;
  int32_t previous = ' ';
  for (;;) {
    const int32_t c = ReadChar();
    if (c == -1) PrintSqlError(kEndExecNotFound, token);
    if (c == '\n') {
      StartNextSourceLine();
      previous = ' ';
      continue;
    }
    if (c >= 7 && c <= 13) continue;
    if ((c == '\'' || c == '"') ) {
      quoted = !quoted;
    } else if (!quoted && c == ';') {
      break;
    } else if (!quoted && c == '-') {
      const int32_t next = ReadChar();
      if (next == '-') {
        SkipCommentLine();
        previous = ' ';
        continue;
      }
      UngetChar(next);
    } else if (!quoted && (c == 'e' || c == 'E') && !IsWordChar(previous) && TerminatorFollows()) {
      break;
    } else if (!quoted && c == ':') {
      const int32_t next = ReadChar();
      if (next == ':') {
        // A cast of the database ("x::integer") stays as it is.
        text += "::";
        previous = ':';
        continue;
      }
      if (!IsLetter(next)) {
        previous = ' ';
        continue;  // a ":" before anything else goes with that character
      }
      CapturedHostVariable variable{};
      variable.variable = ScanHostVariable(next, &variable.position);
      driver.hostVariables.push_back(variable);
      text += ':';
      text.append(variable.position.length, ' ');
      previous = ' ';
      continue;
    }
    text += static_cast<char>(c);
    previous = c;
  }
  text += ' ';
  token->code = kTokenEndExec;
  token->payload.cString = ZuStrDup(text.c_str());
  ParseContext.sqlCapture = false;
  ParseContext.declaring = false;
  return kTokenEndExec;
}

}  // namespace spsql_internal
