/*
 * Exercises the build entry, Tavrun with "-build", through its result code, the signature records
 * it fills, the object file it writes and the program it leaves in the interpreter. Most tests go
 * through the fixture's Build, which writes the sources and assembles the argument list. Tests
 * that need a list Build cannot produce, such as another option or a bad target directory, call
 * Tavrun themselves. One test also runs a built procedure, to see that a later build does not
 * disturb it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ziprogram.h"
#include "tests/adapter/procedure_fixture.h"

namespace {

using BuildTest = ProcedureTest;

std::string Text(const EntrySignature& signature) { return signature.text; }
std::string Flags(const EntrySignature& signature) {
  // The length is passed explicitly, so exactly one flag character per parameter is compared,
  // whatever follows in the array.
  return std::string(signature.stringFlags, static_cast<size_t>(signature.parameterCount));
}

TEST_F(BuildTest, FillsTheSignatureOfEachEntryItFinds) {
  // The parameters cover the cases of the signature text: v has no type and is reported as
  // variant, and Str10, a record with a single fixed string, is reported as string*10. Only the
  // plain String parameter s gets the flag 1; both arrays get 0.
  const char* source =
      "Type Str10\n  s As String * 10\nEnd Type\n"
      "Function F(s As String, n As Integer, v)\nEnd Function\n"
      "Sub G(a() As Long, b() As Str10, d As Double, c As Currency)\nEnd Sub\n";
  std::vector<EntrySignature> signatures;
  // Records keep the positions of the entry list, so F is at index 1 and G at 2 although "Missing"
  // is not found. Build fills each record with 'u' beforehand, which makes an untouched one
  // recognizable.
  ASSERT_EQ(Build({{"a.bas", source}}, {"Missing", "F", "G"}, "lib", &signatures), 0);
  ASSERT_EQ(signatures.size(), 3u);
  // The record of an entry that is not found stays as it was.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&signatures[0]), sizeof(EntrySignature)),
            std::string(sizeof(EntrySignature), 'u'));
  EXPECT_EQ(signatures[1].parameterCount, 3);
  EXPECT_EQ(Flags(signatures[1]), "100");
  EXPECT_EQ(Text(signatures[1]), "string, integer, variant");
  EXPECT_EQ(signatures[2].parameterCount, 4);
  EXPECT_EQ(Flags(signatures[2]), "0000");
  EXPECT_EQ(Text(signatures[2]), "Array(long), Array(string*10), double, currency");
  EXPECT_TRUE(Exists("lib.bof"));
  // The modules are unloaded again; the program stays, named after the
  // first entry.
  ZiProgramDecl* program = Interp()->FindProgram(ZuString("Missing"), nullptr, false);
  // The name comes from the entry list and not from what was found: "Missing" exists in no source.
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->Module(ZuString("a.bas"), false, 0, 0), nullptr);
}

TEST_F(BuildTest, CompilesTheListAsOneProgram) {
  std::vector<EntrySignature> signatures;
  // A calls B, which only the second source defines, so the build succeeds only if both are
  // compiled together.
  ASSERT_EQ(Build({{"a.bas", "Sub A(x As Long)\n  B x\nEnd Sub\n"},
                   {"b.bas", "Sub B(y As Long)\nEnd Sub\n"}},
                  {"A", "B"}, "lib", &signatures),
            0);
  EXPECT_EQ(Text(signatures[0]), "long");
  EXPECT_EQ(Text(signatures[1]), "long");
}

TEST_F(BuildTest, ASyntaxErrorFailsTheBuildWithoutAnObjectFile) {
  std::string printed;
  // The assignment has no right-hand side, which is the syntax error.
  EXPECT_EQ(Build({{"a.bas", "Sub A()\n  x = \nEnd Sub\n"}}, {"A"}, "lib", nullptr, &printed), 1560);
  EXPECT_FALSE(Exists("lib.bof"));
  EXPECT_NE(printed.find("Syntax Error found. Remote build with build log to see exact error in log.\n"
                         "(Note: Line number referenced in syntax errors refers to line number in file.\n"
                         " It may not corresponds to line number in code editor)\n"),
            std::string::npos)
      << printed;
  // A later build of the same name starts afresh.
  EXPECT_EQ(Build({{"a.bas", "Sub A()\nEnd Sub\n"}}, {"A"}, "lib"), 0);
}

TEST_F(BuildTest, RefusesWhatTheRecordsCannotHold) {
  std::string parameters;
  // Gives "p0 As Long, p1 As Long" and so on up to p90, 91 parameters in all.
  for (int i = 0; i < 91; ++i) parameters += (i ? ", p" : "p") + std::to_string(i) + " As Long";
  EXPECT_EQ(Build({{"a.bas", "Sub Wide(" + parameters + ")\nEnd Sub\n"}}, {"Wide"}, "lib"), 1563);
  EXPECT_FALSE(Exists("lib.bof"));
  // No entry of the list is found here, which fails the build; a single missing one beside others
  // that exist does not, as the first test shows.
  EXPECT_EQ(Build({{"a.bas", "Sub A()\nEnd Sub\n"}}, {"Nothing"}, "lib"), 1560);
}

TEST_F(BuildTest, AFailedArchiveFailsTheBuild) {
  std::string list = "a.bas";
  WriteFile("a.bas", "Sub A()\nEnd Sub\n");
  // This directory is never created, so the object file cannot be opened. Build would pass the
  // fixture's own directory, hence the direct call.
  std::string target = Path("missing");
  std::vector<std::string> texts = {"Tavrun", "-build", list, "db", target, "lib"};
  std::vector<char*> arguments;
  // The pointers lead into the strings of texts, so texts must stay alive and unchanged until the
  // call returns.
  for (std::string& text : texts) arguments.push_back(text.data());
  char entry[] = "A";
  // The null pointer ends the entry list; the single record below matches its single entry.
  char* entries[] = {entry, nullptr};
  EntrySignature signature;
  testing::internal::CaptureStdout();
  int result = Tavrun(arguments.data(), entries, &signature, nullptr, nullptr);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 1642);
  EXPECT_EQ(printed, "Error: unable to open file <" + target + "/lib.bof> for output\n");
  // The build's reason names the program and why its file was not written.
  EXPECT_EQ(std::string(TavrunFirstError()), "Error: unable to archve program <A>: No such file or directory");
}

TEST_F(BuildTest, ABuildLeavesTheRunPathsProgramAlone) {
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Sub P(ind() As Integer, ca As Ca)\n  ca.code = 1\nEnd Sub\n"}},
                  {"P"}, "lib"),
            0);
  // P declares only the indicator array and the Ca record, so both areas describe no variables.
  Area in(0), out(0);
  sqlca ca;
  SqlcaClear(&ca);
  // This first call runs P from "lib" before the second build makes a program that is also named
  // P.
  Call(Block("P", "lib"), in.area(), out.area(), &ca);
  ASSERT_EQ(ca.sqlcode, 1);
  // Another library whose first entry has the same name.
  ASSERT_EQ(Build({{"n.bas", std::string(kSqlcaType) +
                                 "Sub P(ind() As Integer, ca As Ca)\n  ca.code = 2\nEnd Sub\n"}},
                  {"P"}, "other"),
            0);
  SqlcaClear(&ca);
  // Still 1 and not 2: the block names "lib", and the build of "other" must not have replaced the
  // program that this call runs. The SQLCA is cleared first so that the 1 cannot be left over from
  // the earlier call.
  Call(Block("P", "lib"), in.area(), out.area(), &ca);
  EXPECT_EQ(ca.sqlcode, 1);
}

TEST_F(BuildTest, AnUnknownOptionIsRefused) {
  std::vector<std::string> texts = {"Tavrun", "-run", "a.bas", "db", directory_, "lib"};
  std::vector<char*> arguments;
  for (std::string& text : texts) arguments.push_back(text.data());
  char entry[] = "A";
  char* entries[] = {entry, nullptr};
  // The refusal has its own code, 1536, and is expected even though no signature records are
  // passed.
  EXPECT_EQ(Tavrun(arguments.data(), entries, nullptr, nullptr, nullptr), 1536);
}

}  // namespace

namespace {

using BuildListTest = ProcedureTest;

// Module names without ".bas" in the compile list: the modules take the
// names of the files found, and are unloaded by them.
TEST_F(BuildListTest, ModulesNamedWithoutTheirExtensionAreUnloadedByTheFilesNames) {
  WriteFile("a.bas", "Sub A()\nEnd Sub\n");
  WriteFile("b.bas", "Sub B()\nEnd Sub\n");
  // The list is written by hand because Build uses the same names for the files and for the list,
  // while here "a" and "b" must be resolved to a.bas and b.bas.
  std::vector<std::string> texts = {"Tavrun", "-build", "a|b", "db", directory_, "lib"};
  std::vector<char*> arguments;
  for (std::string& text : texts) arguments.push_back(text.data());
  std::string entry = "A";
  char* entries[] = {entry.data(), nullptr};
  EntrySignature signature;
  testing::internal::CaptureStdout();
  int result = Tavrun(arguments.data(), entries, &signature, nullptr, nullptr);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0) << printed;
  EXPECT_TRUE(Exists("lib.bof"));
  ZiProgramDecl* program = Interp()->FindProgram(ZuString("A"), nullptr, false);
  ASSERT_NE(program, nullptr);
  // The look-up uses the full file names, since a module left loaded would be registered under
  // those.
  EXPECT_EQ(program->Module(ZuString("a.bas"), false, 0, 0), nullptr);
  EXPECT_EQ(program->Module(ZuString("b.bas"), false, 0, 0), nullptr);
}

}  // namespace
