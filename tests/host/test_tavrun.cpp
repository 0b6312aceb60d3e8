#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/host/tavrun_process.h"

// The console host as a user runs it: its command line, its file list, its
// exit statuses and its signals.

namespace {

constexpr const char* kUsage =
    "Tavrun  \"file1|file2\"  ProcName DBName \n"
    "examples:   Tavrun  x.bas main sample\n"
    "            Tavrun  \"x.bas|y.bas\"  main sample\n";

constexpr const char* kGreeting = "Sub Main()\n  MsgBox \"Hello\", 64, \"Greeting\"\nEnd Sub\n";

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Tavrun, TooFewArgumentsOrRunFirstPrintTheUsage) {
  TavrunProcess tavrun;
  for (const auto& arguments : {std::vector<std::string>{},
                                std::vector<std::string>{"x.bas", "Main"},
                                std::vector<std::string>{"-run", "a", "b"}}) {
    TavrunOutcome outcome = tavrun.Run(arguments);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, kUsage);
  }
}

// MsgBox shows on the console; the default button answers without a
// terminal; the run ends with message 1615.
TEST(Tavrun, RunsTheEntryToItsEnd) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kGreeting);
  TavrunOutcome outcome = tavrun.Run({"x.bas", "main", "sample"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, "(i) Greeting\nHello\n[OK]\nBasic Interpreter exits\n");
}

// y.bas is missing: x.bas and an empty y.bas are preloaded, the load pass
// reports that y.bas cannot be read, and the entry still runs.
TEST(Tavrun, AMissingSecondFileIsReportedAndTheEntryStillRuns) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kGreeting);
  TavrunOutcome outcome = tavrun.Run({"x.bas|y.bas", "Main", "sample"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_TRUE(Holds(outcome.output, "y.bas")) << outcome.output;
  EXPECT_TRUE(Holds(outcome.output, "Hello\n[OK]\nBasic Interpreter exits\n")) << outcome.output;
}

// An object file named as a source file is not compiled; the sources run.
TEST(Tavrun, AnObjectFileNamedAsASourceIsNotCompiled) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kGreeting);
  tavrun.WriteFile("y.bof", std::string("QUNDA\0\0\0\x01", 9));
  TavrunOutcome outcome = tavrun.Run({"x.bas|y.bof", "Main", "sample"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_TRUE(Holds(outcome.output, "y.bof is an object file")) << outcome.output;
  EXPECT_FALSE(Holds(outcome.output, "-157")) << outcome.output;
  EXPECT_TRUE(Holds(outcome.output, "Hello\n[OK]\nBasic Interpreter exits\n")) << outcome.output;
}

// Names separated by blanks and "|", empty names between separators skipped.
TEST(Tavrun, FileNamesAreSeparatedByBarsAndBlanks) {
  TavrunProcess tavrun;
  tavrun.WriteFile("a.bas", "Sub Main()\n  MsgBox \"\" & Twice(21)\nEnd Sub\n");
  tavrun.WriteFile("b.bas", "Function Twice(n As Integer) As Integer\n  Twice = 2 * n\nEnd Function\n");
  TavrunOutcome outcome = tavrun.Run({"||a.bas| |b.bas|", "Main", "sample"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output, "\n42\n[OK]\nBasic Interpreter exits\n");
}

// Only the first 100 names are compiled: an entry in the 100th runs, one in
// the 101st is not found.
TEST(Tavrun, OnlyTheFirstHundredFilesAreCompiled) {
  TavrunProcess tavrun;
  std::string list;
  for (int i = 1; i <= 101; ++i) {
    std::string name = "m" + std::to_string(i) + ".bas";
    tavrun.WriteFile(name, "Sub Entry" + std::to_string(i) + "()\n  MsgBox \"in " +
                               std::to_string(i) + "\"\nEnd Sub\n");
    list += (i > 1 ? "|" : "") + name;
  }
  TavrunOutcome hundredth = tavrun.Run({list, "Entry100", "sample"});
  EXPECT_EQ(hundredth.status, 0) << hundredth.output;
  EXPECT_TRUE(Holds(hundredth.output, "in 100\n")) << hundredth.output;

  TavrunOutcome beyond = tavrun.Run({list, "Entry101", "sample"});
  EXPECT_EQ(beyond.status, 3);
  EXPECT_EQ(beyond.output, "Entry point not found\n");
  EXPECT_TRUE(Holds(beyond.errors, "only the first 100 source files are compiled, 1 left out\n")) << beyond.errors;
}

TEST(Tavrun, AnUnknownEntryExitsWithThree) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kGreeting);
  TavrunOutcome outcome = tavrun.Run({"x.bas", "Nowhere", "sample"});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.output, "Entry point not found\n");
}

// The run-time error shows in a message box, and the run ends with 4.
TEST(Tavrun, ARunTimeErrorEndsTheRunWithFour) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", "Sub Main()\n  Dim a As Integer\n  a = 1 \\ a\nEnd Sub\n");
  TavrunOutcome outcome = tavrun.Run({"x.bas", "Main", "sample"});
  EXPECT_EQ(outcome.status, 4);
  EXPECT_TRUE(Holds(outcome.output, "Runtime Error\n")) << outcome.output;
  EXPECT_TRUE(Holds(outcome.output, "line (3)")) << outcome.output;
  EXPECT_TRUE(Holds(outcome.output, "[OK]\nError in Evaluate\n")) << outcome.output;
  EXPECT_FALSE(Holds(outcome.output, "Basic Interpreter exits")) << outcome.output;
}

