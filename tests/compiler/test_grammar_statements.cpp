// What the parser's actions build: operator precedence, the single-line If,
// argument lists, debugger statements and the stack limit.
#include <string>
#include <vector>

#include "grammar_fixture.h"
#include "symbols/zinterp_preload.h"
#include "symbols/zwbi_options.h"

namespace {

constexpr const char* kLocals = "  Dim a%, b%, c%, d%, x%, y\n";

struct BodyCase {
  const char* name;
  const char* statement;
  // Operators carry the letter of their working type and hold their operands in parentheses; toD,
  // toL and toI are conversions. jf2 leaves for L2 when its condition is false, and goto3
  // continues at L3.
  const char* shape;
};

class GrammarBodyTest : public GrammarTest, public ::testing::WithParamInterface<BodyCase> {};

// For a text that does not parse, BodyOf gives a string with the error number and message, so a
// mismatch shows the cause.
TEST_P(GrammarBodyTest, BuildsTheStatement) {
  EXPECT_EQ(BodyOf(std::string(kLocals) + "  " + GetParam().statement), GetParam().shape);
}

// Nesting shows the binding: negD around ^D means that -2 ^ 2 is -4, and the left-nested ^D makes
// 2 ^ 3 ^ 2 equal 64, not 512. In NestedElseBelongsInside a false b goes to L4, the Else part,
// while a false a goes to L2, behind both assignments.
const BodyCase kBodies[] = {
    {"PowerBeforeNegation", "x = -a ^ b", "|0 |0 letI(toI(negD(^D(toD(varI),toD(varI)))))"},
    {"PowerLeftAssociative", "x = a ^ b ^ c",
     "|0 |0 letI(toI(^D(^D(toD(varI),toD(varI)),toD(varI))))"},
    {"NegationBeforeProduct", "x = -a * b", "|0 |0 letI(*I(negI(varI),varI))"},
    {"NotBelowComparison", "x = Not a = b", "|0 |0 letI(NotI(=I(varI,varI)))"},
    {"ComparisonsBeforeAnd", "x = a = b And c = d",
     "|0 |0 letI(AndI(=I(varI,varI),=I(varI,varI)))"},
    {"IntDivideBelowProduct", "x = a \\ b * c",
     "|0 |0 letI(toI(/L(toL(varI),toL(*I(varI,varI)))))"},
    {"ModBelowIntDivide", "x = a Mod b \\ c",
     "|0 |0 letI(toI(ModL(toL(varI),/L(toL(varI),toL(varI)))))"},
    {"ConcatBelowSum", "y = a & b + c", "|0 |0 letV(&V(toV(varI),toV(+I(varI,varI))))"},
    {"ImpLowest", "x = a Or b Imp c And d", "|0 |0 letI(ImpI(OrI(varI,varI),AndI(varI,varI)))"},
    {"Parentheses", "x = (a + b) * c", "|0 |0 letI(*I(+I(varI,varI),varI))"},
    {"SingleLineIf", "If a Then b = 1 Else b = 2",
     "|0 |0 jf2(varI) |1 letI(constI) |2 goto3 L2 |3 letI(constI) L3"},
    {"NestedElseBelongsInside", "If a Then If b Then c = 1 Else c = 2",
     "|0 |0 jf2(varI) |1 jf4(varI) |2 letI(constI) |3 goto5 L4 |4 letI(constI) L5 L2 L3"},
    {"LineNumberAfterThen", "100 a = 1\n  If a Then 100",
     "|0 L2 |0 letI(constI) |0 jf3(varI) |1 goto2 L3 L4"},
    {"ResumeBeforeElse", "If a Then Resume Else b = 1",
     "|0 |0 jf2(varI) |1 k21- |2 goto3 L2 |3 letI(constI) L3"},
};

// Calls with left-out arguments, the Global qualifier and End with a code,
// after a module-level prelude.
TEST_F(GrammarTest, ArgumentsAndQualifiers) {
  const std::string prelude = "Sub f(a As Integer = 1, b As Integer = 2, c As Integer)\nEnd Sub\n";
  // The four spellings below must give this one tree: a left-out a or b is filled in with a
  // constant, so the call has three arguments each time. The shape shows constI without its value.
  const std::string call = "|0 |0 call-(tempA(constI),tempA(constI),tempA(constI))";
  EXPECT_EQ(BodyOf("  f , , 3", prelude), call);
  EXPECT_EQ(BodyOf("  f 1, , 3", prelude), call);
  EXPECT_EQ(BodyOf("  Call f(, 2, 3)", prelude), call);
  EXPECT_EQ(BodyOf("  f(1), 2, 3", prelude), call);
  EXPECT_EQ(BodyOf(std::string(kLocals) + "  x = Global.a"), "|0 |0 letI(varI)");
  EXPECT_EQ(BodyOf("  End 3"), "|0 |0 k24-(constI)");
  // A trailing left-out argument is a syntax error.
  EXPECT_EQ(BodyOf("  y = g(1, )", "Function g(a, b)\nEnd Function\n"), "error -10 unexpected ')'");
}

TEST_F(GrammarTest, OptionStatementsSetTheModuleOptions) {
  ASSERT_EQ(Parse("Option Explicit\nOption Compare Text\nOption Base 1"), 0) << LastError();
  EXPECT_TRUE(GetOptionExplicit());
  EXPECT_TRUE(GetOptionCompareText());
  EXPECT_TRUE(GetOptionBaseOne());
  // Each following text gets a new module; otherwise settings and declarations of an earlier text
  // could decide the result.
  UseNewModule();
  ASSERT_EQ(Parse("Option Compare Binary"), 0) << LastError();
  EXPECT_FALSE(GetOptionCompareText());
  UseNewModule();
  EXPECT_EQ(Parse("Option Base 1\nOption Base 0"), 1);
  EXPECT_EQ(LastError(), -283);
  UseNewModule();
  EXPECT_EQ(Parse("Dim a(3)\nOption Base 1"), 1);
  // Option Base sets the lower bound of arrays, so it is refused once one has been declared.
  EXPECT_EQ(LastError(), -282);
}

// The preload pass records the letters of a DefType statement in the
// module; the full compile then finds them there.
TEST_F(GrammarTest, DefTypeRangesSetTheLetters) {
  {
    // The braces end the pass before the later Parse calls, which then run as full compiles.
    PreloadPass preload;
    ASSERT_EQ(Parse("DefInt I-K, N\nDefStr S"), 0) << LastError();
  }
  const int32_t* types = module_->kindWords.module.defTypes;
  ASSERT_NE(types, nullptr);
  for (char letter : {'I', 'J', 'K', 'N'}) EXPECT_EQ(types[letter - 'A'], kTypeInteger) << letter;
  EXPECT_EQ(types['S' - 'A'], kTypeString);
  EXPECT_EQ(types['L' - 'A'], 0);
  EXPECT_EQ(Parse("DefInt I-K, N\nDefStr S"), 0) << LastError();
  // Repeating the same statements was accepted, but N already holds Integer, so giving it another
  // type is refused.
  EXPECT_EQ(Parse("DefLng N"), 1);
  EXPECT_EQ(LastError(), -264);
}

INSTANTIATE_TEST_SUITE_P(Bodies, GrammarBodyTest, ::testing::ValuesIn(kBodies),
                         [](const auto& info) { return std::string(info.param.name); });

// The depths 260 and 100 bracket the limit without fixing its exact value. The accepted text comes
// second, so it also shows that the parser works again after an overflow.
TEST_F(GrammarTest, DeepParenthesesOverflowTheStack) {
  const std::string open(260, '('), close(260, ')');
  EXPECT_EQ(Parse("Sub Main\n  x = " + open + "1" + close + "\nEnd Sub"), 1);
  EXPECT_EQ(LastError(), -9);
  EXPECT_EQ(LastMessage().text, "expression too complex");
  // A nesting within the limit is accepted.
  const std::string fewOpen(100, '('), fewClose(100, ')');
  EXPECT_EQ(Parse("Sub Main\n  x = " + fewOpen + "1" + fewClose + "\nEnd Sub"), 0) << LastError();
}

// The code block of a debugger statement goes to the host through the
// declaration hook; the test destroys it.
std::vector<BiSymbol*>& AnnouncedBlocks() {
  static std::vector<BiSymbol*> blocks;
  return blocks;
}

void RecordBlock(const char* name, BiSymbol* symbol) {
  // Whatever is listed here gets destroyed by the test, so symbols announced under other names are
  // kept out.
  if (std::string(name).rfind("$StmtExpr", 0) == 0) AnnouncedBlocks().push_back(symbol);
}

struct DebuggerCase {
  const char* text;
  int32_t expected;  // the type expected on entry
  int32_t type;      // the type written back
};

TEST_F(GrammarTest, DebuggerStatements) {
  SetDeclarationHooks(RecordBlock, nullptr);
  ASSERT_EQ(Parse("Dim x As Integer, o As Object"), 0) << LastError();
  const DebuggerCase cases[] = {
      {"1 + 2", 0, kTypeInteger},  // an expression
      {"x = 1", 0, kTypeNone},     // an assignment, not a comparison
      {"x", 0, kTypeInteger},
      {"x + 1", kTypeLong, kTypeLong},
      {"If x Then x = 2 Else x = 3", 0, kTypeNone},
  };
  for (const DebuggerCase& c : cases) {
    // A fresh copy for each case, because ParseDebugger overwrites the expected type with the
    // resulting one.
    int32_t type = c.expected;
    EXPECT_EQ(ParseDebugger(c.text, &type), 0) << c.text << ": " << LastError();
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_FALSE(ParseContext.moduleCode) << c.text;
  }
  for (BiSymbol* block : AnnouncedBlocks()) DestroySymbol(block);
  // Emptied at once, because the second round below would otherwise destroy the same blocks again.
  AnnouncedBlocks().clear();

  int32_t type = 0;
  EXPECT_EQ(Parse("Sub S(n)\nEnd Sub\nSub T\nEnd Sub"), 0) << LastError();
  // A Sub with arguments is called; a bare name is an expression.
  for (const char* text : {"S 1", "S(1)"}) {
    type = 0;
    EXPECT_EQ(ParseDebugger(text, &type), 0)
        << text << ": " << LastError() << " " << LastMessage().text;
    EXPECT_EQ(type, kTypeNone) << text;
  }
  for (BiSymbol* block : AnnouncedBlocks()) DestroySymbol(block);
  AnnouncedBlocks().clear();
  EXPECT_EQ(ParseDebugger("x 1", &type), 1);
  EXPECT_EQ(LastError(), -173);
  // T takes no arguments, so its bare name is read as an expression, and a Sub has no value to
  // give.
  EXPECT_EQ(ParseDebugger("T", &type), 1);
  EXPECT_EQ(LastError(), -110);
  EXPECT_EQ(ParseDebugger("Dim y", &type), 1);
  EXPECT_EQ(LastError(), -10);
  EXPECT_EQ(LastMessage().text, "unexpected Dim");
}

}  // namespace
