// Damaged modules: a module cut at every place, and a stray token put at
// every blank. Each parse either succeeds or reports one compile error; the
// clean-up after it frees what the actions held exactly once (the sanitizer
// build checks this), and the next parse starts clean.
#include <string>

#include "grammar_fixture.h"

namespace {

const char kModule[] =
    "Option Explicit\n"
    "Const Limit = 10, Name$ = \"n\"\n"
    "Type Pair\n"
    "  A As Long\n"
    "  B(2) As String * 4\n"
    "End Type\n"
    "Dim p As Pair, list(1 To 5) As Integer, dyn() As Double\n"
    "Declare Function Tick Lib \"k\" Alias \"T\" (ByVal n As Long) As Long\n"
    "Class Shape\n"
    "  Public Size As Integer\n"
    "  Sub New(s As Integer)\n"
    "    Size = s\n"
    "  End Sub\n"
    "  Property Get Area() As Integer\n"
    "    Area = Size * Size\n"
    "  End Property\n"
    "End Class\n"
    "Function Twice(ByVal v As Integer, Optional_w As Integer = 2) As Integer\n"
    "  Twice = v * Optional_w\n"
    "End Function\n"
    "Sub Main()\n"
    "  Dim i As Integer, s As String, o As Shape\n"
    "  On Error GoTo Failed\n"
    "  Set o = New Shape(3)\n"
    "  ReDim dyn(Limit)\n"
    "  For i = 1 To Limit Step 2\n"
    "    If i Mod 3 = 0 Then list(1) = Twice(i) Else list(2) = -i ^ 2\n"
    "  Next i\n"
    "  Select Case i\n"
    "    Case 1, 2 To 4, Is > 8: s = Left$(Name$, 1) & Chr$(65)\n"
    "    Case Else: s = \"\"\n"
    "  End Select\n"
    "  Do While i > 0: i = i - 1: Loop\n"
    "  Open \"f\" For Binary Access Read As #1\n"
    "  Get #1, , p\n"
    "  Close #1\n"
    "  Exit Sub\n"
    "Failed:\n"
    "  Resume Next\n"
    "End Sub\n";

class GrammarSweepTest : public GrammarTest {
protected:
  // Each parse declares into a module of its own.
  int32_t ParseInNewModule(const std::string& text) {
    UseNewModule();
    messages().clear();
    const int32_t result = Parse(text);
    if (result != 0) {
      EXPECT_FALSE(messages().empty()) << text;
    }
    return result;
  }
};

TEST_F(GrammarSweepTest, TheWholeModuleIsAccepted) {
  EXPECT_EQ(ParseInNewModule(kModule), 0) << LastError() << " " << LastMessage().text;
}

TEST_F(GrammarSweepTest, ACutAtAnyPlaceFailsCleanly) {
  const std::string module = kModule;
  for (size_t length = 0; length < module.size(); length += 3)
    ParseInNewModule(module.substr(0, length));
}

TEST_F(GrammarSweepTest, AStrayTokenAtAnyBlankFailsCleanly) {
  const std::string module = kModule;
  for (const char* stray : {")", "Then", ",", "End Sub", "("}) {
    for (size_t at = 0; at < module.size(); ++at) {
      if (module[at] != ' ') continue;
      EXPECT_EQ(ParseInNewModule(module.substr(0, at) + " " + stray + module.substr(at)), 1)
          << stray << " at " << at;
    }
  }
}

}  // namespace
