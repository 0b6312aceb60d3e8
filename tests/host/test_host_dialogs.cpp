#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/hostdialogs.h"
#include "tests/platform/captured_stream.h"

// MsgBox and InputBox of the console host: what the type shows and what
// each pressed button returns.

namespace {

// A pseudo-terminal on which the test types the user's answer.
class Terminal {
public:
  explicit Terminal(const std::string& typed) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    input_ = fdopen(open(ptsname(master_), O_RDONLY | O_NOCTTY), "r");
    EXPECT_NE(input_, nullptr);
    EXPECT_EQ(write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }
  ~Terminal() {
    fclose(input_);
    close(master_);
  }
  FILE* Input() const { return input_; }

private:
  int master_;
  FILE* input_;
};

struct BoxCase {
  int16_t type;
  const char* shown;  // what the box writes without a terminal
  int16_t result;     // its default button's result
};

class MessageBoxLayout : public testing::TestWithParam<BoxCase> {};

// Without a terminal the default button answers.
TEST_P(MessageBoxLayout, ShowsTheTypesButtonsIconAndDefault) {
  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  CapturedStream out;
  EXPECT_EQ(ShowMessageBoxOn("Text", GetParam().type, "Title", none, out.Stream()),
            GetParam().result);
  EXPECT_EQ(out.Text(), GetParam().shown);
  fclose(none);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxLayout,
    testing::Values(BoxCase{0, "Title\nText\n[OK]\n", 1},
                    BoxCase{1, "Title\nText\n[OK]   Cancel \n", 1},
                    BoxCase{0x12, "(x) Title\nText\n[Abort]   Retry    Ignore \n", 3},
                    BoxCase{0x23, "(?) Title\nText\n[Yes]   No    Cancel \n", 6},
                    BoxCase{0x34, "(!) Title\nText\n[Yes]   No \n", 6},
                    BoxCase{0x45, "(i) Title\nText\n[Retry]   Cancel \n", 4},
                    BoxCase{0x56, "Title\nText\n[OK]\n", 1},
                    BoxCase{0x104, "Title\nText\n Yes   [No]\n", 7},
                    BoxCase{0x202, "Title\nText\n Abort    Retry   [Ignore]\n", 5},
                    BoxCase{0x301, "Title\nText\n[OK]   Cancel \n", 1},
                    BoxCase{0x201, "Title\nText\n[OK]   Cancel \n", 1},
                    BoxCase{0x3007, "Title\nText\n[OK]\n", 1}));

TEST(MessageBox, ANullTextShowsTheTitleAndANullTitleAnEmptyCaption) {
  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  CapturedStream noText, noTitle;
  ShowMessageBoxOn(nullptr, 0, "Title", none, noText.Stream());
  ShowMessageBoxOn("Text", 0, nullptr, none, noTitle.Stream());
  EXPECT_EQ(noText.Text(), "Title\nTitle\n[OK]\n");
  EXPECT_EQ(noTitle.Text(), "\nText\n[OK]\n");
  fclose(none);
}

struct Pressed {
  int16_t type;
  const char* typed;
  int16_t result;
};

class MessageBoxAnswer : public testing::TestWithParam<Pressed> {};

TEST_P(MessageBoxAnswer, EachButtonReturnsItsResult) {
  Terminal terminal(GetParam().typed);
  CapturedStream out;
  EXPECT_EQ(ShowMessageBoxOn("Text", GetParam().type, "", terminal.Input(), out.Stream()),
            GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageBoxAnswer,
    testing::Values(Pressed{4, "yes\n", 6}, Pressed{4, "no\n", 7}, Pressed{0x23, "cancel\n", 2},
                    Pressed{0x23, "2\n", 7}, Pressed{5, "retry\n", 4}, Pressed{5, "cancel\n", 2},
                    Pressed{2, "abort\n", 3}, Pressed{2, "retry\n", 4}, Pressed{2, "ignore\n", 5},
                    Pressed{1, "cancel\n", 2}, Pressed{1, "\n", 1}));

TEST(InputBox, WithoutATerminalTheDefaultTextIsTheAnswer) {
  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  CapturedStream out;
  EXPECT_STREQ(ShowInputBoxOn("Name?", nullptr, "Bob", none, out.Stream()), "Bob");
  EXPECT_EQ(out.Text(), "\nName?\n> Bob\n[OK]   Cancel \n");
  EXPECT_STREQ(ShowInputBoxOn("Name?", "", nullptr, none, out.Stream()), "");
  fclose(none);
}

// Typing replaces the default, the end of input cancels, and the answer
// keeps at most 254 characters.
TEST(InputBox, TheTerminalsAnswerIsTakenAndCut) {
  {
    Terminal terminal("abc\n");
    CapturedStream out;
    EXPECT_STREQ(ShowInputBoxOn("Name?", "Ask", "Bob", terminal.Input(), out.Stream()), "abc");
  }
  {
    Terminal terminal("\x04");
    CapturedStream out;
    EXPECT_STREQ(ShowInputBoxOn("Name?", "Ask", "Bob", terminal.Input(), out.Stream()), "");
  }
  {
    Terminal terminal(std::string(300, 'x') + "\n");
    CapturedStream out;
    EXPECT_EQ(std::string(ShowInputBoxOn("Name?", "Ask", "", terminal.Input(), out.Stream())),
              std::string(254, 'x'));
  }
}

}  // namespace
