/*
 * Sorts the text of one embedded SQL statement into its kind and takes out what that kind needs:
 * cursor name, procedure, label position, the database's text and a role for each host variable. A
 * single scan yields tokens and a rewritten copy as long as the given text, so token positions
 * index either one. Indicators are then blanked in the copy, which must happen before a branch
 * cuts its SQL out of it. The first word picks the branch, and a failed check comes back as a
 * statement with its problem set. The run-time services share the scanner to tell a stored
 * section's kind from its first word.
 */
#include "dbclient/sqlstatement.h"

#include <cctype>
#include <cstddef>

#include "dbclient/sqltasks.h"

namespace {

// A stretch of the text from begin up to, but not including, end. A "(" already carries the inner
// depth and its ")" the outer one: in "a(b)" the depths are 0, 1, 1, 0.
struct Token {
  enum Kind { kWord, kMarker, kOther } kind;
  size_t begin;
  size_t end;
  int depth;  // parenthesis depth
  // A quoted identifier is kept here as written, quotes included, so a column named "FROM" does
  // not compare equal to the keyword. Empty for markers and other characters.
  std::string upper;  // words: the upper-cased word
};

// Digits count, so a number becomes a word token too. Bytes from 0x80 up count so that a
// multi-byte UTF-8 letter does not split a name; the casts are needed because isalnum is undefined
// for negative char values.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Cuts the text into words, markers and other characters outside quotes,
// and writes the database's text: '?' for each marker, blanks for the rest
// of its name. Positions stay those of the given text.
struct Scan {
  std::vector<Token> tokens;
  std::string rewritten;
  // Set when a quote has no end. The scan stops there, so the tokens cover only the text before
  // that quote.
  bool unterminated = false;
};

Scan ScanText(const std::string& text) {
  Scan scan;
  scan.rewritten = text;
  int depth = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\'' || c == '"') {
      size_t close = i + 1;
      for (;;) {
        // For 'it''s' the search stops at position 3, sees a second quote at 4, resumes at 5 and
        // finds the real end at 6.
        close = text.find(c, close);
        if (close == std::string::npos) break;
        if (close + 1 < text.size() && text[close + 1] == c) {  // a doubled quote
          close += 2;
          continue;
        }
        break;
      }
      if (close == std::string::npos) {
        scan.unterminated = true;
        return scan;
      }
      // A quoted identifier counts as a word; a literal as other.
      Token token{c == '"' ? Token::kWord : Token::kOther, i, close + 1, depth, {}};
      if (c == '"') token.upper = text.substr(i, close + 1 - i);
      scan.tokens.push_back(token);
      i = close + 1;
    } else if (c == ':' && i + 1 < text.size() && text[i + 1] == ':') {
      // "::" is a cast in PostgreSQL. It is taken whole, ahead of the marker case, or its colons
      // would be read as host variables.
      scan.tokens.push_back({Token::kOther, i, i + 2, depth, {}});
      i += 2;
    } else if (c == ':') {
      size_t end = i + 1;
      while (end < text.size() && IsNameChar(text[end])) ++end;
      // ":id" becomes "?" and two blanks, which keeps the length and so the later token positions
      // valid.
      scan.rewritten[i] = '?';
      for (size_t k = i + 1; k < end; ++k) scan.rewritten[k] = ' ';
      scan.tokens.push_back({Token::kMarker, i, end, depth, {}});
      i = end;
    } else if (IsNameChar(c)) {
      size_t end = i;
      std::string upper;
      while (end < text.size() && IsNameChar(text[end])) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(text[end])));
        ++end;
      }
      scan.tokens.push_back({Token::kWord, i, end, depth, upper});
      i = end;
    } else if (IsBlank(c)) {
      ++i;
    } else {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      scan.tokens.push_back({Token::kOther, i, i + 1, depth, {}});
      ++i;
    }
  }
  return scan;
}

