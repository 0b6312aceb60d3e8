// Classes that inherit without a constructor of their own: the class gets
// the constructor an empty Sub New would give it, declared by the preload
// pass and defined by the load pass, so that New builds the base parts.
#include <string>

#include "symbols/biresolveclass.h"
#include "test_compile_fixture.h"

namespace {

constexpr const char* kBase =
    "Class Pal\n"
    "  Private m As String\n"
    "  Sub SetIt(x As String)\n"
    "    m = x\n"
    "  End Sub\n"
    "End Class\n";

class InheritanceTest : public CompileTest {
protected:
  static BiSymbol* ClassNamed(const char* name) {
    return FindClass(name, nullptr, false, false, nullptr);
  }

  static BiSymbol* ConstructorOf(const char* name) {
    BiSymbol* classSymbol = ClassNamed(name);
    return classSymbol ? classSymbol->kindWords.type.constructor : nullptr;
  }
};

TEST_F(InheritanceTest, OnlyAClassWithBasePartsAndNoConstructorGetsOne) {
  ASSERT_EQ(CompileAsModule(std::string(kBase) +
                            "Class Kid As Pal\nEnd Class\n"
                            "Class Grandkid As Kid\n  Public Age As Integer\nEnd Class\n"
                            "Class Own As Pal\n  Public Made As Integer\n"
                            "  Sub New()\n    Made = 1\n  End Sub\nEnd Class\n"
                            "Sub Main()\n  Dim g As New Grandkid\n  g.SetIt \"one\"\nEnd Sub\n"),
            0)
      << messages().front().text;
  EXPECT_EQ(ConstructorOf("Pal"), nullptr) << "a class without bases stays as written";
  for (const char* name : {"Kid", "Grandkid", "Own"}) {
    SCOPED_TRACE(name);
    BiSymbol* constructor = ConstructorOf(name);
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(constructor->kind, kSymbolProcedure);
    EXPECT_NE(constructor->kindWords.procedure.code, nullptr);
    EXPECT_EQ(constructor->kindWords.procedure.parameterCount, 0);
    EXPECT_EQ(constructor->typeSymbol, ClassNamed(name));
  }
}

TEST_F(InheritanceTest, ThePreloadPassDeclaresTheConstructorTheLoadPassDefines) {
  const std::string text = std::string(kBase) + "Class Kid As Pal\nEnd Class\n";
  char* reduced = PreScanDeclarations(text.c_str());
  ASSERT_NE(reduced, nullptr);
  {
    PreloadPass preload;
    EXPECT_EQ(Compile(reduced), kCompileDone);
  }
  ZuFree(reduced);
  BiSymbol* declared = ConstructorOf("Kid");
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(declared->kind, kSymbolRoutine);
  EXPECT_EQ(Compile(text), kCompileDone);
  EXPECT_TRUE(messages().empty()) << messages().front().text;
  EXPECT_EQ(ConstructorOf("Kid"), declared);
  EXPECT_EQ(declared->kind, kSymbolProcedure);
  EXPECT_NE(declared->kindWords.procedure.code, nullptr);
}

// A base whose constructor needs arguments cannot be built by an empty
// Sub New: the message the written form gives, at the class header.
TEST_F(InheritanceTest, ABaseConstructorNeedingArgumentsIsReportedAtTheClass) {
  const std::string base = "Class Pal\n  Sub New(x As String)\n  End Sub\nEnd Class\n";
  BiSymbol* module = NewModule("Written");
  const int32_t written =
      CompileAsModule(base + "Class Kid As Pal\n  Sub New()\n  End Sub\nEnd Class\n");
  RemoveModule(module);
  ASSERT_NE(written, 0);

  module = NewModule("Supplied");
  EXPECT_EQ(CompileAsModule(base + "Rem the class\nClass Kid As Pal\nEnd Class\n"), written);
  RemoveModule(module);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().front().position.line, 6);
  EXPECT_EQ(messages().front().position.column, 7);
}

}  // namespace
