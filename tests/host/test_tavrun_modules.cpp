#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/host_program.h"
#include "tests/host/tavrun_process.h"

// Programs of several source files run by Tavrun and from their images:
// what one module uses of another, in either order of the files; a module
// that does not compile; and what a compile refuses rather than leaving to
// the run.

namespace {

struct Module {
  const char* name;
  const char* text;
};

// Runs the modules through Tavrun, files in the order given, and from the
// program's image, saved and read back: each time the output is the
// expected one and the status 0.
void ExpectRuns(const std::vector<Module>& modules, const std::string& expected) {
  TavrunProcess tavrun;
  std::string list;
  std::vector<std::string> paths;
  for (const Module& module : modules) {
    tavrun.WriteFile(module.name, module.text);
    list += (list.empty() ? "" : "|") + std::string(module.name);
    paths.push_back(tavrun.Directory() + "/" + module.name);
  }
  TavrunOutcome outcome = tavrun.Run({list, "Main", "sample"});
  EXPECT_TRUE(outcome.exited) << list << " ended by signal " << outcome.signal;
  EXPECT_EQ(outcome.status, 0) << list << "\n" << outcome.output << outcome.errors;
  EXPECT_EQ(outcome.output, expected + "Basic Interpreter exits\n") << list;

  HostProgram host(HostOutput::kConsole);
  ::testing::internal::CaptureStdout();
  const bool read = host.Compile(paths) && host.ReloadFromImage();
  const int status = read ? host.Run("Main") : -1;
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(read) << list << " from its image\n" << output;
  EXPECT_EQ(status, 0) << list << " from its image\n" << output;
  EXPECT_EQ(output, expected + "Basic Interpreter exits\n") << list << " from its image";
}

// A Public Const of a later module is read in an earlier one: the constant
// that the pre-scan declared and the one the load declares own one value.
TEST(TavrunModules, AConstantOfALaterModule) {
  const Module main{"main.bas", "Sub Main(): Print LIBNAME: Print Twice(4): End Sub\n"};
  const Module lib{"lib.bas",
                   "Public Const LIBNAME = \"mathlib\"\n"
                   "Function Twice(n As Integer) As Integer\n  Twice = 2 * n\nEnd Function\n"};
  ExpectRuns({main, lib}, "mathlib\n 8 \n");
  ExpectRuns({lib, main}, "mathlib\n 8 \n");
}

// Globals and Publics of every kind declared in a later module are used in
// an earlier one, and the other way round.
TEST(TavrunModules, GlobalsOfALaterModule) {
  const Module user{"user.bas",
                    "Option Base 1\n"
                    "Sub Main()\n"
                    "  counter = 5\n"
                    "  greeting = \"hello\"\n"
                    "  ReDim names(1 To 3)\n"
                    "  names(3) = \"third\"\n"
                    "  totals(2) = 2.5\n"
                    "  pt.x = 4\n"
                    "  Fill\n"
                    "  Print counter; greeting; names(3); totals(2); pt.x; UBound(totals)\n"
                    "End Sub\n"};
  const Module owner{"owner.bas",
                     "Option Base 1\n"
                     "Type Point\n  x As Integer\n  y As Integer\nEnd Type\n"
                     "Global counter As Integer\n"
                     "Global greeting As String\n"
                     "Public names() As String\n"
                     "Public totals(4) As Double\n"
                     "Global pt As Point\n"
                     "Sub Fill()\n  counter = counter + 1\n  greeting = greeting & \"!\"\nEnd Sub\n"};
  const std::string expected = " 6 hello!third 2.5  4  4 \n";
  ExpectRuns({user, owner}, expected);
  ExpectRuns({owner, user}, expected);
}

// A Class and a Type of a later module are used in an earlier one: the
// class's Public members and methods, a Type's members, a derived class.
TEST(TavrunModules, ClassesAndTypesOfALaterModule) {
  const Module user{"user.bas",
                    "Sub Main()\n"
                    "  Dim c As Counter, p As Point\n"
                    "  Set c = New Tally\n"
                    "  c.n = 4\n"
                    "  c.Bump\n"
                    "  p.x = c.n\n"
                    "  Print c.n; p.x; c.label; TypeName(c)\n"
                    "End Sub\n"};
  const Module owner{"owner.bas",
                     "Type Point\n  x As Integer\n  y As Integer\nEnd Type\n"
                     "Class Counter\n"
                     "  Public n As Integer, label As String\n"
                     "  Private stride As Integer\n"
                     "  Sub Bump()\n    n = n + 1\n    label = \"bumped\"\n  End Sub\n"
                     "End Class\n"
                     "Public Class Tally As Counter\nEnd Class\n"
                     "Public total As Long\n"};
  const std::string expected = " 5  5 bumpedTally\n";
  ExpectRuns({user, owner}, expected);
  ExpectRuns({owner, user}, expected);
}

// A module that fails to compile leaves the program without its
// declarations: the entry is not run, whichever module holds it.
TEST(TavrunModules, AModuleThatFailsToCompileStopsTheRun) {
  TavrunProcess tavrun;
  tavrun.WriteFile("m1.bas", "Sub Main()\n  Dim k As Long\n  k = Helper()\n  Print k\nEnd Sub\n");
  tavrun.WriteFile("m2.bas", "Function Helper() As Long\n  Helper = 3 +\nEnd Function\n");
  for (const char* list : {"m1.bas|m2.bas", "m2.bas|m1.bas"}) {
    TavrunOutcome outcome = tavrun.Run({list, "Main", "sample"});
    EXPECT_EQ(outcome.status, 3) << list << "\n" << outcome.output;
    EXPECT_EQ(outcome.output,
              "Error: -10:unexpected 'end of line'\n"
              "m2.bas: line: 2, column: 15, length: 0\n\n"
              "Entry point not found\n")
        << list;
  }
}

// The Print method takes at most 253 values (the count, two per item and
// the line end): a Print of 126 items is refused at its keyword when it
// compiles, not when it runs.
TEST(TavrunModules, APrintOfMoreItemsThanACallPassesIsRefused) {
  TavrunProcess tavrun;
  std::string text = "Sub Main()\n  Print 0";
  for (int i = 1; i < 126; ++i) text += "; " + std::to_string(i);
  tavrun.WriteFile("x.bas", text + "\nEnd Sub\n");
  TavrunOutcome outcome = tavrun.Run({"x.bas", "Main", "sample"});
  EXPECT_EQ(outcome.status, 3) << outcome.output;
  EXPECT_EQ(outcome.output,
            "Error: -111:too many actual arguments in procedure call\n"
            "x.bas: line: 2, column: 3, length: 5\n\n"
            "Entry point not found\n");
}

}  // namespace
