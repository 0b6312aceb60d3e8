/*
 * Drives compiled procedures through the adapter's run path: a test builds source into an object
 * file, names it in a block of text, makes the call and reads the outcome from the SQLCA. The
 * loaded program, the environment variables and the registered host routines outlast a single
 * call, so the order of calls in a test matters and changed settings are put back. The last tests
 * check two small services, token splitting and temporary files, without a program.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "adapter/consolebuiltins.h"
#include "dbclient/sqlcodes.h"
#include "foundation/zualloc.h"
#include "foundation/zuerrlog.h"
#include "interpreter/bibuiltin.h"
#include "tests/adapter/procedure_fixture.h"
#include "values/bistringvalue.h"

namespace {

using RunPathTest = ProcedureTest;

// Gives a procedure P that does nothing but store the number in the SQLCA, so sqlcode tells which
// build ran: CodeProcedure(2) leaves 2.
std::string CodeProcedure(int code) {
  return std::string(kSqlcaType) + "Sub P(ind() As Integer, ca As Ca)\n  ca.code = " +
         std::to_string(code) + "\nEnd Sub\n";
}

}  // namespace

TEST_F(RunPathTest, AReplacedObjectFileIsReadAgainWithinTheSameSecond) {
  ASSERT_EQ(Build({{"m.bas", CodeProcedure(1)}}, {"P"}, "lib"), 0);
  Area in(0), out(0);
  sqlca ca;
  SqlcaClear(&ca);
  ASSERT_EQ(Call(Block("P", "lib"), in.area(), out.area(), &ca), 1);
  EXPECT_EQ(ca.sqlcode, 1);
  struct stat before;
  ASSERT_EQ(stat(Path("lib.bof").c_str(), &before), 0);

  ASSERT_EQ(Build({{"m.bas", CodeProcedure(2)}}, {"P"}, "lib"), 0);
  // The new file carries the old file's second (a rebuild within it).
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  // Moves only the nanoseconds, wrapping 999999999 to 0 to stay in the valid range. After a wrap
  // the new time is the earlier one, so a changed file has to be recognised by a difference, not
  // by being newer.
  times[1].tv_nsec = (before.st_mtim.tv_nsec + 1) % 1000000000;
  ASSERT_EQ(utimensat(AT_FDCWD, Path("lib.bof").c_str(), times, 0), 0);
  SqlcaClear(&ca);
  ASSERT_EQ(Call(Block("P", "lib"), in.area(), out.area(), &ca), 1);
  EXPECT_EQ(ca.sqlcode, 2);
  // An unchanged file is not read again: the loaded program runs.
  void* loaded = programWord_;
  SqlcaClear(&ca);
  ASSERT_EQ(Call(Block("P", "lib"), in.area(), out.area(), &ca), 1);
  EXPECT_EQ(programWord_, loaded);
}

// The host's MsgBox raises SIGFPE, as a fault in native code would.
int16_t RaiseFloatingPointSignal(BiString text, int32_t, BiString title) {
  // Both strings are released before the signal is raised, because the run ends there and control
  // does not come back to free them.
  FreeTemporaryString(text.text, text.length);
  FreeTemporaryString(title.text, title.length);
  raise(SIGFPE);
  return 0;
}

// Does nothing; the tests only compare its address to see whose handler is installed.
void TestFloatingPointHandler(int) {}

// Outside a procedure worker the host's handlers are its own outside a run.
TEST_F(RunPathTest, ASignalEndsTheRunWith1561AndPutsTheHandlersBack) {
  // MsgBox stands before the assignment, so a sqlcode of 3 would reveal that the procedure went on
  // after the signal.
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Sub P(ind() As Integer, ca As Ca)\n  MsgBox \"x\"\n  ca.code = 3\nEnd Sub\n"}},
                  {"P"}, "lib"),
            0);
  struct sigaction mine = {}, saved = {};
  mine.sa_handler = TestFloatingPointHandler;
  sigaction(SIGFPE, &mine, &saved);
  // Registering returns the previous routines, so an empty set is registered just to obtain them.
  // The copy then differs in msgBox alone, and the original goes back after the call.
  BuiltInHostRoutines host = RegisterHostBuiltIns({});
  BuiltInHostRoutines raising = host;
  raising.msgBox = RaiseFloatingPointSignal;
  RegisterHostBuiltIns(raising);
  Area in(0), out(0);
  sqlca ca;
  SqlcaClear(&ca);
  // The result is kept and checked later, so that the host's routines are restored even if a check
  // fails.
  int result = Call(Block("P", "lib"), in.area(), out.area(), &ca);
  RegisterHostBuiltIns(host);
  struct sigaction after = {};
  // A null new action only reads the handler in force.
  sigaction(SIGFPE, nullptr, &after);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ca.sqlcode, kSqlcodeProcedureAbended);
  EXPECT_EQ(std::string(ca.sqlerrmc), "1561 signal SIGFPE in P (Floating point exception)");
  EXPECT_EQ(after.sa_handler, TestFloatingPointHandler);
  // The signal that ended the run is not left blocked.
  sigset_t blocked;
  // With a null set this call changes nothing and only reports the mask. A signal left blocked
  // would not reach a handler the next time.
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_EQ(sigismember(&blocked, SIGFPE), 0);
  // The program was dropped; the next call reads it afresh and runs. A run
  // that ends well puts the host's handler back too.
  EXPECT_EQ(Adapter().currentProgram, nullptr);
  ASSERT_EQ(Build({{"m.bas", CodeProcedure(4)}}, {"P"}, "lib"), 0);
  SqlcaClear(&ca);
  EXPECT_EQ(Call(Block("P", "lib"), in.area(), out.area(), &ca), 1);
  EXPECT_EQ(ca.sqlcode, 4);
  sigaction(SIGFPE, nullptr, &after);
  // The handler from before the test returns ahead of the last check, which uses the value read
  // just above.
  sigaction(SIGFPE, &saved, nullptr);
  EXPECT_EQ(after.sa_handler, TestFloatingPointHandler);
}

TEST_F(RunPathTest, BadBlocksAndAMissingServerDirectoryAreReported) {
  ASSERT_EQ(Build({{"m.bas", CodeProcedure(1)}}, {"P"}, "lib"), 0);
  Area in(0), out(0);
  sqlca ca;
  struct Case {
    const char* what;
    std::string block;
    int32_t sqlcode;
  };
  // Each kind of failure has its own code: -1539 for a block that cannot be used, -1540 for a
  // missing entry, -1541 for a missing object file. In the second case 4 characters and 80 of
  // display text put the closing # at position 85, past 82.
  const Case cases[] = {
      {"no entry name", "~0" + directory_ + "#", -1539},
      {"a display text past position 82", "~0!3" + std::string(80, 'd') + "#" + Block("P", "lib", "m.bas", ""), -1539},
      {"an entry that the program lacks", Block("Q", "lib"), -1540},
      {"an object file that is not there", Block("P", "nolib"), -1541},
  };
  for (const Case& c : cases) {
    SqlcaClear(&ca);
    Call(c.block, in.area(), out.area(), &ca);
    EXPECT_EQ(ca.sqlcode, c.sqlcode) << c.what;
  }
  // Cleared so that this call has to turn to the server directory instead of relying on a program
  // loaded by the earlier ones.
  Adapter().keptLoaded = false;
  // The word NULL counts as no setting at all, as the message below shows. ZWDIR is removed too,
  // so that it offers no directory either.
  setenv("SPSERVER", "NULL", 1);
  unsetenv("ZWDIR");
  std::string printed;
  SqlcaClear(&ca);
  Call(Block("P", "lib"), in.area(), out.area(), &ca, &printed);
  EXPECT_EQ(ca.sqlcode, -1564);
  EXPECT_EQ(printed, "SPSERVER not set\n");
  setenv("SPSERVER", directory_.c_str(), 1);
}

TEST_F(RunPathTest, AUserDebugBlockRunsItsOwnProgramAsANormalRun) {
  ASSERT_EQ(Build({{"m.bas", CodeProcedure(6)}}, {"P"}, "lib"), 0);
  // Removed first, so that any value found after the run would have come from the block's display
  // text.
  unsetenv("DISPLAY");
  Area in(0), out(0);
  sqlca ca;
  SqlcaClear(&ca);
  Call(Block("P", "lib", "m.bas", "~0!3myhost:0#"), in.area(), out.area(), &ca);
  EXPECT_EQ(ca.sqlcode, 6);
  EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
  EXPECT_EQ(debugFlag_, 1);
}

TEST_F(RunPathTest, ARunLogCoversItsRunAndThePreviousLogComesBack) {
  ASSERT_EQ(Build({{"m.bas", CodeProcedure(1)}}, {"P"}, "lib"), 0);
  std::string previous = Path("previous.log");
  record_filename(previous.c_str());
  // Names an entry the program lacks, so that the run fails and has something to write to its log.
  std::string block = Block("Q", "lib", "m.bas", "~1");
  std::vector<char> text(block.begin(), block.end());
  text.push_back('\0');
  sqlca ca;
  SqlcaClear(&ca);
  void* words[] = {nullptr, text.data(), &ca, nullptr};
  char* logName = nullptr;
  void* program = nullptr;
  testing::internal::CaptureStdout();
  int result = InterpPcode(words, &logName, 1, 0, 0, 0, &program);
  testing::internal::GetCapturedStdout();
  // The return value is positive, while the SQLCA carries the same failure as -1540.
  EXPECT_EQ(result, 1540);
  ASSERT_NE(logName, nullptr);
  std::string name = logName;
  EXPECT_EQ(name.rfind(directory_ + "/RVNR", 0), 0u) << name;
  struct stat status;
  ASSERT_EQ(lstat(name.c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::ifstream in(name);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("TQ5RVN1540: Subroutine/function name not found"), std::string::npos);
  EXPECT_STREQ(ErrorLogFileName(), previous.c_str());
  record_filename("");
}

// Runs the block's entry on just the SQLCA, as a UDF call of the count does.
int32_t RunCounting(const std::string& block, int callCount) {
  std::vector<char> text(block.begin(), block.end());
  text.push_back('\0');
  sqlca ca;
  SqlcaClear(&ca);
  void* words[] = {nullptr, text.data(), &ca, nullptr};
  // A fresh null on each call, so the caller carries nothing over; state that survives between
  // calls is held on the adapter's side.
  void* program = nullptr;
  testing::internal::CaptureStdout();
  InterpPcode(words, nullptr, 0, 0, callCount, 0, &program);
  testing::internal::GetCapturedStdout();
  return ca.sqlcode;
}

// The count passed in decides whether module variables survive. With 0, 0 and 1 the variable
// starts afresh and the procedure reports 1 each time; with 2 and 3 it finds the earlier value and
// reports 2 and 3.
TEST_F(RunPathTest, AUdfKeepsItsModuleStateAndAStoredProcedureStartsAfresh) {
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Dim calls As Long\nSub P(ca As Ca)\n  calls = calls + 1\n  ca.code = calls\nEnd Sub\n"}},
                  {"P"}, "lib"),
            0);
  EXPECT_EQ(RunCounting(Block("P", "lib"), 0), 1);
  EXPECT_EQ(RunCounting(Block("P", "lib"), 0), 1);
  EXPECT_EQ(RunCounting(Block("P", "lib"), 1), 1);
  EXPECT_EQ(RunCounting(Block("P", "lib"), 2), 2);
  EXPECT_EQ(RunCounting(Block("P", "lib"), 3), 3);
}

// Big holds four doubles, 32 bytes, and the function writes the last 8 of them; the string result
// has 100 characters. The codes 8 and 9 are set after those writes, so they show that the
// functions ran to the end.
TEST_F(RunPathTest, AFunctionsResultHasRoomWhateverItsSize) {
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Type Big\n  a As Double\n  b As Double\n  c As Double\n  d As Double\nEnd Type\n"
                                 "Function F(ca As Ca) As Big\n  F.d = 4\n  ca.code = 8\nEnd Function\n"
                                 "Function S(ca As Ca) As String\n  S = String$(100, \"s\")\n  ca.code = 9\nEnd Function\n"}},
                  {"F", "S"}, "lib"),
            0);
  EXPECT_EQ(RunCounting(Block("F", "lib"), 0), 8);
  EXPECT_EQ(RunCounting(Block("S", "lib"), 0), 9);
}

// The result is new text when the separator occurs, even if nothing stands before it, but the
// argument itself when it does not. A caller must compare the pointers before treating the result
// as separate memory.
TEST(RunServices, GetNextTokenCopiesTheTextBeforeTheSeparator) {
  char ab[] = "a|b", plain[] = "ab", leading[] = "|x";
  char* first = GetNextToken(ab, '|');
  EXPECT_STREQ(first, "a");
  EXPECT_NE(first, ab);
  EXPECT_EQ(GetNextToken(plain, '|'), plain);
  char* empty = GetNextToken(leading, '|');
  EXPECT_STREQ(empty, "");
  EXPECT_NE(empty, leading);
}

TEST(RunServices, GetTempFileMakesANewPrivateFileEachTime) {
  char pattern[] = "/tmp/tq5tempXXXXXX";
  // Replaces the X's in place, so the array then holds the real directory name that TMP and the
  // prefix check use.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  setenv("TMP", pattern, 1);
  char* first = GetTempFile("RVNB");
  char* second = GetTempFile("RVNB");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STRNE(first, second);
  EXPECT_EQ(std::string(first).rfind(std::string(pattern) + "/RVNB", 0), 0u);
  struct stat status;
  ASSERT_EQ(lstat(first, &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // The files go before the directory, since rmdir removes only an empty one. The returned names
  // are separate allocations, released with ZuFree.
  unlink(first);
  unlink(second);
  ZuFree(first);
  ZuFree(second);
  rmdir(pattern);
}
