#include <gtest/gtest.h>

#include <string>

#include "engine/zidecl.h"
#include "tests/engine/interp_fixture.h"

namespace {

// Modules compiled from source files as a host loads them, without errors.
class ProgramEntryTest : public InterpTest {
protected:
  void LoadModules(const std::vector<std::pair<const char*, const char*>>& sources) {
    InterpTest::LoadModules(sources);
    EXPECT_EQ(program_->Errors().Count(), 0);
  }
};

// Compiled procedures of standard modules: one without Private is an entry
// of the program, a Private one stays inside its module.
TEST_F(ProgramEntryTest, EntriesOfCompiledModulesSkipPrivateProcedures) {
  LoadModules({{"First", "Private Sub Main()\nEnd Sub\nSub Helper()\nEnd Sub\n"},
               {"Second",
                "Sub Main()\nEnd Sub\nPublic Function Twice(n As Long) As Long\n"
                "  Twice = 2 * n\nEnd Function\nPrivate Sub Hidden()\nEnd Sub\n"}});
  auto* first = static_cast<ZiModuleDecl*>(program_->Child(0));
  auto* second = static_cast<ZiModuleDecl*>(program_->Child(1));

  ZiDecl* entry = program_->FindEntry(ZuString("MAIN"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Parent(), second);
  EXPECT_EQ(entry, second->FindMember(ZuString("Main")));
  EXPECT_EQ(first->FindMember(ZuString("Main"))->IsPublic(), 0);

  ZiDecl* helper = program_->FindEntry(ZuString("helper"));
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->Parent(), first);
  ZiDecl* twice = program_->FindEntry(ZuString("Twice"));
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->Parent(), second);
  EXPECT_EQ(program_->FindEntry(ZuString("Hidden")), nullptr);
}

// Text compiled into a module without a preload declares each head as it
// meets it; its Private modifier still keeps the procedure inside.
TEST_F(ProgramEntryTest, TextCompiledWithoutPreloadKeepsPrivateProceduresInside) {
  ZiModuleDecl* module = NewModule("Only");
  module->CompileText(ZuString("Private Sub Hidden()\nEnd Sub\nSub Shown()\nEnd Sub\n"), nullptr,
                      false);
  EXPECT_EQ(program_->Errors().Count(), 0);
  ZiDecl* hidden = module->FindMember(ZuString("Hidden"));
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->IsPublic(), 0);
  EXPECT_EQ(program_->FindEntry(ZuString("Hidden")), nullptr);
  EXPECT_NE(program_->FindEntry(ZuString("Shown")), nullptr);
}

}  // namespace
