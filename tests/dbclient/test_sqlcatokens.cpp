// The message tokens a statement leaves in a BASIC program's SQLCA are
// padded with blanks, as the program's String * 70 is, so that RTrim$ ends
// them; a C caller of sqleproc_api reads sqlerrml bytes and gets them
// NUL-padded, as it always did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbclient/executesql.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"
#include "dbclient/sqlrun.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/dbclient/embedded_module.h"

namespace {

using SqlcaTokensTest = DatabaseDirectoryTest;

// The bytes after the message, as text.
std::string Padding(const sqlca& ca) {
  const size_t length = static_cast<size_t>(ca.sqlerrml);
  return std::string(ca.sqlerrmc + length, sizeof ca.sqlerrmc - length);
}

std::string Blanks(const sqlca& ca) { return std::string(sizeof ca.sqlerrmc - static_cast<size_t>(ca.sqlerrml), ' '); }

// A statement the database refuses, a CALL that reaches no procedure server
// (the client's own message), and a statement that succeeds (no message).
TEST_F(SqlcaTokensTest, AStatementsMessageIsPaddedWithBlanks) {
  EmbeddedModule m;
  char where[41] = "/nowhere/lib!Entry                      ";
  int32_t n = 1;
  m.Declare("where", kSqlTypeChar, sizeof where - 1, where);
  m.Declare("n", kSqlTypeInteger, 4, &n);
  ASSERT_EQ(m.Begin("TOKENS", "tokens"), 0);
  const std::vector<EmbeddedModule::Statement> statements = {
      m.Compile("INSERT INTO no_such_table (n) VALUES (:n)"), m.Compile("CALL :where(:n)"),
      m.Compile("INSERT INTO counted (n) VALUES (:n)")};
  ASSERT_EQ(m.End(true), 0);
  int16_t result = 0;
  ASSERT_EQ(ExecuteSQL("CREATE TABLE counted (n INTEGER)", &result, "tokens"), nullptr) << CliDiagnosticBuffer();
  SqlRunBegin("tokens");
  for (size_t i = 0; i < statements.size(); ++i) {
    SCOPED_TRACE(statements[i].text);
    m.Run(statements[i]);
    if (i + 1 < statements.size()) {
      EXPECT_LT(m.ca.sqlcode, 0);
      ASSERT_GT(m.ca.sqlerrml, 0);
      EXPECT_EQ(std::string(m.ca.sqlerrmc, static_cast<size_t>(m.ca.sqlerrml)).find('\0'), std::string::npos);
    } else {
      EXPECT_EQ(m.ca.sqlcode, 0);
      EXPECT_EQ(m.ca.sqlerrml, 0);
    }
    EXPECT_EQ(Padding(m.ca), Blanks(m.ca));
  }
  SqlRunEnd(false, nullptr);
}

TEST_F(SqlcaTokensTest, ACCallersMessageKeepsItsNulPadding) {
  sqlca ca{};
  ASSERT_LT(sqleproc_api("/nowhere/lib!Entry", nullptr, nullptr, nullptr, &ca), 0);
  ASSERT_GT(ca.sqlerrml, 0);
  EXPECT_EQ(Padding(ca), std::string(sizeof ca.sqlerrmc - static_cast<size_t>(ca.sqlerrml), '\0'));
}

}  // namespace
