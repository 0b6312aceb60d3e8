/*
 * Checks how text becomes numbers, how numbers become error values, and how error messages lose
 * their placeholders before a program sees them. Who frees a String is tested along with its
 * value: Val must release a temporary argument but leave a kept one alone, and Error$ hands its
 * caller a temporary to free. Error$ gets its messages through a hook that one fixture replaces
 * for the length of each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builtins_fixture.h"
#include "foundation/bierrmsg.h"
#include "runtime/bierror_builtins.h"
#include "runtime/binumtext_builtins.h"
#include "values/bistringvalue.h"

namespace {

using NumTextBuiltInTest = BuiltInTest;

// A String that the caller keeps (not temporary), in its own buffer.
BiString KeptString(const char* text) {
  BiString s = AllocString(static_cast<uint32_t>(std::strlen(text)));
  // An empty text copies nothing, so the buffer pointer is not used for it.
  if (s.length != 0) std::memcpy(s.text, text, s.length);
  return s;
}

// Val of temporary Strings (freed by Val, else a leak) and of kept ones
// (left to their owner, intact).
TEST_F(NumTextBuiltInTest, ValFreesTemporaryTextsOnEveryPath) {
  // Blanks between digits are skipped. &HFFFF is a 16-bit value and gives -1, while a trailing &
  // makes it a Long, 65535. Text without a number gives 0 and no error. 40000% raises 13, but
  // 1e400, too large for a double, raises 6.
  struct Case {
    const char* text;
    double value;
    int32_t error;
  } cases[] = {
      {"  1 2 3", 123, 0}, {"&HFFFF", -1, 0},   {"&HFFFF&", 65535, 0}, {"1e3", 1000, 0},
      {"abc", 0, 0},       {"", 0, 0},          {"-&H1", 0, 13},       {"1.5%", 0, 13},
      {"40000%", 0, 13},   {"1e400", 0, 6},     {"&H-1", 0, 6},
  };
  for (const Case& c : cases) {
    double value = 0;
    EXPECT_EQ(RaisedBy([&] { value = ZbiBuiltIn_Val(TemporaryStringOf(c.text)); }), c.error)
        << c.text;
    if (c.error == 0) {
      EXPECT_EQ(value, c.value) << c.text;
    }

    BiString kept = KeptString(c.text);
    EXPECT_EQ(RaisedBy([&] { ZbiBuiltIn_Val(kept); }), c.error) << c.text;
    // Reading the text after the call shows that Val neither changed nor released it, also where
    // it raised an error. The test still owns the buffer and frees it next.
    EXPECT_EQ(TextOf(kept), c.text);
    FreeString(kept.text, kept.length);
  }
}

TEST_F(NumTextBuiltInTest, CVErrMakesAnErrorValue) {
  // The accepted numbers are 0 to 65535; the neighbours -1 and 65536 raise error 5.
  struct Case {
    int32_t value;
    Outcome outcome;
  } cases[] = {{0, Gives(Err(0))},   {5, Gives(Err(5))},   {65535, Gives(Err(65535))},
               {-1, Raises(5)},      {65536, Raises(5)}};
  for (const Case& c : cases) {
    ExpectOutcome(c.outcome, [&](VARIANT* r) { ZbiBuiltIn_CVErr(r, c.value); },
                  std::to_string(c.value));
  }
}

TEST_F(NumTextBuiltInTest, StripMessageArgs) {
  // A placeholder goes together with quotes that enclose it and one of the blanks around it. An
  // opening quote without its partner stays, as in "open 'quote". A percent sign before a blank is
  // plain text, while both signs of "%%" go. Blanks and line ends at the end are cut.
  struct Case {
    const char* message;
    const char* stripped;
  } cases[] = {
      {"Can't find '%s' here", "Can't find here"},
      {"Procedure %s is already defined", "Procedure is already defined"},
      {"'%s' is not a base class of '%s'", "is not a base class of"},
      {"Embedded SQL Syntax Error: %s", "Embedded SQL Syntax Error:"},
      {"open '%s quote", "open 'quote"},
      {"%s", ""},
      {"100% sure  ", "100% sure"},
      {"ZUBI: Internal error at %d in %s\n", "ZUBI: Internal error at in"},
      {"invalid character 0x%X", "invalid character 0x"},
      {"Comment not terminated ; %%ENDREM not found", "Comment not terminated ; ENDREM not found"},
      {"opcode #<%d> at line %u in '%s'\r\n", "opcode #<> at line in"},
      {"Assertion failed in %s at %5.2lf", "Assertion failed in at"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.message;
    // The text is shortened in its own buffer, so each case works on a copy. The std::string keeps
    // its old size, and only the terminator and the returned length tell where the text now ends.
    int32_t length = StripMessageArgs(text.data());
    EXPECT_STREQ(text.c_str(), c.stripped) << c.message;
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.stripped))) << c.message;
  }
}

// Error$ reads the message through the run-time hooks; 1000 stands for a
// message with a placeholder.
class ErrorTextTest : public BuiltInTest {
protected:
  void SetUp() override {
    BuiltInTest::SetUp();
    SetRunTimeHooks(
        [](int32_t number) { return number == 1000 ? "Can't find '%s' here" : MessageText(number); },
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // Puts the plain message function back, so that later tests do not see the made-up message
    // 1000.
    SetRunTimeHooks(MessageText, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    BuiltInTest::TearDown();
  }
};

TEST_F(ErrorTextTest, ErrorTextOfANumber) {
  // A number may be negative: -160 has a message of its own. 0 gives an empty text, not an error.
  struct Case {
    int16_t number;
    const char* text;
    int32_t error;
  } cases[] = {{1000, "Can't find here", 0},
               {13, "Data type does not match", 0},
               {0, "", 0},
               {-160, "invalid number of actual arguments in procedure call", 0}};
  for (const Case& c : cases) {
    BiString text{};
    EXPECT_EQ(RaisedBy([&] { text = ZbiBuiltIn_Error_(c.number); }), c.error) << c.number;
    if (c.error != 0) continue;
    EXPECT_EQ(TextOf(text), c.text);
    // The temporary mark is a bit in the length field, so the length is not a plain byte count
    // here.
    EXPECT_TRUE(text.length & BiStringTemporary);
    FreeTemporaryString(text.text, text.length);
  }
}

}  // namespace
