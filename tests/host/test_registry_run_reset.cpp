#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "broker/zynadapter.h"
#include "broker/zynbroker.h"
#include "foundation/zuatom.h"
#include "tests/host/host_program.h"

// Handlers bound to the events of a registry object that a module variable
// holds last one run: the reset after the run lets the object go, and its
// sinks with it, so the next run of the program starts without them.

namespace {

constexpr const char* kProgram = R"(
Dim Held As Calc.Counter

Sub OnChanged(c As Calc.Counter, ByVal value As Long)
  Print "changed"; value
End Sub

Sub Main()
  Print "sinks"; Calc.ConnectedSinks(); " live"; Calc.LiveCounters()
  Set Held = New Calc.Counter(1)
  On Event Changed From Held Call OnChanged
  Dim v As Variant, w As Variant
  Set v = Held
  Set w = v.Step(1)
End Sub
)";

// The adapter "Calc" of the test adapter library, registered with the
// process's broker unless an earlier host of the process did that.
void UseCalcAdapter() {
  ZynBroker* broker = ZynBroker::Current();
  ASSERT_NE(broker, nullptr);
  ZynAdapter* calc = broker->FindAdapter(ZuIntern("Calc"), 1, 1);
  if (calc) {
    calc->Release();
    return;
  }
  ZynVector registered(true);
  ASSERT_NE(broker->LoadAdapterLibrary("zyntestadapter.dll", &registered), 0);
}

std::string RunCaptured(HostProgram& host) {
  ::testing::internal::CaptureStdout();
  const int status = host.Run("Main");
  std::fflush(stdout);
  std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << output;
  return output;
}

TEST(RegistryEvents, TheRunResetDropsTheBindingsOfTheObjectsItLetsGo) {
  HostProgram host;
  UseCalcAdapter();
  const std::string path = ::testing::TempDir() + "registry_run_reset.bas";
  std::ofstream(path) << kProgram;
  ASSERT_TRUE(host.Compile({path}));
  const std::string run = "sinks 0  live 0 \nchanged 2 \n";
  EXPECT_EQ(RunCaptured(host), run);
  EXPECT_EQ(RunCaptured(host), run);
}

// A registry class the program used stays known after the program goes;
// programs made afterwards, often at the address the first one had, each
// save and read back an image with the class once.
TEST(RegistryEvents, ProgramsAfterARemovedOneSaveTheirOwnRegistryClasses) {
  const std::string path = ::testing::TempDir() + "registry_run_again.bas";
  std::ofstream(path) << kProgram;
  const std::string run = "sinks 0  live 0 \nchanged 2 \n";
  for (int round = 0; round < 4; ++round) {
    HostProgram host;
    UseCalcAdapter();
    ASSERT_TRUE(host.Compile({path})) << "round " << round;
    ASSERT_TRUE(host.ReloadFromImage()) << "round " << round;
    EXPECT_EQ(RunCaptured(host), run) << "round " << round;
  }
}

}  // namespace
