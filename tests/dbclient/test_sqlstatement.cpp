// How the precompiler reads an embedded statement.
#include <gtest/gtest.h>

#include "dbclient/sqlstatement.h"
#include "dbclient/sqltasks.h"

namespace {

using Role = HostVariableRole;
using Kind = SqlStatementKind;

// One statement and what AnalyzeSqlStatement must make of it. For a commit, a FETCH, and a refused
// or invalid statement the expected sql is empty; the kind tells these apart.
struct Case {
  const char* text;
  Kind kind;
  // Compared character for character, blanks included. Cutting out the INTO clause leaves the
  // blanks of both its sides, so "SELECT a INTO :x FROM t" would give two blanks before FROM. A
  // marker inside the text is followed by a blank, as in "c = ? )", but nothing trails at the end.
  const char* sql;
  // In the order the variables stand in the source text, an indicator right after the variable it
  // belongs to. There can be more roles than markers: "into :x:xi ... c = :y" has three roles but
  // one "?", since outputs and indicators leave the text. The arguments of a CALL leave it too;
  // only a procedure named by a host variable keeps a marker.
  std::vector<Role> roles;
};

// Roles follow from where a colon stands, not from the name after it, so blanked names must give
// the same result as written ones.
TEST(SqlStatementTest, HostVariablesBecomeMarkersWithTheirRoles) {
  const std::vector<Case> cases = {
      // Names blanked by the compiler, and names still written.
      {"SELECT a, b INTO :  , :   FROM t WHERE c = : ", Kind::kSelectInto,
       "SELECT a, b  FROM t WHERE c = ?", {Role::kOutput, Role::kOutput, Role::kInput}},
      {"select a into :x:xi from t where c = :y", Kind::kSelectInto, "select a  from t where c = ?",
       {Role::kOutput, Role::kIndicator, Role::kInput}},
      {"SELECT a INTO :x INDICATOR :xi FROM t", Kind::kSelectInto, "SELECT a  FROM t",
       {Role::kOutput, Role::kIndicator}},
      {"SELECT COUNT(*) INTO :n", Kind::kSelectInto, "SELECT COUNT(*)", {Role::kOutput}},
      // Quoted text, subqueries and casts are no host variables.
      {"INSERT INTO t VALUES (':no', \"INTO\", :v, 'it''s :x')", Kind::kExecute,
       "INSERT INTO t VALUES (':no', \"INTO\", ? , 'it''s :x')", {Role::kInput}},
      {"SELECT a INTO :x FROM t WHERE b IN (SELECT b FROM u WHERE c = :y)", Kind::kSelectInto,
       "SELECT a  FROM t WHERE b IN (SELECT b FROM u WHERE c = ? )", {Role::kOutput, Role::kInput}},
      {"UPDATE t SET a = b::text WHERE c = :y", Kind::kExecute, "UPDATE t SET a = b::text WHERE c = ?",
       {Role::kInput}},
      {"DECLARE c1 CURSOR WITH HOLD FOR SELECT a FROM t WHERE b = :y", Kind::kDeclareCursor,
       "SELECT a FROM t WHERE b = ?", {Role::kInput}},
      {"FETCH NEXT FROM c1 INTO :a, :b :bi", Kind::kFetch, "",
       {Role::kOutput, Role::kOutput, Role::kIndicator}},
      {"DELETE FROM t", Kind::kExecute, "DELETE FROM t", {}},
      {"commit work", Kind::kCommit, "", {}},
      // CALL: the procedure by a host variable or by name; each argument
      // goes both ways, with its indicator.
      {"CALL :            (:  , : :  , :  INDICATOR :  ) ", Kind::kCall, "CALL ?",
       {Role::kInput, Role::kInputOutput, Role::kInputOutput, Role::kIndicator, Role::kInputOutput,
        Role::kIndicator}},
      {"call s.P!E(:x)", Kind::kCall, "CALL s.P!E", {Role::kInputOutput}},
      {"CALL /u/lib/P!entry ()", Kind::kCall, "CALL /u/lib/P!entry", {}},
      {"CALL P", Kind::kCall, "CALL P", {}},
      {"CALL (:x)", Kind::kInvalid, "", {}},
      {"CALL P(1)", Kind::kInvalid, "", {}},
      {"CALL P(:x, 'a')", Kind::kInvalid, "", {}},
      {"CALL P(:x,)", Kind::kInvalid, "", {}},
      {"CALL P(:x) x", Kind::kInvalid, "", {}},
      {"CALL P Q(:x)", Kind::kInvalid, "", {}},
      {"CALL 'P'(:x)", Kind::kInvalid, "", {}},
      {"CALL :p :q(:x)", Kind::kInvalid, "", {}},
      {"SELECT a FROM t", Kind::kRefused, "", {}},
      {"COMMIT everything", Kind::kInvalid, "", {}},
      {"SELECT 'open INTO :x", Kind::kInvalid, "", {}},
  };
  // The checks are EXPECTs, so one failing case does not hide those after it.
  for (const Case& c : cases) {
    SqlStatement statement = AnalyzeSqlStatement(c.text);
    EXPECT_EQ(statement.kind, c.kind) << c.text << ": " << statement.problem;
    EXPECT_EQ(statement.sql, c.sql) << c.text;
    EXPECT_EQ(statement.roles, c.roles) << c.text;
  }
}

TEST(SqlStatementTest, WheneverNamesItsConditionAndLabel) {
  SqlStatement go = AnalyzeSqlStatement("WHENEVER NOT FOUND GO TO done ");
  EXPECT_EQ(go.kind, Kind::kWhenever);
  EXPECT_EQ(go.wheneverTask, kSqlaTaskWheneverNotFound);
  // Counted from zero in the statement's text: "WHENEVER NOT FOUND GO TO " is 25 characters, so
  // the label starts at 25.
  EXPECT_EQ(go.labelOffset, 25);
  // Lower-case keywords and the one-word GOTO must read the same.
  SqlStatement goTo = AnalyzeSqlStatement("whenever sqlwarning goto w1");
  EXPECT_EQ(goTo.wheneverTask, kSqlaTaskWheneverWarning);
  EXPECT_EQ(goTo.labelOffset, 25);
  SqlStatement keepOn = AnalyzeSqlStatement("WHENEVER SQLERROR CONTINUE");
  EXPECT_EQ(keepOn.wheneverTask, kSqlaTaskWheneverError);
  // CONTINUE names no label, which -1 marks.
  EXPECT_EQ(keepOn.labelOffset, -1);
  // A jump without a label is invalid, not taken as CONTINUE.
  EXPECT_EQ(AnalyzeSqlStatement("WHENEVER SQLERROR GOTO").kind, Kind::kInvalid);
  EXPECT_EQ(AnalyzeSqlStatement("INCLUDE SQLCA").include, kSqlaIncludeSqlca);
}

}  // namespace
