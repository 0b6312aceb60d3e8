#include <gtest/gtest.h>

#include "engine/zidecl.h"
#include "engine/ziprogram.h"
#include "tests/engine/thread_fixture.h"

// ZiProgramDecl::RunEntry: how the console host runs its entry procedure.

namespace {

constexpr const char* kCode =
    "Dim Count As Integer\n"
    "Sub Bump()\n  Count = Count + 1\n  If Count > 1 Then Error 700 + Count\nEnd Sub\n"
    "Sub Failing()\n  Dim a As Integer\n  a = 1 \\ a\nEnd Sub\n"
    "Sub Wanting(n As Integer)\nEnd Sub\n"
    "Function Answer() As Integer\n  Answer = 42\nEnd Function\n";

class RunEntryTest : public ThreadTest {
protected:
  ZiDecl* Entry(const char* name) {
    ZiDecl* entry = program_->FindEntry(ZuString(name));
    EXPECT_NE(entry, nullptr) << name;
    return entry;
  }
};

TEST_F(RunEntryTest, AnEntryThatRunsToItsEndGivesZeroAndLeavesNoThread) {
  Compile(kCode);
  EXPECT_EQ(program_->RunEntry(Entry("Bump"), true), 0);
  EXPECT_EQ(program_->RunEntry(Entry("Answer"), true), 0);
  EXPECT_EQ(program_->Threads().Count(), 0);
  EXPECT_EQ(program_->Errors().Count(), 0);
}

// With initialisation the module variables start afresh; without it the
// second run sees the first run's count and fails.
TEST_F(RunEntryTest, InitialisingTheModulesResetsTheirVariables) {
  Compile(kCode);
  EXPECT_EQ(program_->RunEntry(Entry("Bump"), true), 0);
  EXPECT_EQ(program_->RunEntry(Entry("Bump"), true), 0);
  program_->ClearErrors();
  EXPECT_EQ(program_->RunEntry(Entry("Bump"), false), -1);
  ASSERT_GT(program_->Errors().Count(), 0);
  const auto* last =
      static_cast<const ZiError*>(program_->Errors().GetAt(program_->Errors().Count() - 1));
  EXPECT_EQ(last->Code(), 702);
}

// A run stopped by an error adds an error with the thread's number and
// position to the list.
TEST_F(RunEntryTest, AFailedRunRecordsTheErrorWithItsPosition) {
  Compile(kCode);
  program_->ClearErrors();
  EXPECT_EQ(program_->RunEntry(Entry("Failing"), true), -1);
  ASSERT_GT(program_->Errors().Count(), 0);
  const auto* last =
      static_cast<const ZiError*>(program_->Errors().GetAt(program_->Errors().Count() - 1));
  EXPECT_EQ(last->Code(), 11);
  EXPECT_EQ(last->Location().Line(), 8);
  EXPECT_NE(last->Location().Module(), nullptr);
  EXPECT_EQ(last->Message(), nullptr);
  EXPECT_EQ(program_->Threads().Count(), 0);
}

// An entry that wants arguments cannot be called without them: the call is
// refused with 13 instead of reading arguments that are not there.
TEST_F(RunEntryTest, AnEntryWithParametersIsRefused) {
  Compile(kCode);
  program_->ClearErrors();
  EXPECT_EQ(program_->RunEntry(Entry("Wanting"), true), -1);
  ASSERT_EQ(program_->Errors().Count(), 1);
  EXPECT_EQ(static_cast<const ZiError*>(program_->Errors().GetAt(0))->Code(), 13);
}

}  // namespace