// Turns each marker that follows another marker (directly, or after the
// word INDICATOR) into that one's indicator: its text and the word become
// blanks. Returns the roles, all input for now.
std::vector<HostVariableRole> MarkIndicators(Scan* scan) {
  // One role per marker, in text order. Indicators keep their entry though they leave no "?" in
  // the rewritten text: "a = :x:i" gives two roles and a single "?".
  std::vector<HostVariableRole> roles;
  std::vector<Token>& tokens = scan->tokens;
  for (size_t t = 0; t < tokens.size(); ++t) {
    if (tokens[t].kind != Token::kMarker) continue;
    bool indicator = false;
    if (t > 0 && tokens[t - 1].kind == Token::kMarker) indicator = true;
    // The form ":x INDICATOR :i". The word must itself follow a marker; otherwise it is left in
    // the text as an ordinary name.
    if (t > 1 && tokens[t - 1].upper == "INDICATOR" && tokens[t - 2].kind == Token::kMarker) {
      indicator = true;
      for (size_t k = tokens[t - 1].begin; k < tokens[t - 1].end; ++k) scan->rewritten[k] = ' ';
    }
    if (indicator) {
      for (size_t k = tokens[t].begin; k < tokens[t].end; ++k) scan->rewritten[k] = ' ';
    }
    roles.push_back(indicator ? HostVariableRole::kIndicator : HostVariableRole::kInput);
  }
  return roles;
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The index of the first top-level word of that name from token `from`, or
// the token count.
size_t FindWord(const std::vector<Token>& tokens, size_t from, const char* word) {
  // Depth 0 keeps a FROM or INTO inside a subquery's parentheses from being taken for the
  // statement's own.
  for (size_t t = from; t < tokens.size(); ++t) {
    if (tokens[t].depth == 0 && tokens[t].kind == Token::kWord && tokens[t].upper == word) return t;
  }
  return tokens.size();
}

// The index in the roles of the marker that is token t.
size_t MarkerIndex(const std::vector<Token>& tokens, size_t t) {
  // Counts the markers before token t, so t may also be a plain word or the token count; the
  // SELECT branch uses it that way to bound a range of roles.
  size_t index = 0;
  for (size_t k = 0; k < t; ++k) index += tokens[k].kind == Token::kMarker ? 1 : 0;
  return index;
}

// Sets the problem alone; the kind stays what a new SqlStatement starts with. Refused, in
// contrast, marks a recognised statement that is not taken.
SqlStatement Invalid(const std::string& problem) {
  SqlStatement statement;
  statement.problem = problem;
  return statement;
}

SqlStatement Refused(const std::string& problem) {
  SqlStatement statement;
  statement.kind = SqlStatementKind::kRefused;
  statement.problem = problem;
  return statement;
}

SqlStatement AnalyzeWhenever(const std::vector<Token>& tokens) {
  SqlStatement statement;
  statement.kind = SqlStatementKind::kWhenever;
  size_t t = 1;
  // Gives an empty word past the end, so the comparisons below need no range checks of their own.
  auto word = [&](size_t k) { return k < tokens.size() ? tokens[k].upper : std::string(); };
  if (word(t) == "SQLERROR") {
    statement.wheneverTask = kSqlaTaskWheneverError;
    ++t;
  } else if (word(t) == "SQLWARNING") {
    statement.wheneverTask = kSqlaTaskWheneverWarning;
    ++t;
  } else if (word(t) == "NOT" && word(t + 1) == "FOUND") {
    statement.wheneverTask = kSqlaTaskWheneverNotFound;
    t += 2;
  } else {
    return Invalid("WHENEVER needs SQLERROR, SQLWARNING or NOT FOUND");
  }
  if (word(t) == "CONTINUE" && t + 1 == tokens.size()) return statement;
  if (word(t) == "GOTO") {
    ++t;
  } else if (word(t) == "GO" && word(t + 1) == "TO") {
    t += 2;
  } else {
    return Invalid("WHENEVER needs CONTINUE, GOTO or GO TO");
  }
  // The count is tested first, which proves that tokens[t] exists before it is read. A quoted name
  // is turned down by its leading quote.
  if (t + 1 != tokens.size() || tokens[t].kind != Token::kWord || tokens[t].upper[0] == '"') {
    return Invalid("WHENEVER ... GOTO needs one label name");
  }
  // A position in the given text, because the token's word is upper-cased and has lost the label's
  // own spelling.
  statement.labelOffset = static_cast<int>(tokens[t].begin);
  return statement;
}

// OPEN c, CLOSE c, FETCH [NEXT] [FROM] c INTO ...
SqlStatement AnalyzeCursorUse(SqlStatementKind kind, const std::vector<Token>& tokens,
                              std::vector<HostVariableRole> roles) {
  SqlStatement statement;
  statement.kind = kind;
  size_t t = 1;
  if (kind == SqlStatementKind::kFetch) {
    if (t < tokens.size() && tokens[t].upper == "NEXT") ++t;
    if (t < tokens.size() && tokens[t].upper == "FROM") ++t;
  }
  if (t >= tokens.size() || tokens[t].kind != Token::kWord) return Invalid("a cursor name is missing");
  statement.cursor = tokens[t].upper;
  ++t;
  if (kind == SqlStatementKind::kFetch) {
    if (t >= tokens.size() || tokens[t].upper != "INTO" || roles.empty()) {
      return Invalid("FETCH needs INTO and host variables");
    }
    // Indicators keep their role; only the variables themselves turn into outputs.
    for (HostVariableRole& role : roles) {
      if (role == HostVariableRole::kInput) role = HostVariableRole::kOutput;
    }
    statement.roles = std::move(roles);
    return statement;
  }
  if (t != tokens.size()) {
    return kind == SqlStatementKind::kOpen ? Refused("OPEN ... USING is dynamic SQL")
                                           : Invalid("CLOSE takes only the cursor name");
  }
  return statement;
}

// A literal is also of kind other, but it begins with its quote, so a comma or parenthesis inside
// one does not match.
bool IsCharacter(const std::string& text, const Token& token, char c) {
  return token.kind == Token::kOther && text[token.begin] == c;
}

// CALL procedure [([argument {, argument}])]: the procedure is a host
// variable that holds its path, or its name; each argument is a host
// variable, with an indicator after it, which the procedure reads and
// may change.
SqlStatement AnalyzeCall(const std::string& text, const std::vector<Token>& tokens,
                         std::vector<HostVariableRole> roles) {
  // Ends as the index of the first "(", or the token count when there is none. A value of 1 means
  // nothing stands between CALL and the list; a larger one guarantees that tokens[1] exists.
  size_t open = 1;
  while (open < tokens.size() && !IsCharacter(text, tokens[open], '(')) ++open;
  if (open == 1) return Invalid("CALL needs the procedure");
  SqlStatement statement;
  statement.kind = SqlStatementKind::kCall;
  if (tokens[1].kind == Token::kMarker) {
    // This also turns down an indicator after the path. The path's role stays input, and the
    // run-time services take the first input variable as the path when the section reads "CALL ?".
    if (open != 2) return Invalid("CALL takes one host variable for the procedure");
    statement.sql = "CALL ?";
  } else {
    // The tokens must touch: "lib.proc" is three tokens without gaps and passes, "lib proc" does
    // not.
    for (size_t t = 1; t < open; ++t) {
      if (tokens[t].kind == Token::kMarker || text[tokens[t].begin] == '\'' ||
          text[tokens[t].begin] == '"' || (t > 1 && tokens[t].begin != tokens[t - 1].end)) {
        return Invalid("the procedure's name is one word");
      }
    }
    // Cut from the given text rather than from the upper-cased words, so the name keeps its case.
    statement.procedure = text.substr(tokens[1].begin, tokens[open - 1].end - tokens[1].begin);
    statement.sql = "CALL " + statement.procedure;
  }
  if (open < tokens.size()) {
    // Each argument: a marker and its indicator, then "," or the closing ")".
    bool expectArgument = true;
    // For "(:a:i, :b)": :a becomes input-output, :i is passed over, the comma asks for another
    // argument, :b becomes input-output and ")" ends the loop. "()" is accepted because its ")"
    // comes directly after the "("; "(:a,)" is not, since an argument is still expected.
    size_t t = open + 1;
    for (; t < tokens.size(); ++t) {
      const Token& token = tokens[t];
      if (token.kind == Token::kMarker && expectArgument) {
        roles[MarkerIndex(tokens, t)] = HostVariableRole::kInputOutput;
        expectArgument = false;
      } else if (token.kind == Token::kMarker || (token.kind == Token::kWord && token.upper == "INDICATOR" &&
                                                  !expectArgument)) {
        continue;  // the indicator, marked as such
      } else if (IsCharacter(text, token, ',') && !expectArgument) {
        expectArgument = true;
      } else if (IsCharacter(text, token, ')') && (!expectArgument || t == open + 1)) {
        break;
      } else {
        return Invalid("the arguments of CALL are host variables");
      }
    }
    // Without a closing ")" the loop runs out with t at the token count, so this test catches that
    // as well as text after the ")".
    if (t + 1 != tokens.size()) return Invalid("CALL ends with its arguments' \")\"");
  }
  statement.roles = std::move(roles);
  return statement;
}

}  // namespace

