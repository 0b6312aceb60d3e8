/*
 * Checks the calls that the drawing statements build on an object. A test declares a method on the
 * Canvas class with DrawingMethod, passes operands to the statement's builder, and reads the
 * finished call back through Arguments. The method must be declared before its statement is built,
 * because the builder looks it up in the object's class.
 */
#include "test_stmt_fixture.h"

#include <bit>

// Circle, PSet, Line and Scale: calls of the object's method with every
// argument in place, the omitted ones supplied.

namespace {

class GraphicsTest : public StatementTest {
protected:
  void SetUp() override {
    StatementTest::SetUp();
    Begin("P");
    form_ = Class("Canvas");
    object_ = Variable("c", kTypeObject, form_);
  }

  // A method of the canvas taking its drawing arguments: "I" an optional
  // Integer step or box (default 0), "S" a Single ("s" optional, default
  // 7), "L" an optional Long color (default 0).
  BiSymbol* DrawingMethod(const char* name, const char* parameters) {
    BiSymbol* method = Method(form_, name, kTypeNone);
    const int16_t noStep = 0;
    const int32_t noColor = 0;
    const float seven = 7;
    int index = 0;
    for (const char* p = parameters; *p; ++p) {
      const std::string parameter = "p" + std::to_string(index++);
      const int32_t type = *p == 'I' ? kTypeInteger : *p == 'L' ? kTypeLong : kTypeSingle;
      // Only a capital S gets no default, so the parameter is required; the other letters point at
      // the value a left-out argument takes.
      Parameter(method, parameter.c_str(), type, false,
                *p == 'S'   ? nullptr
                : *p == 's' ? static_cast<const void*>(&seven)
                : *p == 'I' ? static_cast<const void*>(&noStep)
                            : static_cast<const void*>(&noColor));
    }
    return method;
  }

  // The arguments the call passes, in order, after the object; a missing
  // argument shows as the default the call builder put in its place.
  static std::string Arguments(const ParseNode* call) {
    std::string text;
    // The call keeps its arguments last to first, so counting down restores the order of the
    // parameters. Using i - 1 as the index lets the unsigned counter stop at zero.
    for (uint32_t i = call->childCount; i > 0; --i) {
      const ParseNode* argument = call->children[i - 1];
      if (argument->type == kTypeObject) continue;
      if (!text.empty()) text += ", ";
      switch (argument->kind) {
        case ConstantKind(kTypeInteger): text += std::to_string(argument->value.integer); break;
        case ConstantKind(kTypeLong): text += std::to_string(argument->value.longValue) + "&"; break;
        case ConstantKind(kTypeSingle): {
          const float value = argument->value.single;
          // The comparison is with the exact bits of the Single, since a value rounded by
          // std::to_string could hide a slightly different constant.
          text += value == std::bit_cast<float>(0x40C90FDBu) ? "2pi" : std::to_string(value);
          break;
        }
        default: text += Shape(argument);
      }
    }
    return text;
  }

  ParseNode* Object() const { return Read(object_); }

  BiSymbol* form_ = nullptr;
  BiSymbol* object_ = nullptr;
};

TEST_F(GraphicsTest, CircleSuppliesColorAnglesAndAspect) {
  DrawingMethod("Circle", "ISSSLSSS");
  ParseNode* call = BuildCircle(Object(), Keyword(kTokenCircle), false, Int(0), Int(0), Int(5), nullptr);
  EXPECT_EQ(call->type, kTypeNone);
  // Only the color has a default in the method. The angles 0 and 2pi and the aspect 1 belong to
  // required parameters, so the Circle builder has to supply them.
  EXPECT_EQ(Arguments(call), "0, 0.000000, 0.000000, 5.000000, 0&, 0.000000, 2pi, 1.000000");
}

TEST_F(GraphicsTest, CircleOptionsGivenOrLeftOut) {
  DrawingMethod("Circle", "ISSSLSSS");
  // The options are color, start angle and end angle. Both the Missing entry in the middle and the
  // aspect cut off at the end are filled in.
  ParseNode* options = Chain({Int(4), Missing(), Int(3)});
  ParseNode* call = BuildCircle(Object(), Keyword(kTokenCircle), true, Int(1), Int(2), Int(5), options);
  EXPECT_EQ(Arguments(call), "1, 1.000000, 2.000000, 5.000000, 4&, 0.000000, 3.000000, 1.000000");
}

TEST_F(GraphicsTest, PSetLineAndScale) {
  DrawingMethod("PSet", "ISSL");
  DrawingMethod("Line", "IssISSLI");
  DrawingMethod("Scale", "sSSS");
  EXPECT_EQ(Arguments(BuildPSet(Object(), Keyword(kTokenPSet), true, Int(1), Int(2), nullptr)),
            "1, 1.000000, 2.000000, 0&");
  // The null start point shows as 7, the default of the two "s" parameters. The two step flags are
  // separate, 0 for the start and 1 for the end.
  EXPECT_EQ(Arguments(BuildLine(Object(), Keyword(kTokenLine), false, nullptr, nullptr, true, Int(3),
                                Int(4), Int(9), 2)),
            "0, 7.000000, 7.000000, 1, 3.000000, 4.000000, 9&, 2");
  // Without operands the first coordinate takes its declared default 7, while the three required
  // ones are filled with 0.
  EXPECT_EQ(Arguments(BuildScale(Object(), Keyword(kTokenScale), nullptr)),
            "7.000000, 0.000000, 0.000000, 0.000000");
}

TEST_F(GraphicsTest, DrawingNeedsAnObjectWithTheMethod) {
  BiSymbol* number = Variable("n", kTypeInteger);
  EXPECT_EQ(ErrorOf([&] {
              BuildPSet(Read(number), Keyword(kTokenPSet), false, Int(1), Int(2), nullptr);
            }),
            424);
  EXPECT_EQ(ErrorOf([] { BuildScale(nullptr, Keyword(kTokenScale), nullptr); }), 424);
  // This has to come before PSet is declared below, as 422 reports that the class lacks the
  // method.
  EXPECT_EQ(ErrorOf([&] { BuildPSet(Object(), Keyword(kTokenPSet), false, Int(1), Int(2), nullptr); }),
            422);
  DrawingMethod("PSet", "ISSL");
  BiSymbol* text = Variable("t", kTypeString);
  EXPECT_EQ(ErrorOf([&] {
              BuildPSet(Object(), Keyword(kTokenPSet), false, Read(text), Int(2), nullptr);
            }),
            -118);
}

}  // namespace
