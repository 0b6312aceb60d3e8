#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/zualloc.h"
#include "platform/address_sanitizer.h"
#include "tests/host/host_program.h"

// Errors trapped in the middle of statements, over and over: every value
// the stopped statements held (temporary texts, Variants, objects, the
// statement's temporaries) is let go, so the allocator's live blocks stay
// flat and every object is destroyed once.

namespace {

// A full run under the sanitizers throws as many exceptions at many times the
// cost; a tenth of the rounds shows the same flat count there.
#ifdef TQ5_ADDRESS_SANITIZED
constexpr int kRounds = 3400;
#else
constexpr int kRounds = 34000;
#endif

constexpr const char* kProgram = R"(
Class Tally
  Public Count As Long
End Class

Class Named
  Public Name As String
  Private Counter As Tally
  Sub Init(n As String, t As Tally)
    Name = n
    Set Counter = t
  End Sub
  Sub Delete()
    Counter.Count = Counter.Count + 1
  End Sub
End Class

Function Make(n As String, t As Tally) As Named
  Set Make = New Named
  Make.Init n, t
End Function

Function Fails(o As Named) As Integer
  Error 5
End Function

' Three trapped errors a round: a temporary text, a Variant, and two
' objects (a member's owner and a by-reference argument) left behind.
Sub Trap(rounds As Long)
  Dim s As String, t As String, z As Integer, i As Long, v As Variant, deleted As Tally
  Set deleted = New Tally
  For i = 1 To 100: s = s & "0123456789": Next
  On Error Resume Next
  For i = 1 To rounds
    t = (s & "x") & CStr(1 \ z)
    v = CVar(s) & CStr(1 \ z)
    t = Make("held", deleted).Name & Fails(Make("argument", deleted))
  Next
  MsgBox CStr(deleted.Count)
End Sub

Sub Few()
  Trap 100
End Sub

Sub Many()
  Trap ROUNDS
End Sub
)";

TEST(TrappedErrors, HoldMemoryFlatAndDestroyEveryObject) {
  const std::string path = ::testing::TempDir() + "trapped_errors.bas";
  std::string program = kProgram;
  program.replace(program.find("ROUNDS"), 6, std::to_string(kRounds));
  std::ofstream(path) << program;
  HostProgram host;
  ASSERT_TRUE(host.Compile({path}));

  testing::internal::CaptureStdout();
  ASSERT_EQ(host.Run("Few"), 0);
  const int64_t before = ZuLiveBlockCount();
  ASSERT_EQ(host.Run("Many"), 0);
  const int64_t after = ZuLiveBlockCount();
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(after, before) << "blocks left behind by " << 3 * kRounds << " trapped errors";
  EXPECT_EQ(output, "200\n" + std::to_string(2 * kRounds) + "\n");
}

}  // namespace