std::string FirstSqlWord(const std::string& text) {
  Scan scan = ScanText(text);
  // Empty when the text starts with something other than a word, such as "(" or a literal.
  if (scan.tokens.empty() || scan.tokens[0].kind != Token::kWord) return {};
  return scan.tokens[0].upper;
}

SqlStatement AnalyzeSqlStatement(const std::string& text) {
  Scan scan = ScanText(text);
  if (scan.unterminated) return Invalid("a quoted text is not closed");
  const std::vector<Token>& tokens = scan.tokens;
  if (tokens.empty() || tokens[0].kind != Token::kWord) return Invalid("no statement");
  std::vector<HostVariableRole> roles = MarkIndicators(&scan);
  auto word = [&](size_t k) { return k < tokens.size() ? tokens[k].upper : std::string(); };
  const std::string first = word(0);

  SqlStatement statement;
  if (first == "INCLUDE") {
    statement.kind = SqlStatementKind::kInclude;
    // A name other than these two gives 0 and is no error here.
    statement.include = word(1) == "SQLCA" ? kSqlaIncludeSqlca : word(1) == "SQLDA" ? kSqlaIncludeSqlda : 0;
    return tokens.size() == 2 ? statement : Invalid("INCLUDE takes one name");
  }
  if ((first == "BEGIN" || first == "END") && word(1) == "DECLARE" && word(2) == "SECTION") {
    statement.kind = SqlStatementKind::kDeclareSection;
    return statement;
  }
  if (first == "WHENEVER") return AnalyzeWhenever(tokens);
  if (first == "OPEN") return AnalyzeCursorUse(SqlStatementKind::kOpen, tokens, roles);
  if (first == "CLOSE") return AnalyzeCursorUse(SqlStatementKind::kClose, tokens, roles);
  if (first == "FETCH") return AnalyzeCursorUse(SqlStatementKind::kFetch, tokens, roles);
  if (first == "COMMIT" || first == "ROLLBACK") {
    if (tokens.size() > 2 || (tokens.size() == 2 && word(1) != "WORK")) {
      return Invalid(first + " takes only the word WORK");
    }
    statement.kind = first == "COMMIT" ? SqlStatementKind::kCommit : SqlStatementKind::kRollback;
    return statement;
  }
  // SET and BEGIN are refused only with these second words; in other uses they fall through to the
  // plain execute case at the end.
  if (first == "PREPARE" || first == "EXECUTE" || first == "DESCRIBE" || first == "CONNECT" ||
      first == "DISCONNECT" || (first == "SET" && word(1) == "CONNECTION") ||
      (first == "BEGIN" && word(1) == "COMPOUND")) {
    return Refused(first + " is not taken as embedded static SQL");
  }
  if (first == "CALL") return AnalyzeCall(text, tokens, std::move(roles));
  if (first == "DECLARE") {
    size_t forWord = FindWord(tokens, 1, "FOR");
    // word(2) being CURSOR proves that tokens[1] exists. A missing FOR yields the token count,
    // which the range test then rejects.
    if (word(2) != "CURSOR" || tokens[1].kind != Token::kWord || forWord + 1 >= tokens.size() ||
        (word(forWord + 1) != "SELECT" && word(forWord + 1) != "WITH")) {
      return Invalid("DECLARE needs: name CURSOR [WITH HOLD] FOR SELECT ...");
    }
    statement.kind = SqlStatementKind::kDeclareCursor;
    statement.cursor = tokens[1].upper;
    statement.sql = Trim(scan.rewritten.substr(tokens[forWord].end));
    statement.roles = std::move(roles);
    // Markers before FOR would have no place in the SELECT.
    if (MarkerIndex(tokens, forWord) != 0) return Invalid("host variables stand before FOR");
    return statement;
  }
  if (first == "SELECT" || first == "WITH") {
    size_t into = FindWord(tokens, 1, "INTO");
    if (into == tokens.size()) return Refused("a SELECT needs INTO, or a cursor");
    // Without a FROM after INTO this is the token count: the markers after INTO are then all
    // outputs, and nothing follows the cut.
    size_t from = FindWord(tokens, into + 1, "FROM");
    size_t firstOutput = MarkerIndex(tokens, into), afterOutput = MarkerIndex(tokens, from);
    if (firstOutput == afterOutput) return Invalid("INTO needs host variables");
    for (size_t k = firstOutput; k < afterOutput; ++k) {
      if (roles[k] == HostVariableRole::kInput) roles[k] = HostVariableRole::kOutput;
    }
    for (size_t t = into + 1; t < from; ++t) {
      if (tokens[t].kind == Token::kWord && tokens[t].upper != "INDICATOR") {
        return Invalid("INTO takes only host variables");
      }
    }
    size_t cutEnd = from < tokens.size() ? tokens[from].begin : text.size();
    statement.kind = SqlStatementKind::kSelectInto;
    // "SELECT a INTO :x FROM t WHERE b = :y" has outputs from role 0 up to 1, so :x is output and
    // :y stays input. The text keeps what stands before INTO and from FROM on, giving SELECT a
    // FROM t WHERE b = ?. The added blank keeps the two pieces apart.
    statement.sql = Trim(scan.rewritten.substr(0, tokens[into].begin) + " " +
                         scan.rewritten.substr(cutEnd));
    statement.roles = std::move(roles);
    return statement;
  }
  // Whatever matched no branch above, INSERT or CREATE for instance, goes on whole with its
  // markers rewritten; its grammar is not checked here.
  statement.kind = SqlStatementKind::kExecute;
  statement.sql = Trim(scan.rewritten);
  statement.roles = std::move(roles);
  return statement;
}
