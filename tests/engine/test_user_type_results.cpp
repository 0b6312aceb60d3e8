#include <gtest/gtest.h>

#include "foundation/zualloc.h"
#include "tests/engine/thread_fixture.h"

namespace {

// A function returning a user Type hands its value to the caller; the
// Strings, Variants and arrays of the result in the callee's frame are
// released on return, so calls leave no blocks behind.
TEST_F(ThreadTest, UserTypeResultsLeaveNoBlocksBehind) {
  Compile(
      "Type Pair\n  n As Integer\n  text As String\n  v As Variant\n  list(1) As String\n"
      "End Type\n"
      "Function MakePair(n As Integer) As Pair\n"
      "  MakePair.n = n\n  MakePair.text = \"pair \" & n\n  MakePair.v = \"variant \" & n\n"
      "  MakePair.list(1) = \"item \" & n\n"
      "End Function\n"
      "Sub Calls(count As Integer)\n"
      "  Dim p As Pair, i As Integer\n"
      "  For i = 1 To count\n    p = MakePair(i)\n  Next i\n"
      "End Sub\n"
      "Sub Once()\n  Calls 1\nEnd Sub\n"
      "Sub Many()\n  Calls 40\nEnd Sub\n");
  ZiThread* thread = program_->NewThread();
  ASSERT_EQ(Run(thread, "Once"), kThreadFinished) << FirstError();
  const int64_t blocks = ZuLiveBlockCount();
  ASSERT_EQ(Run(thread, "Many"), kThreadFinished) << FirstError();
  EXPECT_EQ(ZuLiveBlockCount(), blocks);
  program_->DeleteThread(thread);
}

}  // namespace
