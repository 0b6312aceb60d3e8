/*
 * Checks how PreScanDeclarations reduces a module's source to its declarations without changing
 * the number of lines. Procedure headers are marked %decl and their bodies become empty lines, Dim
 * statements are dropped, and Const, Public and Global at module level turn into %dcst and %dglob;
 * text that fits none of this is copied. Most tests go through PreScan and compare the whole
 * output, and the last one checks only length and line count on random text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "compiler/biprescan.h"
#include "foundation/zualloc.h"
#include "tests/platform/engine_locale.h"

namespace {

// The reduced text belongs to the caller and is released with ZuFree once copied. A null result
// turns into a visible word, so that it cannot pass for an empty text in a comparison.
std::string PreScan(const std::string& text) {
  char* reduced = PreScanDeclarations(text.c_str());
  if (!reduced) return "(null)";
  std::string result = reduced;
  ZuFree(reduced);
  return result;
}

// Counts line feeds only: a CR LF pair is one line, and text after the last line feed adds none.
size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(PreScanTest, AModuleWithEveryKindOfDeclarationKeepsItsLines) {
  const std::string source =
      "Option Explicit\n"
      "Const A = 1\n"
      "Dim x As Integer\n"
      "Public Const B = 2\n"
      "Global G As String\n"
      "Private Const C = 3\n"
      "Private v As Integer\n"
      "Public p As Long, q As Double\n"
      "Type Point\n"
      "  X As Integer\n"
      "End Type\n"
      "Public Type Box\n"
      "  W As Integer\n"
      "End Type\n"
      "Declare Function Ext Lib \"ext\" (ByVal n As Long) As Long\n"
      "Public Declare Sub Beeper Lib \"snd\" ()\n"
      "Public Function F(y) As Long\n"
      "  Dim t As Long\n"
      "  t = y * 2\n"
      "  F = t\n"
      "End Function\n"
      "Sub S(a As Integer, Optional b = (1 + 2))\n"
      "  Rem End Sub\n"
      "  ' End Sub\n"
      "End Sub\n"
      "Private Static Function H$()\n"
      "End Function\n"
      "Property Get Item(i) As Variant\n"
      "End Property\n"
      "Default Property Let Item(i, v)\n"
      "End Property\n"
      "Public Class Shape\n"
      "  Dim sides As Integer\n"
      "  Public Sub Draw()\n"
      "    sides = 0\n"
      "  End Sub\n"
      "End Class\n"
      "x = 1\n";
  // Each removed line leaves its line end: F has four lines after its header, so four empty ones
  // follow. The End Sub in the Rem and quote comments of S does not end it. The %decl mark goes
  // before the indentation, as for Draw, while %dcst and %dglob replace the keyword where it
  // stands.
  const std::string expected =
      "Option Explicit\n"
      "%dcst A = 1\n"
      "\n"
      "%dglob Const B = 2\n"
      "%dglob G As String\n"
      "Private Const C = 3\n"
      "Private v As Integer\n"
      "%dglob p As Long, q As Double\n"
      "Type Point\n"
      "  X As Integer\n"
      "End Type\n"
      "Public Type Box\n"
      "  W As Integer\n"
      "End Type\n"
      "Declare Function Ext Lib \"ext\" (ByVal n As Long) As Long\n"
      "Public Declare Sub Beeper Lib \"snd\" ()\n"
      "%decl Public Function F(y) As Long\n"
      "\n\n\n\n"
      "%decl Sub S(a As Integer, Optional b = (1 + 2))\n"
      "\n\n\n"
      "%decl Private Static Function H$()\n"
      "\n"
      "%decl Property Get Item(i) As Variant\n"
      "\n"
      "%decl Default Property Let Item(i, v)\n"
      "\n"
      "Public Class Shape\n"
      "\n"
      "%decl   Public Sub Draw()\n"
      "\n"
      "\n"
      "End Class\n"
      "x = 1\n";
  const std::string reduced = PreScan(source);
  EXPECT_EQ(reduced, expected);
  // With equal line counts, a line number in the reduced text is also the line number in the
  // source.
  EXPECT_EQ(Lines(reduced), Lines(source));
  EXPECT_LE(reduced.size(), source.size());
}

TEST(PreScanTest, StatementsAndLineEndsAreReducedLineForLine) {
  struct Case {
    const char* source;
    const char* reduced;
  };
  // Points that are easy to break: a header keeps its CR LF but blanked body lines end in a bare
  // LF; a Dim between colons goes together with one colon; a keyword with nothing after it gets no
  // mark; and an End Sub inside a %Rem block does not close the procedure around it.
  const Case cases[] = {
      // A Dim continued over two lines leaves two empty lines.
      {"Dim a, _\n  b\nx = 1\n", "\n\nx = 1\n"},
      {"a = 1: Dim b: c = 2\n", "a = 1: c = 2\n"},
      {"Sub S(): End Sub\nx = 1\n", "%decl Sub S():\nx = 1\n"},
      {"Sub S()\r\n  y = 1\r\nEnd Sub\r\nz\r\n", "%decl Sub S()\r\n\n\nz\r\n"},
      {"Sub T _\n  (a)\nEnd Sub\n", "%decl Sub T _\n  (a)\n\n"},
      {"Sub S\n  a = 1 _\n    + 2\nEnd Sub", "%decl Sub S\n\n\n"},
      {"Function G(a, b) As String\nEnd Function\n", "%decl Function G(a, b) As String\n\n"},
      {"Static Sub K()\nEnd Sub\n", "%decl Static Sub K()\n\n"},
      {"Public Static Sub P()\nEnd Sub\n", "%decl Public Static Sub P()\n\n"},
      {"Public Default Property Get V()\nEnd Property\n", "%decl Public Default Property Get V()\n\n"},
      {"  Const Indented = 1\n", "  %dcst Indented = 1\n"},
      {"Const K = \"a\"\"b\"\n", "%dcst K = \"a\"\"b\"\n"},
      {"Global Const N = 4\n", "%dglob Const N = 4\n"},
      {"public x\n", "%dglob x\n"},
      {"Const\n", "Const\n"},
      {"Public\n", "Public\n"},
      {"Public", "Public"},
      {"' Sub X()\nx\n", "' Sub X()\nx\n"},
      {"%Rem\nSub A()\nEnd Sub\n%EndRem\ny\n", "%Rem\nSub A()\nEnd Sub\n%EndRem\ny\n"},
      {"Sub A()\n%Rem\nEnd Sub\n%EndRem\nEnd Sub\n", "%decl Sub A()\n\n\n\n\n"},
      // A class's Public members are members, kept as they are; after its
      // End Class a Public is a module's again.
      {"Class C\n  Public n As Integer, s As String\n  Private m As Long\nEnd Class\nPublic g\n",
       "Class C\n  Public n As Integer, s As String\n  Private m As Long\nEnd Class\n%dglob g\n"},
      {"Public Class D As C\n  Public WithEvents t As Timer\nEnd Class\npublic h\n",
       "Public Class D As C\n  Public WithEvents t As Timer\nEnd Class\n%dglob h\n"},
  };
  for (const Case& c : cases) {
    const std::string reduced = PreScan(c.source);
    EXPECT_EQ(reduced, c.reduced) << c.source;
    EXPECT_EQ(Lines(reduced), Lines(c.source)) << c.source;
  }
}

TEST(PreScanTest, ProceduresThatDoNotMatchAreCopiedUnchanged) {
  // A mismatch may show up only at the very end: the first header is well formed, and just the
  // missing End Sub keeps %decl off it and its body in place.
  const char* cases[] = {
      "Sub S()\n  x = 1\n",                  // no End Sub: to the end of the text
      "Sub S()\n  x = 1\nEnd Sub x\ny\n",    // End Sub followed by more
      "Sub (a)\nEnd Sub\n",                  // no name
      "Sub S(a\nEnd Sub\n",                  // no closing parenthesis
      "Sub S() Static",                      // the header never ends
      "Function F() As\nEnd Function\n",     // no type name
      "Function F() x\nEnd Function\n",      // neither As nor a line end
      "Property Get\nEnd Property\n",        // no name
      "Default x = 1\n",
  };
  for (const char* source : cases) EXPECT_EQ(PreScan(source), source) << source;
}

TEST(PreScanTest, NullAndEmptyTextGiveNull) {
  EXPECT_EQ(PreScanDeclarations(nullptr), nullptr);
  EXPECT_EQ(PreScanDeclarations(""), nullptr);
}

// Ending the procedure too early would leave x = 1 and the real End Sub in the output instead of
// empty lines. The literal is split after B0 because the E would otherwise be read as one more hex
// digit.
TEST(PreScanTest, DoubleByteTextIsWalkedByWholeCharacters) {
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // The GBK character B0 45 has the trail byte 'E': read byte by byte, its
  // line would end the procedure with "End Sub".
  const std::string source = "Sub S()\n\xB0" "End Sub\nx = 1\nEnd Sub\n";
  EXPECT_EQ(PreScan(source), "%decl Sub S()\n\n\n\n");
}

TEST(PreScanTest, TheOutputIsNeverLongerThanTheInputAndKeepsItsLines) {
  const char* pieces[] = {"Sub ",   "Function ", "Property ", "Get ",    "End ",  "Sub",
                          "Dim ",   "Const ",    "Public ",   "Global ", "Type ", "Class ",
                          "Default ", "x",       "(",         ")",       " As ",  ",",
                          ":",      "\n",        "_\n",       "_ ",      "'c\n",  "\"s",
                          "\"",     "Rem ",      "%Rem ",     "%EndRem", "\r\n",  "\xE2\x82\xAC"};
  // The fixed seed gives the same texts on each run with the same library, so a failing round can
  // be repeated.
  std::mt19937 random(12345);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string source;
    // No piece is empty, so the source has at least 24 bytes and never meets the empty case that
    // gives null.
    for (int i = 0; i < 24; ++i) source += pieces[pick(random)];
    const std::string reduced = PreScan(source);
    // The marks must pay for themselves. %dcst is as long as Const, and %dglob as long as Public
    // or Global. %decl and its blank add six characters, but the shortest closing line, End Sub,
    // frees seven: a Sub x header, a line feed and End Sub are 13 characters and reduce to 12.
    ASSERT_LE(reduced.size(), source.size()) << source;
    ASSERT_EQ(Lines(reduced), Lines(source)) << source;
  }
}

}  // namespace
