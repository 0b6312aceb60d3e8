// Snippets of real programs compiled as a module is: the pre-scanned
// declarations first (the preload pass), then the whole text. Each gives
// its first message, 0 when it compiles.
#include <string>

#include "test_compile_fixture.h"

namespace {

struct ProgramCase {
  const char* name;
  const char* text;
  int32_t message;
};

class GrammarProgramTest : public CompileTest,
                           public ::testing::WithParamInterface<ProgramCase> {
protected:
  int32_t FirstMessageOfModule(const std::string& text) {
    BiSymbol* module = NewModule("Program");
    const int32_t message = CompileAsModule(text);
    RemoveModule(module);
    return message;
  }
};

TEST_P(GrammarProgramTest, GivesItsFirstMessage) {
  const ProgramCase& program = GetParam();
  const int32_t number = FirstMessageOfModule(program.text);
  EXPECT_EQ(number, program.message) << (messages().empty() ? "" : messages().front().text);
}

// The parameter and End forms follow the grammar: ByRef and Optional are
// no parameter words, End takes a number only; Line Input takes a list and
// refuses a second variable; subscripts on a scalar meet a plain "(" the
// grammar does not take; a Function named New is no procedure head.
const ProgramCase kPrograms[] = {
    {"ForwardConstant",
     "Const later = early + 1\nConst early = 2\nSub Main\n  x = later\nEnd Sub\n", 0},
    {"CircularConstants", "Const a = b\nConst b = a\nSub Main\n  x = a\nEnd Sub\n", -247},
    {"UndefinedConstant", "Const a = never + 1\nSub Main\n  x = a\nEnd Sub\n", -248},
    {"ConstantOfConstant", "Const a = 2\nConst b = a * 3\nSub Main\n  x = b\nEnd Sub\n", 0},
    {"ValueAsName", "Sub Main\n  Dim value As Integer\n  value = 1\nEnd Sub\n", 0},
    {"SharedIsAKeyword", "Sub Main\n  Dim shared As Integer\nEnd Sub\n", -10},
    {"SecondIsABuiltIn", "Sub Main\n  Dim second As Integer\nEnd Sub\n", -10},
    {"NothingIsAKeyword", "Sub Main\n  Dim Nothing As Integer\nEnd Sub\n", -10},
    {"ByRefParameter", "Sub f(ByRef x As Integer)\nEnd Sub\n", -10},
    {"OptionalParameter", "Sub f(Optional x As Integer)\nEnd Sub\n", -10},
    {"EndWithNumber", "Sub Main\n  End 3\nEnd Sub\n", 0},
    {"EndWithVariable", "Sub Main\n  Dim code As Integer\n  End code\nEnd Sub\n", -10},
    {"SubscriptOnScalar", "Sub Main\n  Dim x As Integer\n  y = x(1)\nEnd Sub\n", -10},
    {"LineInputTwoVariables",
     "Sub Main\n  Dim t As String, f As String\n  Line Input #1, t, f\nEnd Sub\n", -111},
    {"FunctionNamedNew", "Class C\n  Function New() As Integer\n  End Function\nEnd Class\n",
     -10},
};

INSTANTIATE_TEST_SUITE_P(Programs, GrammarProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
