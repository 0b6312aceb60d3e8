#include <gtest/gtest.h>

#include "engine/zithread.h"
#include "tests/engine/thread_fixture.h"
#include "values/bivaluecell.h"

namespace {

// Module-level objects declared As New are made, constructor and all,
// when a thread starts with the reset.
TEST_F(ThreadTest, StartingConstructsTheModuleObjectsWithTheirConstructors) {
  Compile(
      "Dim madeCount As Long\n"
      "Class Counter\n  Sub New()\n    madeCount = madeCount + 1\n  End Sub\nEnd Class\n"
      "Dim first As New Counter\n"
      "Dim another As New Counter\n"
      "Function MadeSoFar() As Long\n  MadeSoFar = madeCount\nEnd Function\n");
  ValueCell result{};
  ZiThread* thread = program_->NewThread();
  ASSERT_EQ(Run(thread, "MadeSoFar", &result), kThreadFinished) << FirstError();
  EXPECT_EQ(result.longValue, 2);

  // Each start resets the module variables before the objects are made again.
  result = {};
  ASSERT_EQ(Run(program_->NewThread(), "MadeSoFar", &result), kThreadFinished);
  EXPECT_EQ(result.longValue, 2);
}

}  // namespace
