#include <gtest/gtest.h>

#include "source_fixture.h"
#include "values/typecodes.h"

namespace {

constexpr const char* kOperands =
    "Dim i As Integer, l As Long, s As Single, d As Double, c As Currency\n"
    "Dim v As Variant, t As String, o As Object\n";

TEST_F(SourceTest, OperatorsTypeAndUnifyTheirOperands) {
  ASSERT_TRUE(CompileMain(kOperands));
  const struct {
    const char* expression;
    int32_t type;  // or the message number
  } cases[] = {
      {"i + l", kTypeLong},         {"s * c", kTypeDouble},      {"s + c", kTypeCurrency},
      {"d + c", kTypeCurrency},     {"s + l", kTypeDouble},      {"i + i", kTypeInteger},
      {"(s - i)", kTypeSingle},       {"l * d", kTypeDouble},      {"7 \\ 2", kTypeLong},
      {"i \\ i", kTypeLong},     {"i / i", kTypeSingle},      {"l / 2", kTypeDouble},
      {"5.5 Mod 2", kTypeLong},     {"i Mod i", kTypeInteger},   {"2 ^ 3", kTypeDouble},
      {"s ^ s", kTypeSingle},       {"\"a\" & 1", kTypeVariant}, {"t & t", kTypeVariant},
      {"t + t", kTypeString},       {"v + i", kTypeVariant},     {"-i", kTypeInteger},
      {"Not 2.5", kTypeLong},       {"Not i", kTypeInteger},     {"i And l", kTypeLong},
      {"i Or i", kTypeInteger},     {"l Xor i", kTypeLong},      {"i Eqv i", kTypeInteger},
      {"l Imp l", kTypeLong},       {"l <= i", kTypeInteger},     {"d < s", kTypeInteger},
      {"t <> t", kTypeInteger},     {"v >= i", kTypeVariant},    {"o Is Nothing", kTypeInteger},
      {"-o", 13},                   {"i + t", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ExpressionType(c.expression), c.type);
  }
}

TEST_F(SourceTest, NamesCallsAndArgumentsCompileOrAreRefused) {
  ExpectMessages({
      // A Variant operation that would raise is left to run time.
      {"Sub Main()\n  Dim v As Variant\n  v = CVar(\"x\") + 1\nEnd Sub\n", 0},
      {"Sub Main()\n  Dim v As Variant\n  v = CVar(1) / CVar(0)\nEnd Sub\n", 0},
      // A String subscript converts through Variant; a scalar takes none.
      {"Sub Main()\n  Dim a(5) As Integer, x As Integer\n  x = a(\"3\")\nEnd Sub\n", 0},
      // The default member stands in for a member its class lacks.
      {"Class Inner\n  Public n As Integer\nEnd Class\n"
       "Class Outer\n  Public item As Inner\n"
       "  Default Property Get Value() As Inner\n    Set Value = item\n  End Property\n"
       "End Class\n"
       "Sub Main()\n  Dim o As New Outer, x As Integer\n  x = o.n\nEnd Sub\n",
       0},
      // Private members: a derived class reads them, a module does not.
      {"Class Base\n  Private secret As Integer\nEnd Class\n"
       "Class Derived As Base\n"
       "  Function Peek() As Integer\n    Peek = secret\n  End Function\n"
       "End Class\n",
       0},
      {"Class Base\n  Private secret As Integer\nEnd Class\n"
       "Sub Main()\n  Dim b As New Base, x As Integer\n  x = b.secret\nEnd Sub\n",
       -242},
      {"Class Base\n  Public shown As Integer\nEnd Class\n"
       "Sub Main()\n  Dim b As New Base, x As Integer\n  x = b.shown\nEnd Sub\n",
       0},
      // A function named without parentheses, and inside itself.
      {"Function F() As Integer\nEnd Function\n"
       "Sub Main()\n  Dim x As Integer\n  x = F\nEnd Sub\n",
       -103},
      {"Function F() As Integer\n  F = 2\n  F = F + 1\nEnd Function\n", 0},
      {"Property Get P() As Integer\n  P = 3\n  P = P * 2\nEnd Property\n", 0},
      // Omitted arguments: a default fills the gap, otherwise refused.
      {"Sub F(a As Integer, b As Integer = 2, c As Integer = 3)\nEnd Sub\n"
       "Sub Main()\n  F 1, , 3\n  Call F(1, , 3)\n  F 1\nEnd Sub\n",
       0},
      {"Sub G(a As Integer, b As Integer, c As Integer)\nEnd Sub\n"
       "Sub Main()\n  G 1, , 3\nEnd Sub\n",
       -107},
      {"Sub G(a As Integer)\nEnd Sub\nSub Main()\n  G 1, 2\nEnd Sub\n", -111},
      {"Function H(a As Integer) As Integer\nEnd Function\n"
       "Sub Main()\n  Dim x As Integer\n  x = H(1, 2, 3)\nEnd Sub\n",
       -111},
      // A Long passed by reference to an Integer: refused, unless
      // parenthesised, which passes a converted temporary.
      {"Sub K(n As Integer)\nEnd Sub\n"
       "Sub Main()\n  Dim l As Long\n  K l\nEnd Sub\n",
       13},
      {"Sub K(n As Integer)\nEnd Sub\n"
       "Sub Main()\n  Dim l As Long\n  K (l)\n  Call K((l))\nEnd Sub\n",
       0},
  });
}

}  // namespace
