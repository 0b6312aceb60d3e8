/*
 * Compiles modules with module-level Private declarations through LoadModules and judges the
 * outcome by the program's error list alone. Two tests want that list empty; the last wants its
 * first entry to be kAlreadyExists.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/bimessagenumbers.h"
#include "tests/engine/interp_fixture.h"

namespace {

// Modules compiled as a host loads them (LoadModules). The preload copies
// Private declarations, and the load declares them again.
class PrivateModuleVariableTest : public InterpTest {
protected:
  // Gives 0 for an empty list, so callers can compare or print the result without checking the
  // count first. The cast relies on the list holding ZiError objects.
  int32_t FirstErrorCode() const {
    if (program_->Errors().Count() == 0) return 0;
    return static_cast<const ZiError*>(program_->Errors().GetAt(0))->Code();
  }
};

TEST_F(PrivateModuleVariableTest, EveryKindIsDeclaredOnceByTheLoad) {
  LoadModules({{"Kinds",
                "Type Pt\n  x As Integer\nEnd Type\n"
                "Private count As Integer, names(1 To 3) As String\n"
                "Private dyn() As Long, p As Pt, fixed As String * 4\n"
                "Sub Main()\n  count = 1\n  names(2) = \"b\"\n  p.x = 2\nEnd Sub\n"}});
  EXPECT_EQ(program_->Errors().Count(), 0) << FirstErrorCode();
}

TEST_F(PrivateModuleVariableTest, EachModuleHasItsOwnVariableOfAName) {
  LoadModules({{"First", "Private shown As Integer\nSub Main()\n  shown = 1\nEnd Sub\n"},
               {"Second", "Private shown As String\nSub Other()\n  shown = \"a\"\nEnd Sub\n"}});
  EXPECT_EQ(program_->Errors().Count(), 0) << FirstErrorCode();
}

TEST_F(PrivateModuleVariableTest, ADeclarationRepeatedInTheModuleIsStillRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"PrivateTwice", "Private count As Integer\nPrivate count As Integer\n"},
      {"PrivateThenDim", "Private count As Integer\nDim count As Integer\n"}};
  for (const auto& source : cases) {
    // FirstErrorCode reads index 0, so an error left by the previous case would answer for this
    // one.
    program_->ClearErrors();
    LoadModules({source});
    EXPECT_EQ(FirstErrorCode(), kAlreadyExists) << source.second;
  }
}

}  // namespace
