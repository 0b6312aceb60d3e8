#include <gtest/gtest.h>

#include "source_fixture.h"

namespace {

// Members named like built-in functions and keywords are reached after "."
// and "!" in Types and classes; the name is looked up in the container.
TEST_F(SourceTest, MembersMayBeNamedLikeBuiltInsAndKeywords) {
  const std::string span =
      "Type Span\n  Mid As Integer\n  Left As Integer\n  Right As Integer\n"
      "  Len As Integer\n  Date As String\n  Name As String\n  Text As String\n"
      "  Error As Integer\n  Input As Integer\nEnd Type\n";
  const std::string rect =
      "Class Rect\n  Public Left As Long\n  Public Width As Long\n  Public Name As String\n"
      "  Public Text As String\nEnd Class\n";
  const std::string spans[] = {
      span + "Sub Main()\n  Dim s As Span\n  s.mid = 1\n  s.Left = s.Right + s.len\n"
             "  s.Date = s.Name & s.Text\n  s.Error = s.Input\nEnd Sub\n",
      span + "Sub Main()\n  Dim s(2) As Span\n  s(1).Left = Len(s(2).Name)\nEnd Sub\n",
      span + "Type Outer\n  Inner As Span\nEnd Type\n"
             "Sub Main()\n  Dim o As Outer\n  o.Inner.Mid = o.Inner.Len\nEnd Sub\n",
      rect + "Sub Main()\n  Dim r As New Rect\n  r.Left = r.Width - 1\n"
             "  r.Name = r.Text\nEnd Sub\n",
  };
  for (const std::string& text : spans) ExpectMessages({{text.c_str(), 0}});
  ExpectMessages({
      // The word after the dot is still a member: one the container lacks
      // is refused, whatever else the word names.
      {(span + "Sub Main()\n  Dim s As Span\n  s.Trim = 1\nEnd Sub\n").c_str(), -105},
      {(span + "Sub Main()\n  Dim s As Span\n  s.For = 1\nEnd Sub\n").c_str(), -105},
      // The built-in itself keeps working beside the members.
      {(span + "Sub Main()\n  Dim s As Span\n  s.Len = Len(s.Name)\nEnd Sub\n").c_str(), 0},
  });
}

TEST_F(SourceTest, StaticProceduresAtModuleLevelAndInClasses) {
  ExpectMessages({
      {"Static Function Counter() As Long\n  Dim n As Long\n  n = n + 1\n  Counter = n\n"
       "End Function\n",
       0},
      {"Static Sub Tally()\n  Dim calls As Integer\nEnd Sub\n", 0},
      {"Private Static Sub Tally()\nEnd Sub\n", 0},
      {"Class Meter\n  Static Function Reading() As Long\n    Dim n As Long\n"
       "    Reading = n\n  End Function\nEnd Class\n",
       0},
      // A Static variable still belongs inside a procedure.
      {"Static x As Integer\n", -152},
      {"Class Meter\n  Static x As Integer\nEnd Class\n", -152},
  });
}

}  // namespace
