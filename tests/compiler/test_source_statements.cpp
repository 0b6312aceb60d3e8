/*
 * Compiles short Basic programs as source text and checks the message number each one yields, 0
 * standing for a program that is accepted. InMain supplies the surrounding Sub and its variables,
 * so most cases hold just the statements under test, while cases about other procedure kinds spell
 * out the whole program. ExpectMessages takes the finished list of text and number pairs and does
 * the compiling and comparing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source_fixture.h"

namespace {

// The body inside a Sub with a few variables of each kind.
std::string InMain(const std::string& body) {
  // The body is pasted between the declarations and End Sub as it stands, so it has to end with
  // its own line break, or its last statement would run into End Sub.
  return "Sub Main()\n"
         "  Dim i As Integer, l As Long, s As Single, d As Double, c As Currency\n"
         "  Dim v As Variant, t As String, f As String * 10\n" +
         body + "End Sub\n";
}

// The refusals depend on the innermost open block: End If gives -186 while a For is open inside
// the If, and Next gives -201 while an If is open inside the For. Next i gives -193 because the
// loop over l is still open. Select with no Case at all is accepted.
TEST_F(SourceTest, BlockStatementsNestAndMisnestedOnesAreRefused) {
  // The temporary strings behind c_str() live until this whole call ends, which is why the list is
  // built inside the call and not stored first.
  ExpectMessages({
      {InMain("  If i Then\n    i = 1\n  ElseIf l Then\n    i = 2\n  Else\n    i = 3\n  End If\n"
              "  Do While i < 3\n    For l = 1 To 2\n      While s < 1\n        s = s + 1\n"
              "      Wend\n    Next l\n    i = i + 1\n  Loop\n"
              "  Select Case i\n    Case 1, 2 To 3\n      Do\n        Exit Do\n      Loop Until i\n"
              "    Case Is > 4\n    Case Else\n  End Select\n")
           .c_str(),
       0},
      {InMain("  If i Then\n  Else\n  ElseIf l Then\n  End If\n").c_str(), -184},
      {InMain("  If i Then\n    For l = 1 To 2\n  End If\n  Next\n").c_str(), -186},
      {InMain("  For i = 1 To 2\n    If i Then\n  Next\n  End If\n").c_str(), -201},
      {InMain("  For i = 1 To 2\n    For l = 1 To 2\n  Next i\n  Next l\n").c_str(), -193},
      {InMain("  Do While i\n  Loop Until l\n").c_str(), -180},
      {InMain("  While i\n    Exit Do\n  Wend\n").c_str(), -179},
      {InMain("  Select Case i\n    i = 1\n    Case 1\n  End Select\n").c_str(), -259},
      {InMain("  Select Case i\n    Case Else\n    Case 1\n  End Select\n").c_str(), -187},
      {InMain("  Select Case i\n  End Select\n").c_str(), 0},
  });
}

// A missing target gives -192 for GoTo, GoSub and On Error GoTo alike, yet On Error GoTo 0 needs
// no label. Line numbers act as labels, so repeating 70000 gives -176. The last case shows that
// two procedures can't share a label name either.
TEST_F(SourceTest, JumpsAndLabels) {
  ExpectMessages({
      {InMain("  GoTo Here\nHere:\n  GoSub There\n  Exit Sub\nThere:\n  Return\n").c_str(), 0},
      {InMain("  GoTo Nowhere\n").c_str(), -192},
      {InMain("  GoSub Nowhere\n").c_str(), -192},
      {InMain("Twice:\n  i = 1\nTwice:\n").c_str(), -176},
      {InMain("  On Error GoTo Handler\n  On Error Resume Next\n  On Error GoTo 0\n"
              "  On Local Error GoTo Handler\n  Exit Sub\nHandler:\n  Resume Next\n")
           .c_str(),
       0},
      {InMain("  On Error GoTo Missing\n").c_str(), -192},
      {InMain("  On i GoTo A1, A2\nA1:\nA2:\n  On i GoSub A1\n").c_str(), 0},
      {InMain("100 i = 1\n  GoTo 100\n65529 i = 2\n65530 i = 3\n").c_str(), 0},
      {InMain("65531 i = 1\n  GoTo 65531\n").c_str(), 0},
      {InMain("70000 i = 1\n70000 i = 2\n").c_str(), -176},
      {"Sub A()\nL1:\nEnd Sub\nSub B()\nL1:\nEnd Sub\n", -176},
  });
}

TEST_F(SourceTest, ForLoopsTakeEveryNumericCounter) {
  std::vector<std::string> texts;
  std::vector<SourceCase> cases;
  for (const char* counter : {"i", "l", "s", "d", "c", "v"})
    for (const char* step : {"", " Step 2", " Step -0.5", " Step i"})
      texts.push_back(InMain(std::string("  For ") + counter + " = 10 To 1" + step + "\n  Next " +
                             counter + "\n"));
  texts.push_back(InMain("  For t = 1 To 2\n  Next\n"));
  // Pointers are taken only once texts is complete, since a later push_back could move the
  // strings. The bound n + 1 < size leaves out the last text, the String counter, which expects
  // -199.
  for (size_t n = 0; n + 1 < texts.size(); ++n) cases.push_back({texts[n].c_str(), 0});
  cases.push_back({texts.back().c_str(), -199});
  ExpectMessages(cases);
}

// Each refusal follows the kind of Exit, not the procedure around it: Exit Function in a Sub gives
// -191, and Exit Sub in a Function gives -190.
TEST_F(SourceTest, ExitLeavesEveryBlockItIsIn) {
  ExpectMessages({
      {InMain("  Do\n    Exit Do\n  Loop\n  For i = 1 To 2\n    Exit For\n  Next\n  Exit Sub\n")
           .c_str(),
       0},
      {"Function F() As Integer\n  Exit Function\nEnd Function\n", 0},
      {"Property Get P() As Integer\n  Exit Property\nEnd Property\n", 0},
      {InMain("  Exit Function\n").c_str(), -191},
      {InMain("  Exit For\n").c_str(), -200},
      {InMain("  Exit Do\n").c_str(), -179},
      {"Function F() As Integer\n  Exit Sub\nEnd Function\n", -190},
      {InMain("  Exit Property\n").c_str(), -239},
  });
}

TEST_F(SourceTest, FileAndGraphicsStatements) {
  ExpectMessages({
      {InMain("  Open t For Random As #1\n  Open t For Binary As #2\n").c_str(), 0},
      {InMain("  Open t For Input Access Write As #1\n").c_str(), -12},
      {InMain("  Print #1, 1; 2,\n  Print #1,\n  Print #1, Spc(3); Tab(2); 1\n").c_str(), 0},
      // Print and Circle without an object need the host's routines.
      {InMain("  Print 1; 2,\n").c_str(), 424},
      {InMain("  Circle (0, 0), 5\n").c_str(), 424},
      {InMain("  Write #1, f\n").c_str(), 0},
      {InMain("  Lock #1, 5\n  Lock #1, To 9\n  Unlock #1, 1 To 9\n").c_str(), 0},
      {InMain("  Line Input #1, t\n").c_str(), 0},
      {InMain("  Line Input #1, i\n").c_str(), -205},
      {InMain("  Get #1, , i\n  Put #1, 3, t\n  Get #1, , v\n  Put #1, , f\n").c_str(), 0},
      {InMain("  Dim o As Object\n  Get #1, , o\n").c_str(), 425},
  });
}

}  // namespace
