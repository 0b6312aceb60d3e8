/*
 * Checks Environ by name against real environment variables, and by position against a host
 * routine installed in the EnvironIdx slot. SetUp creates one variable and swaps in EntryText;
 * TearDown undoes both, so later tests find the former routine again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "interpreter/bibuiltin.h"
#include "runtime/bienviron_builtins.h"
#include "text_builtin_calls.h"

namespace {

class EnvironTest : public BuiltInTest {
protected:
  void SetUp() override {
    BuiltInTest::SetUp();
    setenv("TQ5_ENVIRON_TEST", "the value", 1);
    // Removes any value inherited from the shell, which would spoil the case that expects empty
    // text.
    unsetenv("TQ5_ENVIRON_UNSET");
    savedHost_ = RegisterBuiltIn<BuiltInSlot::EnvironIdx>(EntryText);
  }
  void TearDown() override {
    RegisterBuiltIn<BuiltInSlot::EnvironIdx>(savedHost_);
    unsetenv("TQ5_ENVIRON_TEST");
    BuiltInTest::TearDown();
  }

  // The host's Environ by index, standing in for the environment block.
  static BiString EntryText(int16_t position) {
    return TemporaryStringOf("entry " + std::to_string(position));
  }

private:
  BuiltInRoutineOf<BuiltInSlot::EnvironIdx> savedHost_ = nullptr;
};

// Only the ends are trimmed, and case matters. An unset name gives empty text, but a name of
// nothing but blanks raises 5.
TEST_F(EnvironTest, NamesAreTrimmedOfBlanks) {
  const struct {
    const char* name;
    const char* outcome;
  } cases[] = {
      {"TQ5_ENVIRON_TEST", "the value"},
      {"  TQ5_ENVIRON_TEST ", "the value"},
      {"TQ5_ENVIRON_TEST   ", "the value"},
      {"TQ5_ENVIRON_UNSET", ""},
      {"tq5_environ_test", ""},
      {"", "error 5"},
      {"   ", "error 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.name + "'");
    EXPECT_EQ(StringOutcome([&] { return ZbiBuiltIn_Environ_(Temporary(c.name)); }), c.outcome);
  }
}

// Positions round halves to the even number, so 2.5 gives 2 and 3.5 gives 4. 40000 exceeds 16 bits
// and raises 6; True is -1 and fails as a position below 1.
TEST_F(EnvironTest, VariantNamesOrPositions) {
  const struct {
    Sample argument;
    const char* outcome;
  } cases[] = {
      {Str(u" TQ5_ENVIRON_TEST "), "the value"},
      {Str(u""), "error 5"},
      {I2(3), "entry 3"},
      {I4(7), "entry 7"},
      {R8(2.5), "entry 2"},
      {R8(3.5), "entry 4"},
      {R4(1), "entry 1"},
      {Cy(20000), "entry 2"},
      {Dt(5), "entry 5"},
      {I2(0), "error 5"},
      {I4(-1), "error 5"},
      {I4(40000), "error 6"},
      {Empty(), "error 5"},
      {Null(), "error 94"},
      {Err(5), "error 13"},
      {Bool(true), "error 5"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(StringOutcome([&] { return ZbiBuiltIn_Environ(Make(c.argument)); }), c.outcome);
  }
}

TEST_F(EnvironTest, PositionWithoutHostRoutineIsNotAvailable) {
  const auto host = RegisterBuiltIn<BuiltInSlot::EnvironIdx>(nullptr);
  EXPECT_EQ(StringOutcome([] { return ZbiBuiltIn_Environ(Make(I2(1))); }), "error 423");
  // Puts EntryText back, so that TearDown replaces the routine it expects.
  RegisterBuiltIn<BuiltInSlot::EnvironIdx>(host);
}

}  // namespace
