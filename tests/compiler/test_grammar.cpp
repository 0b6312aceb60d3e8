/*
 * Checks that a module holding one small procedure parses without error.
 */
#include "grammar_fixture.h"

namespace {

TEST_F(GrammarTest, AModuleWithAProcedureIsAccepted) {
  EXPECT_EQ(Parse("Sub Main\n  x = 1\nEnd Sub"), 0) << LastError();
}

}  // namespace