// A failed Assert names its statement on the error stream, without the
// separator of the statement that follows on its line, and raises 17.
TEST(Tavrun, AFailedAssertNamesItsStatement) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas",
                   "Sub Main()\n  Dim a As Integer\n  a = 3\n  Assert a = 2: Print \"x\"\nEnd Sub\n");
  TavrunOutcome outcome = tavrun.Run({"x.bas", "Main", "sample"});
  EXPECT_EQ(outcome.status, 4);
  EXPECT_EQ(outcome.errors, "The following assertion failed in x.bas at line 4: a = 2\n");
  EXPECT_FALSE(Holds(outcome.output, "x\n")) << outcome.output;
}

// An entry that takes arguments cannot be run from the command line: the
// run fails, saying why, and nothing of the entry runs (also where its
// parameters have default values).
TEST(Tavrun, AnEntryWithParametersFailsTheRunSayingWhy) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", "Sub Main(n As Integer)\n  MsgBox \"\" & n\nEnd Sub\n"
                            "Sub Maybe(n As Integer = 0)\n  MsgBox \"ran\"\nEnd Sub\n");
  for (const char* entry : {"Main", "maybe"}) {
    SCOPED_TRACE(entry);
    TavrunOutcome outcome = tavrun.Run({"x.bas", entry, "sample"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.output, std::string(entry == std::string("Main") ? "Main" : "Maybe") +
                                  " declares parameters, but the entry that Tavrun runs takes none\n"
                                  "Error in Evaluate\n");
  }
}

// Environ$ by index, InputBox$ and MsgBox reach the host's routines: the
// entries of the environment block in order, an empty String past its end,
// error 5 beyond 255, the default text and the default button without a
// terminal.
TEST(Tavrun, HostBuiltInsAnswer) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas",
                   "Sub Main()\n"
                   "  MsgBox Environ$(1) & \" \" & Environ$(2) & \" [\" & Environ$(3) & \"]\"\n"
                   "  On Error Resume Next\n"
                   "  Dim e As String\n"
                   "  e = Environ$(256)\n"
                   "  MsgBox \"error \" & Err\n"
                   "  MsgBox \"got \" & InputBox$(\"Name?\", \"Ask\", \"Bob\")\n"
                   "  MsgBox \"answer \" & MsgBox(\"Sure?\", 4)\n"
                   "End Sub\n");
  TavrunOutcome outcome = tavrun.Run({"x.bas", "Main", "sample"}, {"FIRST=1", "SECOND=two"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output,
            "\nFIRST=1 SECOND=two []\n[OK]\n"
            "\nerror 5\n[OK]\n"
            "Ask\nName?\n> Bob\n[OK]   Cancel \n"
            "\ngot Bob\n[OK]\n"
            "\nSure?\n[Yes]   No \n"
            "\nanswer 6\n[OK]\n"
            "Basic Interpreter exits\n");
}

// In a UTF-8 locale the input dialog keeps 254 bytes of whole characters:
// 84 of a default of 300 three-byte characters. A Yes/No/Cancel box with
// its question icon, on no terminal, shows its default and goes on.
TEST(Tavrun, TheInputIsCutByBytesAndABoxTakesItsDefault) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas",
                   "Sub Main()\n"
                   "  Dim d As String, i As Integer\n"
                   "  For i = 1 To 300\n"
                   "    d = d & \"\xE2\x82\xAC\"\n"
                   "  Next\n"
                   "  MsgBox \"length \" & Len(InputBox$(\"P\", \"T\", d))\n"
                   "  MsgBox \"answer \" & MsgBox(\"Hi\", 35, \"T\")\n"
                   "End Sub\n");
  TavrunOutcome outcome = tavrun.Run({"x.bas", "Main", "sample"}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_TRUE(Holds(outcome.output, "\nlength 84\n[OK]\n")) << outcome.output;
  EXPECT_TRUE(Holds(outcome.output,
                    "(?) T\nHi\n[Yes]   No    Cancel \n\nanswer 6\n[OK]\n"
                    "Basic Interpreter exits\n"))
      << outcome.output;
}

constexpr const char* kWaiting =
    "Sub Main()\n"
    "  Dim n As Long\n"
    "  MsgBox \"started\"\n"
    "  Do While Dir$(\"stop.flag\") = \"\"\n"
    "  Loop\n"
    "  For n = 1 To 100000\n"
    "  Next n\n"
    "  MsgBox \"done\"\n"
    "End Sub\n";

// SIGINT ends the run: status 1, without message 1615.
TEST(Tavrun, AnInterruptEndsTheRunWithOne) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kWaiting);
  TavrunOutcome outcome =
      tavrun.RunAndSignal({"x.bas", "Main", "sample"}, "started\n[OK]\n", SIGINT);
  EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.output, "\nstarted\n[OK]\n");
}

// SIGTERM too ends the run through the guard.
TEST(Tavrun, ATerminationEndsTheRunWithOne) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kWaiting);
  TavrunOutcome outcome =
      tavrun.RunAndSignal({"x.bas", "Main", "sample"}, "started\n[OK]\n", SIGTERM);
  EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;
  EXPECT_EQ(outcome.status, 1);
}

void CreateStopFlag(const TavrunProcess& tavrun) { tavrun.WriteFile("stop.flag", "stop"); }

// SIGQUIT asks for a user break, which the host passes over: the run goes
// on to its end.
TEST(Tavrun, AQuitSignalDoesNotEndTheRun) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kWaiting);
  TavrunOutcome outcome = tavrun.RunAndSignal({"x.bas", "Main", "sample"}, "started\n[OK]\n",
                                              SIGQUIT, CreateStopFlag);
  EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, "\nstarted\n[OK]\n\ndone\n[OK]\nBasic Interpreter exits\n");
}

}  // namespace
