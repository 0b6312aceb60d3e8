#pragma once
#include <string>
#include <vector>

// What the precompiler reads from one embedded statement: its kind, the
// text that goes to the database with a '?' marker where each host
// variable stood, and the role of each host variable. The statement comes
// as the compiler captured it: a ':' before each host variable, whose name
// may already be blanked out. Host variables never reach the SQL text.

enum class SqlStatementKind {
  kInclude,         // INCLUDE SQLCA / SQLDA
  kDeclareSection,  // BEGIN / END DECLARE SECTION
  kWhenever,
  kDeclareCursor,   // its SELECT becomes the cursor's section
  kOpen,
  kFetch,
  kClose,
  kCommit,
  kRollback,
  kSelectInto,
  kExecute,         // INSERT, UPDATE, DELETE and every other static statement
  kCall,            // CALL of a stored procedure
  kRefused,         // valid for a database, but not as embedded static SQL here
  kInvalid,
};

// A CALL's arguments go to the procedure and come back from it.
enum class HostVariableRole { kInput, kOutput, kIndicator, kInputOutput };

struct SqlStatement {
  SqlStatementKind kind = SqlStatementKind::kInvalid;
  std::string sql;                     // for the database; DECLARE: the cursor's SELECT;
                                       // CALL: "CALL ?" or "CALL name"
  std::string cursor;                  // DECLARE, OPEN, FETCH, CLOSE: the cursor's name
  std::vector<HostVariableRole> roles; // one per ':' in the text, in order
  int include = 0;                     // INCLUDE: 10 SQLCA, 11 SQLDA, else 0
  int wheneverTask = 0;                // WHENEVER: the condition's task (11 to 13)
  int labelOffset = -1;                // WHENEVER GOTO: the label's offset in the text
  std::string procedure;               // CALL of a named procedure: its name ("" when
                                       // the first host variable holds it)
  std::string problem;                 // kRefused, kInvalid: why
};

SqlStatement AnalyzeSqlStatement(const std::string& text);

// The first word of an SQL text, upper-cased ("" when there is none).
std::string FirstSqlWord(const std::string& text);
