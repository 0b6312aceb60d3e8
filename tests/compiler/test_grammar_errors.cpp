// Syntax errors and the messages of the parser's own actions: number,
// text, line, column and length; and the state left after them.
#include <string>

#include "foundation/zualloc.h"
#include "grammar_fixture.h"

namespace {

// One faulty source text and the last message its parse must leave.
struct ErrorCase {
  const char* name;
  const char* text;
  // Both signs occur: -10 marks a syntax error, while 8, 10 and 13 are errors too, so the sign
  // says nothing about success.
  int32_t number;
  const char* message;
  uint16_t line;
  // Counts from 1 and includes the indent: in "  x = 1)" the characters before the stray
  // parenthesis fill columns 1 to 7, so it is reported at 8.
  uint16_t column;
  // Often the length of the refused word, as 5 for Left$, but 0 at an end of line, where the
  // column is one past the text. Static and Type give 7 and 5, one more than their letters, so
  // counting the word alone can mislead.
  uint16_t length;
};

// Joins the parsing helpers of GrammarTest with a table row, so each row runs as a test of its own
// on a fresh fixture object.
class GrammarErrorTest : public GrammarTest, public ::testing::WithParamInterface<ErrorCase> {};

// Only the last message is compared, so when one parse reports several, the row must describe the
// final one.
TEST_P(GrammarErrorTest, IsReportedAtItsPlace) {
  const ErrorCase& error = GetParam();
  // A return of 1 means the parse failed. Both ASSERT lines end the test early, since without a
  // message there is nothing to compare.
  ASSERT_EQ(Parse(error.text), 1);
  ASSERT_FALSE(messages().empty());
  const ReportedMessage& message = LastMessage();
  // EXPECT lets the remaining fields be checked after a mismatch, and the appended text shows
  // which error came instead.
  EXPECT_EQ(message.number, error.number) << message.text;
  EXPECT_EQ(message.text, error.message);
  EXPECT_EQ(message.position.line, error.line) << message.text;
  EXPECT_EQ(message.position.column, error.column) << message.text;
  EXPECT_EQ(message.position.length, error.length) << message.text;
}

// Some rows depend on earlier lines of their text: in NextNamingOneCounterTooMany the single open
// For is closed by i, so j finds none and gives -201, whereas NextNamingAnotherCounter names j
// while the loop of i is open and gives -193.
const ErrorCase kErrors[] = {
    {"StrayCloseParen", "Sub Main\n  x = 1)\nEnd Sub", -10, "unexpected ')'", 2, 8, 1},
    {"MissingOperand", "Sub Main\n  x = 1 +\nEnd Sub", -10, "unexpected 'end of line'", 2, 10, 0},
    {"TrailingEmptyArgument", "Sub f(a, b)\nEnd Sub\nSub Main\n  f 1,\nEnd Sub", -10,
     "unexpected 'end of line'", 4, 7, 0},
    {"EndOfTextInsideSub", "Sub Main\n  x = 1", -102, "unterminated declaration or definition", 3,
     0, 1},
    {"EndOfTextInsideType", "Type T\n  a As Integer", -158, "unexpected end of file", 3, 0, 1},
    {"EndOfLineInsideParentheses", "Sub Main\n  x = (1", -10, "unexpected 'end of line'", 2, 9, 0},
    {"StopWithNumber", "Sub Main\n  Stop 1\nEnd Sub", -10, "unexpected expression", 2, 8, 1},
    {"FunctionValueUnused", "Sub Main\n  Left$(\"a\", 1)\nEnd Sub", -207,
     "function return value not used", 2, 3, 5},
    {"OptionCompareOther", "Option Compare Other", -218, "Text expected", 1, 16, 5},
    {"OptionOtherWord", "Option Sorting Text", -218, "Compare expected", 1, 8, 7},
    {"OptionBaseTwo", "Option Base 2", -127, "'Option Base' constant should be 0 or 1", 1, 13, 1},
    {"LineBoxWord", "Sub Main\n  Line -(3, 4), , X\nEnd Sub", -218, "B or BF expected", 2, 19, 1},
    {"LineBoxTwoWords", "Sub Main\n  Line -(3, 4), 5, B G\nEnd Sub", -218,
     "F or end-of-line expected", 2, 22, 1},
    {"RecordLengthNotLen", "Sub Main\n  Open \"a\" For Random As #1 Asc = 3\nEnd Sub", -216,
     "Keyword 'Len' expected", 2, 29, 3},
    {"ScaleWithFourValues", "Sub Main\n  Scale 1, 2, 3, 4\nEnd Sub", -218, "( expected", 2, 3, 5},
    {"EmbeddedSql", "Sub Main\n  EXEC SQL SELECT 1\nEnd Sub", -5000,
     "Embedded SQL Syntax Error: EXEC SQL is not supported", 2, 10, 0},
    {"TypeInsideProcedure", "Sub Main\n  Type T\n    a As Integer\n  End Type\nEnd Sub", -152,
     "not allowed at current scope", 2, 3, 5},
    {"PublicInsideProcedure", "Sub Main\n  Public x As Integer\nEnd Sub", -274,
     "Public definition invalid inside a Sub or Function", 2, 3, 6},
    {"GlobalInsideProcedure", "Sub Main\n  Global x As Integer\nEnd Sub", -273,
     "Global definition invalid inside a Sub or Function", 2, 3, 6},
    {"StaticAtModuleLevel", "Static x As Integer", -152, "not allowed at current scope", 1, 1, 7},
    {"EventWithoutFrom", "Sub Main\n  On Event Click Of btn Call h\nEnd Sub", -218, "From expected",
     2, 18, 2},
    {"ClassInsideProcedure", "Sub Main\n  Class C\n  End Class\nEnd Sub", -152,
     "not allowed at current scope", 2, 3, 5},
    {"ClassInsideMethod", "Class C\nSub S\nClass C\nEnd Class", -152,
     "not allowed at current scope", 3, 1, 5},
    {"SingleBelowRange", "Sub Main\n  s = 1E-50!\nEnd Sub", 8, "Value below range", 2, 7, 6},
    {"AsClauseNamesVariable", "Dim s(5), t As S", -245, "Type 'S' not defined", 1, 16, 1},
    {"AsClauseNamesModuleVariable", "Dim g As Integer\nSub Main\n  Dim t As G\nEnd Sub", -245,
     "Type 'G' not defined", 3, 12, 1},
    {"MemberArrayElementCalled", "Class C\nPrivate a()\nSub S\n  a(3) x\nEnd Sub\nEnd Class",
     -108, "procedure identifier expected", 4, 3, 1},
    // The default value is stored for the type the parameter gets from the
    // function it is named like, not for its Def type.
    {"DefaultOfParameterNamedLikeAFunction",
     "Function Kind() As String\nEnd Function\nSub S(Kind = 5)\nEnd Sub", 13,
     "Data type does not match", 3, 14, 1},
    // The Select's temporary cannot hold a user Type value: refused before
    // it is declared, so the failed compile leaves no symbol behind.
    {"SelectCaseOnTypeValue",
     "Type Inner\n  c As Integer\nEnd Type\nSub Ren(i As Inner)\n  Select Case i\n  End Select\nEnd Sub",
     13, "Data type does not match", 5, 16, 0},
    {"ConstantAtStatementStart", "Const LIMIT = 3\nSub Main\n  LIMIT = 5\nEnd Sub", -11,
     "unexpected symbolic constant", 3, 3, 5},
    {"ObjectFunctionAsStatement",
     "Class K\nEnd Class\nFunction fo() As K\nEnd Function\nSub Main\n  fo()\nEnd Sub", -109,
     "must use function/method return value", 6, 3, 2},
    {"TypeFunctionCalled",
     "Type T\n  a As Integer\nEnd Type\nFunction ft() As T\nEnd Function\nSub Main\n  Call ft\nEnd Sub",
     -109, "must use function/method return value", 7, 8, 2},
    {"EventActionWord", "Sub Main\n  On Event Click From btn Run h\nEnd Sub", -254,
     "Remove or Call keyword expected", 2, 27, 3},
    // A declaration's and a Next's own checks name the statement's keyword.
    {"DimOfANameTheProcedureUsed",
     "Dim counter As Integer\nSub Main\n  counter = 1\n  Dim counter As Integer\nEnd Sub", 10,
     "Definition is duplicate", 4, 3, 3},
    {"NextNamingAnotherCounter",
     "Sub Main\n  Dim i As Integer, j As Integer\n  For i = 1 To 2\n  Next j\nEnd Sub", -193,
     "For without Next", 4, 3, 4},
    {"NextNamingOneCounterTooMany",
     "Sub Main\n  Dim i As Integer, j As Integer\n  For i = 1 To 2\n  Next i, j\nEnd Sub", -201,
     "Next without For", 4, 3, 4},
};

// The row name becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores, or googletest rejects it at registration.
INSTANTIATE_TEST_SUITE_P(Errors, GrammarErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
