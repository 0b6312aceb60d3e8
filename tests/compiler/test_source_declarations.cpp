/*
 * Compiles short Basic sources and checks what the compiler makes of them. ExpectMessages takes
 * pairs of a source and the number of the message it must give, with 0 where none is expected.
 * Other tests compile a module with CompileMain, which must come first, and then ask
 * ExpressionType about expressions using its names or walk the symbols it left. Setting strict_
 * holds for the sources compiled after it in the same test, so the strict cases stand last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "source_fixture.h"
#include "symbols/bitypes.h"
#include "symbols/zinterp_preload.h"
#include "values/typecodes.h"

namespace {

// The cases sit on both sides of a limit: an upper bound of 65534 passes and 65535 does not. An
// array of 60000 by 60000 Doubles needs 28.8 billion bytes and is refused by itself. One of 16000
// by 16000 takes 2,048,000,000 bytes, just below 2 GiB (2,147,483,648), so only the sum of two
// such members is too big. The Half case checks that the sum also counts members which are
// themselves types.
TEST_F(SourceTest, ArrayBoundsAndSizes) {
  ExpectMessages({
      {"Dim a(0 To 40000) As Integer\n", 0},
      {"Dim a(0 To 65534)\n", 0},
      {"Dim a(0 To 65535)\n", -124},
      {"Dim a(1 To 0)\n", -125},
      {"Dim a(1 To 60000, 1 To 60000) As Double\n", -143},
      {"Type Big\n  a(1 To 60000, 1 To 60000) As Double\nEnd Type\n", -143},
      // Members each below 2 GiB whose sum is not.
      {"Type Big\n  a(1 To 16000, 1 To 16000) As Double\n"
       "  b(1 To 16000, 1 To 16000) As Double\nEnd Type\n",
       -145},
      {"Type Half\n  a(1 To 16000, 1 To 16000) As Double\nEnd Type\n"
       "Type Big\n  x As Half\n  y As Half\nEnd Type\n",
       -145},
      {"Dim s As String * 0\n", -148},
      {"Option Base 2\n", -127},
  });
  // Under the strict rules the limit is lower: 32766 is the last upper bound accepted, so the
  // array up to 40000 that passed above now fails.
  strict_ = true;
  ExpectMessages({
      {"Dim a(0 To 32766) As Integer\n", 0},
      {"Dim a(0 To 32767) As Integer\n", -124},
      {"Dim a(0 To 40000) As Integer\n", -124},
  });
}

TEST_F(SourceTest, ConstantsAndDefTypesAreNormalised) {
  // The range Z-X is written backwards on purpose: it must cover X, Y and Z just as X-Z would,
  // which the variable yak checks.
  const std::string defTypes = "DefLng A-C\nDefStr S\nDefDbl Z-X\n";
  {
    // The preload pass records the letters; the compile then meets them.
    PreloadPass preload;
    // The braces end the preload pass before the real compile begins. DefLng without such a pass
    // is error -264, as the last case of this test shows.
    ASSERT_TRUE(CompileMain(defTypes));
  }
  // A constant takes the narrowest type that holds its value: 2.0 is whole and becomes an Integer,
  // 70000 is beyond 32767 and becomes a Long, and 1.5 stays a Double. The variables go by their
  // first letter, and other, whose o lies in none of the ranges, falls back to Variant.
  ASSERT_TRUE(CompileMain(defTypes +
                          "Const small = 2.0\nConst big = 70000\nConst ratio = 1.5\n"
                          "Const text = \"x\"\nDim apple, banana, sugar, yak, other\n"));
  const struct {
    const char* expression;
    int32_t type;
  } cases[] = {
      {"small", kTypeInteger}, {"big", kTypeLong},     {"ratio", kTypeDouble},
      {"text", kTypeString},   {"apple", kTypeLong},   {"banana", kTypeLong},
      {"sugar", kTypeString},  {"yak", kTypeDouble},   {"other", kTypeVariant},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ExpressionType(c.expression), c.type);
  }
  // The suffix ! asks for a Single, whose largest value is about 3.4E+38, so 1E+300 overflows.
  ExpectMessages({
      {"Const huge! = 1E+300\n", 6},
      {"DefLng A\n", -264},  // not recorded by a preload pass
  });
}

// The failing heads break one rule each, such as a Let without a value parameter, a Let whose type
// differs from that of its Get, or a body that disagrees with its Declare. A user-defined type can
// be neither passed ByVal nor given a default. The call of F without an argument compiles because
// x has the default 5. New may take parameters, Delete may not.
TEST_F(SourceTest, ProcedureHeadsAndDeclareStatements) {
  ExpectMessages({
      {"Private Public Sub F()\nEnd Sub\n", -262},
      {"ReadOnly Sub F()\nEnd Sub\n", -263},
      {"Property Set P(v As Integer)\nEnd Property\n", -292},
      {"Property Let P()\nEnd Property\n", -290},
      {"Property Get P() As Long\nEnd Property\nProperty Let P(v As Integer)\nEnd Property\n",
       -293},
      {"Declare Sub F(a As Long)\nSub F(a As Integer)\nEnd Sub\n", -137},
      {"Type T\n  n As Integer\nEnd Type\nSub F(ByVal x As T)\nEnd Sub\n", -140},
      {"Type T\n  n As Integer\nEnd Type\nSub F(x As T = 1)\nEnd Sub\n", -141},
      {"Sub F(x As Integer = 5)\nEnd Sub\nSub Main()\n  F\nEnd Sub\n", 0},
      {"Option Explicit\nSub F()\n  y = 1\nEnd Sub\n", -172},
      {"Declare Function F Lib \"k\" Alias \"g\" (ByVal s As String) As Long\n"
       "Sub Main()\n  Dim t As String, n As Long\n  n = F(t)\nEnd Sub\n",
       0},
      {"Declare Function F Lib \"k\" (s As String) As Long\n"
       "Sub Main()\n  Dim t As String, n As Long\n  n = F(t)\nEnd Sub\n",
       0},
      {"Declare Sub F Alias \"g\"\n", -138},
      {"Class C\n  Sub New(x As Integer)\n  End Sub\nEnd Class\n", 0},
      {"Class C\n  Sub Delete(x As Integer)\n  End Sub\nEnd Class\n", -295},
  });
}

// Works out each offset a second time from the alignment rule and compares it with what the
// compiler stored. The narrow members between wide ones are there to force padding: f is 3 bytes
// long and follows an 8-byte Currency, so v has to skip 5 bytes to reach a multiple of 8.
TEST_F(SourceTest, TypeMembersAreLaidOutForSixtyFourBits) {
  ASSERT_TRUE(CompileMain(
      "Type Every\n  i As Integer\n  l As Long\n  s As Single\n  d As Double\n"
      "  i2 As Integer\n  c As Currency\n  f As String * 3\n  v As Variant\n  i3 As Integer\n"
      "  t As String\n  i4 As Integer\n  o As Object\n  i5 As Integer\nEnd Type\n"
      "Dim e As Every\n"));
  // The rows follow the order of the declaration, because the loop below steps through the member
  // list in parallel.
  const struct {
    const char* name;
    int32_t type;  // 0: a fixed-length String of 3
  } members[] = {
      {"i", kTypeInteger},  {"l", kTypeLong},     {"s", kTypeSingle},
      {"d", kTypeDouble},   {"i2", kTypeInteger}, {"c", kTypeCurrency}, {"f", 0},
      {"v", kTypeVariant},  {"i3", kTypeInteger}, {"t", kTypeString},  {"i4", kTypeInteger},
      {"o", kTypeObject},   {"i5", kTypeInteger},
  };
  BiSymbol* variable = FindNameInModule(module_, "e");
  ASSERT_NE(variable, nullptr);
  BiSymbol* every = variable->typeSymbol;
  ASSERT_NE(every, nullptr);
  EXPECT_EQ(variable->size, every->size);
  BiSymbol* member = every->kindWords.type.typeMembers;
  // end is the first byte after the members seen so far, before any padding for the next one.
  int64_t end = 0;
  int32_t widest = 1;
  for (const auto& m : members) {
    SCOPED_TRACE(m.name);
    ASSERT_NE(member, nullptr);
    EXPECT_STREQ(member->name, m.name);
    // Natural alignment: the type's own size up to 8, 8 for the 16-byte
    // Variant and String cells, 1 for a fixed-length String.
    const int32_t size = m.type ? TypeSize(m.type) : 3;
    const int32_t alignment = m.type ? std::min(size, 8) : 1;
    widest = std::max(widest, alignment);
    EXPECT_EQ(member->size, size);
    EXPECT_EQ(member->kindWords.typeMember.offset, AlignUp(end, alignment));
    end = AlignUp(end, alignment) + size;
    member = member->sibling;
  }
  // The list must be used up here; a leftover member would mean the type holds more than was
  // declared.
  EXPECT_EQ(member, nullptr);
  // The total is rounded up to the widest alignment, so that elements of an array of this type
  // stay aligned too. With an alignment of 8, members ending at 106 would make a size of 112.
  EXPECT_EQ(every->size, AlignUp(end, widest));
}

// The first case goes through inheritance: Title is set on a Circle2, but its Property Let and the
// Name it stores to belong to Shape. Among the failures are a class based on itself, an End Class
// with nothing to close, and a pair of members n and N, which clash because names ignore case.
TEST_F(SourceTest, ClassesWithBasesPropertiesAndEvents) {
  ExpectMessages({
      {"Class Shape\n  Public Name As String\n"
       "  Property Get Title() As String\n    Title = Name\n  End Property\n"
       "  Property Let Title(v As String)\n    Name = v\n  End Property\nEnd Class\n"
       "Class Circle2 As Shape\n  Public Radius As Double\nEnd Class\n"
       "Sub Main()\n  Dim c As New Circle2\n  c.Title = \"round\"\n  c.Radius = 2\nEnd Sub\n",
       0},
      {"Class Shape As Shape\nEnd Class\n", -227},
      {"End Class\n", -266},
      {"Type T\n  m() As Integer\nEnd Type\n", -203},
      {"Type T\n  n\nEnd Type\n", -204},
      {"Type T\n  n As Integer\n  N As Long\nEnd Type\n", -147},
  });
  strict_ = true;
  // Class is no keyword there: the name is refused as an OO construct.
  ExpectMessages({{"Class C\nEnd Class\n", -5103}});
}

// The $ form of a function gives a String and the bare form a Variant, as with Left$ and Left. Len
// depends on its argument: Long for an Integer or a fixed-length String, Variant for a Variant.
// The rows with 13 and -219 expect no type constant: IRR gets an array of Integer there instead of
// Double, and Spc stands outside a Print statement.
TEST_F(SourceTest, BuiltInsBindByName) {
  ASSERT_TRUE(CompileMain(
      "Dim t As String, i As Integer, l As Long, d As Double, v As Variant\n"
      "Dim f As String * 10, a(3) As Double, n(3) As Integer\n"));
  const struct {
    const char* expression;
    int32_t type;
  } cases[] = {
      {"Left$(t, 2)", kTypeString},   {"Left(t, 2)", kTypeVariant},  {"Len(i)", kTypeLong},
      {"Len(f)", kTypeLong},          {"Len(v)", kTypeVariant},      {"Hex$(255)", kTypeString},
      {"Oct(8)", kTypeVariant},       {"InStr(t, \"a\")", kTypeVariant},
      {"Dir()", kTypeVariant},        {"Dir$(t)", kTypeString},      {"IRR(a, 0.1)", kTypeDouble},
      {"IRR(n, 0.1)", 13},            {"Choose(2, i, l)", kTypeVariant},
      {"Sqr(i)", kTypeDouble},        {"Spc(3)", -219},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ExpressionType(c.expression), c.type);
  }
}

// Most rows must compile without a message. Spc, refused as a free expression in the test above,
// is accepted within Print, and Assert takes several conditions separated by commas. The App row
// has an object with a Title property in the module while MsgBox is called with its text alone.
TEST_F(SourceTest, BuiltInStatementsAndStrictOptions) {
  ExpectMessages({
      {"Sub Main()\n  Dim t As String\n  MsgBox t\nEnd Sub\n", 0},
      {"Class Application\n  Property Get Title() As String\n    Title = \"app\"\n"
       "  End Property\nEnd Class\nDim App As New Application\n"
       "Sub Main()\n  MsgBox \"hello\"\nEnd Sub\n",
       0},
      {"Option Compare Text\nSub Main()\n  Dim n As Variant\n  n = InStr(\"ab\", \"B\")\nEnd Sub\n",
       0},
      {"Sub Main()\n  Print #1, Spc(3); Tab(2); 1\nEnd Sub\n", 0},
      {"Sub Main()\n  Dim a As Integer, b As Integer\n  Assert a > 0, b > 0\nEnd Sub\n", 0},
  });
  // The strict rules still convert the Integer argument of Sqr and let its result go into a
  // Single, but they refuse ByVal in front of an argument.
  strict_ = true;
  ExpectMessages({
      {"Sub Main()\n  Dim i As Integer, s As Single\n  s = Sqr(i)\nEnd Sub\n", 0},
      {"Sub Main()\n  Dim d As Double\n  d = Sqr(ByVal 2)\nEnd Sub\n", -257},
  });
}

// Too many arguments give -111 in each of these cases. Too few give one of two numbers, depending
// on the built-in: -162 for Len, String and Left, and -107 for TypeName, VarType and SendKeys. A
// change to the argument checks has to keep the two groups apart.
TEST_F(SourceTest, BuiltInArityIsChecked) {
  ExpectMessages({
      {"Sub Main()\n  Dim n As Variant\n  n = Len()\nEnd Sub\n", -162},
      {"Sub Main()\n  Dim n As Variant\n  n = Len(1, 2)\nEnd Sub\n", -111},
      {"Sub Main()\n  Dim n As Variant\n  n = TypeName()\nEnd Sub\n", -107},
      {"Sub Main()\n  Dim n As Variant\n  n = TypeName(1, 2)\nEnd Sub\n", -111},
      {"Sub Main()\n  Dim n As Variant\n  n = VarType()\nEnd Sub\n", -107},
      {"Sub Main()\n  Dim n As Variant\n  n = String(3)\nEnd Sub\n", -162},
      {"Sub Main()\n  Dim n As Variant\n  n = String(3, \"a\", 1)\nEnd Sub\n", -111},
      {"Sub Main()\n  SendKeys\nEnd Sub\n", -107},
      {"Sub Main()\n  SendKeys \"a\", 1, 2\nEnd Sub\n", -111},
      {"Sub Main()\n  Dim n As Variant\n  n = Left(\"a\")\nEnd Sub\n", -162},
      {"Sub Main()\n  Dim n As Variant\n  n = Mid(\"a\", 1, 2, 3)\nEnd Sub\n", -111},
  });
}

}  // namespace
