/*
 * Assembles small p-code programs that call built-in slots and runs them in the interpreter.
 * Values pass from one call to the next on the value stack, and most programs end in Kill, which
 * is replaced by a routine that records its string. The fixture puts the test's routines into the
 * table after the regular ones and restores the earlier ones afterwards. Errors are seen through
 * the run's result, the error hook's text and what MsgBox prints.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "interpreter/bibuiltin.h"
#include "platform/address_sanitizer.h"
#include "runtime/bibuiltin_install.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "values/bistringvalue.h"

// Opcode 6 through the built-in table in running p-code: the host's five
// slots, the error display shown through the host's MsgBox, and the errors
// of slots without a routine or without a calling shape.

namespace {

// Globals, because the routines placed in the table are lambdas without captures and have no other
// way to reach a test.
std::vector<std::string> g_captured;
std::string g_errorText;
int g_beeps = 0;

// Consumes the string: the characters are copied before they are freed, and the caller must not
// use them again. The mask strips the flag bits from the length for the copy, while the free call
// is given the length as it came.
std::string TakeText(BiString s) {
  std::string text(s.text, s.length & BiStringLengthMask);
  FreeTemporaryString(s.text, s.length);
  return text;
}

// A host for tests: MsgBox prints its text to standard output.
const BuiltInHostRoutines kTestHost = {
    [] { ++g_beeps; },
    [] { return TemporaryStringOf("cmd"); },
    [](int16_t index) { return TemporaryStringOf("VAR" + std::to_string(index)); },
    [](BiString prompt, BiString title, BiString text, int32_t x, int32_t y) {
      // All three strings belong to the routine, so each must go through TakeText exactly once,
      // even when it is empty.
      std::string answer = "answer to " + TakeText(prompt) + TakeText(title) + TakeText(text) +
                           " " + std::to_string(x) + "," + std::to_string(y);
      return TemporaryStringOf(answer);
    },
    [](BiString text, int32_t style, BiString title) -> int16_t {
      std::printf("[%s] %s (%d)\n", TakeText(title).c_str(), TakeText(text).c_str(), style);
      return 1;
    },
};

}  // namespace

class BuiltInRun : public EvalLoopTest {
protected:
  void SetUp() override {
    EvalLoopTest::SetUp();
    InstallBuiltIns();
    // The current services are fetched and only the hook is changed, so the rest stay as the base
    // fixture left them.
    ZuEngineServices services = ZuGetEngineServices();
    services.errorHook = [](ZiDecl*, int32_t, char* text, uint16_t, uint16_t, uint16_t) {
      g_errorText = text;
      // The hook owns the text it is given, so it keeps a copy and frees the original.
      ZuFree(text);
    };
    ZuSetEngineServices(services);
    // The Register calls return what they replace. Coming after InstallBuiltIns, they save the
    // table as that call left it, for TearDown to put back.
    previousHost_ = RegisterHostBuiltIns(kTestHost);
    // Kill captures a String, Error$ turns an Integer into one.
    previousKill_ = RegisterBuiltIn<BuiltInSlot::Kill>(
        [](BiString text) { g_captured.push_back(TakeText(text)); });
    previousError_ = RegisterBuiltIn<BuiltInSlot::Error_>(
        [](int16_t value) { return TemporaryStringOf(std::to_string(value)); });
    // The globals outlive a test, so results of the one before are dropped here.
    g_captured.clear();
    g_errorText.clear();
    g_beeps = 0;
  }

  void TearDown() override {
    RegisterBuiltIn<BuiltInSlot::Error_>(previousError_);
    RegisterBuiltIn<BuiltInSlot::Kill>(previousKill_);
    RegisterHostBuiltIns(previousHost_);
    EvalLoopTest::TearDown();
  }

  // Emits only the call; the code must already have pushed the arguments, the first one last so
  // that it is on top.
  static void Call(PcodeAssembler& code, BuiltInSlot slot) {
    code.Emit(kOpCallBuiltIn, {static_cast<int32_t>(slot)});
  }

  // Runs the code as the body of a procedure: the run's result.
  int32_t RunCode(PcodeAssembler& code, BiSymbol* main) {
    // Adds the closing return to the caller's assembler, so each assembler should be run only
    // once.
    code.Emit(kOpReturn);
    SetCode(main, code);
    return Run(main);
  }

private:
  BuiltInHostRoutines previousHost_{};
  BuiltInRoutineOf<BuiltInSlot::Kill> previousKill_ = nullptr;
  BuiltInRoutineOf<BuiltInSlot::Error_> previousError_ = nullptr;
};

TEST_F(BuiltInRun, TheHostsRoutinesServeTheirFiveSlots) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  using enum BuiltInSlot;
  Call(code, Beep);
  Call(code, Command_);
  Call(code, Kill);
  code.Emit(kOpConstantInteger, {2});
  Call(code, EnvironIdx);
  Call(code, Kill);
  Call(code, Command_);  // prompt
  // The number of arguments given. With only the prompt present, title and text arrive empty and
  // both positions as -1, hence "answer to cmd -1,-1".
  code.Emit(kOpConstantInteger, {1});
  Call(code, InputBox_);
  Call(code, Kill);
  Call(code, Command_);  // title
  // The style, pushed between title and text; MsgBox takes the text from the top of the stack.
  code.Emit(kOpConstantLong, {64});
  code.Emit(kOpConstantInteger, {3});
  Call(code, EnvironIdx);  // text
  Call(code, MsgBox);
  // Turns the 1 that MsgBox returned into text, so that Kill can record it as the last entry.
  Call(code, Error_);
  Call(code, Kill);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCode(code, main), kRunFinished);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[cmd] VAR3 (64)\n");
  EXPECT_EQ(g_beeps, 1);
  EXPECT_EQ(g_captured, (std::vector<std::string>{"cmd", "VAR2", "answer to cmd -1,-1", "1"}));
}

TEST_F(BuiltInRun, AnErrorNoHandlerTakesIsShownThroughTheHostsMsgBox) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpConstantInteger, {5}).Emit(kOpError);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCode(code, main), 5);
  const std::string shown = testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can match only at the start, so this checks the prefix,
  // which is the title as the test's MsgBox prints it.
  EXPECT_EQ(shown.rfind("[Runtime Error] ", 0), 0u) << shown;
  EXPECT_NE(shown.find(g_errorText), std::string::npos) << shown;
}

TEST_F(BuiltInRun, ASlotWithoutItsRoutineRaisesAnErrorNamingTheBuiltIn) {
  struct Case {
    BuiltInSlot slot;
    const char* name;
  };
  const Case cases[] = {{BuiltInSlot::Kill, "Kill"},
                        {BuiltInSlot::PrintItemText, "PrintItemText"},
                        {BuiltInSlot::Get, "Get #"}};
  for (const Case& c : cases) {
    const int32_t slot = static_cast<int32_t>(c.slot);
    // Empties the slot and keeps its routine. It is put back at the end of each round, since this
    // fixture's TearDown restores only Kill, Error_ and the host's slots.
    const BuiltInRoutine previous = ExchangeBuiltInRoutine(slot, nullptr);
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    Call(code, c.slot);
    // Keeps the error display out of the test's own output; the text is checked through the hook
    // instead.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCode(code, main), 423) << c.name;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_errorText, std::string("Property or component '") + c.name + "' not available");
    ExchangeBuiltInRoutine(slot, previous);
  }
}

TEST_F(BuiltInRun, ASlotWithoutACallingShapeIsAnInternalError) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpConstantInteger, {-3});
  // The argument is in place, so error 51 comes from the slot and not from an empty stack.
  Call(code, BuiltInSlot::Abs);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCode(code, main), 51);
  testing::internal::GetCapturedStdout();
}

TEST_F(BuiltInRun, TheRunTimeLibrarysRoutinesAreInTheTable) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  // Day, month, year: pushed in reverse, so DateSerial receives 2021, 6, 15. Year then takes the
  // date, and TypeName names the type of its result, Integer.
  code.Emit(kOpConstantInteger, {15}).Emit(kOpConstantInteger, {6}).Emit(kOpConstantInteger, {2021});
  Call(code, BuiltInSlot::DateSerial);
  Call(code, BuiltInSlot::Year);
  Call(code, BuiltInSlot::TypeName);
  Call(code, BuiltInSlot::Kill);
  EXPECT_EQ(RunCode(code, main), kRunFinished);
  EXPECT_EQ(g_captured, (std::vector<std::string>{"Integer"}));
}

// A routine whose allocation fails under a small address-space limit: the
// run ends with error 7, as any raised error, rather than the process. The
// limit is set in a child process; the sanitizer's shadow memory needs more
// address space than any such limit leaves.
TEST_F(BuiltInRun, AnAllocationThatFailsInABuiltInRaises7) {
#ifdef TQ5_ADDRESS_SANITIZED
  GTEST_SKIP() << "an address-space limit and the address sanitizer do not mix";
#else
  RegisterBuiltIn<BuiltInSlot::Kill>([](BiString text) {
    // The argument is freed first, because the next line is meant to fail and nothing after it
    // would run.
    FreeTemporaryString(text.text, text.length);
    g_captured.push_back(std::string(size_t{1} << 30, 'x'));
  });
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  Call(code, BuiltInSlot::Command_);
  Call(code, BuiltInSlot::Kill);
  // Output still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The first number in statm is the address space in use, in pages. The limit adds 256 MiB to
    // it: enough for the run itself, but not for the 1 GiB string. With 10000 pages of 4096 bytes
    // it would be 40960000 + 268435456 = 309395456 bytes.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                         (rlim_t{256} << 20);
    const rlimit small{limit, limit};
    if (setrlimit(RLIMIT_AS, &small) != 0) _exit(100);
    int32_t result = 0;
    try {
      testing::internal::CaptureStdout();
      result = RunCode(code, main);
      testing::internal::GetCapturedStdout();
    } catch (...) {
      _exit(102);  // the failure passed the run by
    }
    // The exit status tells the parent what happened: 0 for the expected error, 100 if the limit
    // could not be set, 101 for another result and 102 for an exception that escaped the run.
    _exit(result == kInsufficientMemory ? 0 : 101);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Must come before WEXITSTATUS, which has a meaning only for a child that exited by itself.
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}
