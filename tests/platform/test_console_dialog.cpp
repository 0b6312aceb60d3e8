#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console_dialog.h"
#include "tests/platform/captured_stream.h"

// The console's dialogs at a terminal: a pseudo-terminal stands in for the
// user, who types ahead what each dialog reads, and shows what the dialogs
// wrote on the screen.

namespace {

const char* const kYesNo[] = {"Yes", "No"};

class Terminal {
public:
  explicit Terminal(const std::string& typed) {
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // No echo and no output processing: the screen holds just what the
    // dialogs wrote.
    termios modes{};
    EXPECT_EQ(tcgetattr(slave_, &modes), 0);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    EXPECT_EQ(tcsetattr(slave_, TCSANOW, &modes), 0);
    input_ = fdopen(dup(slave_), "r");
    EXPECT_NE(input_, nullptr);
    EXPECT_EQ(write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }
  ~Terminal() {
    if (input_) fclose(input_);
    if (screen_) fclose(screen_);
    close(slave_);
    close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  FILE* Input() const { return input_; }
  // The terminal as an output stream, as standard output is at a terminal.
  FILE* Output() {
    if (!screen_) screen_ = fdopen(dup(slave_), "w");
    return screen_;
  }
  // What was written on the terminal since the last look.
  std::string Screen() const {
    fcntl(master_, F_SETFL, O_NONBLOCK);
    std::string shown;
    char buffer[512];
    ssize_t got;
    while ((got = read(master_, buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<size_t>(got));
    return shown;
  }

private:
  int master_ = -1;
  int slave_ = -1;
  FILE* input_ = nullptr;
  FILE* screen_ = nullptr;
};

std::string InputAnswer(const ConsoleInput& input, FILE* in, FILE* out, bool* ok) {
  std::string answer = "old";
  *ok = ConsoleInputShow(input, in, out, &answer);
  return answer;
}

// The end of input (Ctrl-D) answers one dialog: Cancel for an input box, the
// default for a message box. The dialogs after it read again, and the
// prompt it left open is ended with a line break.
TEST(ConsoleDialogAtATerminal, TheEndOfInputAnswersOneDialogOnly) {
  Terminal terminal("\x04" "Ann\n" "\x04" "yes\n");
  CapturedStream out;
  bool ok = true;
  EXPECT_EQ(InputAnswer({"Ask", "Name?", "Bob", 254}, terminal.Input(), out.Stream(), &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(InputAnswer({"Ask", "Name?", "Bob", 254}, terminal.Input(), out.Stream(), &ok), "Ann");
  EXPECT_TRUE(ok);
  ConsoleDialog dialog{"Save?", "Keep changes", ConsoleDialogIcon::Question, kYesNo, 1};
  EXPECT_EQ(ConsoleDialogShow(dialog, terminal.Input(), out.Stream()), 1);
  EXPECT_EQ(ConsoleDialogShow(dialog, terminal.Input(), out.Stream()), 0);
  const std::string screen = terminal.Screen();
  EXPECT_NE(screen.find("end of input cancels): \n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Enter for the default): \n"), std::string::npos) << screen;
}

// A line ended by the end of input (Ctrl-D typed twice after the text) is
// still the answer, and the screen goes on on a line of its own.
TEST(ConsoleDialogAtATerminal, ALineEndedByTheEndOfInputIsTheAnswer) {
  Terminal terminal("Ann\x04\x04");
  bool ok = false;
  EXPECT_EQ(InputAnswer({"Ask", "Name?", "Bob", 254}, terminal.Input(), terminal.Output(), &ok),
            "Ann");
  EXPECT_TRUE(ok);
  EXPECT_EQ(terminal.Screen().back(), '\n');
}

// With the program's output going to a file, a dialog that reads its answer
// from the terminal is shown on the terminal, and the file gets none of it;
// without a terminal to answer, the dialog goes with the output.
TEST(ConsoleDialogAtATerminal, IsShownWhereItsAnswerIsRead) {
  Terminal terminal("Ann\n" "no\n");
  CapturedStream file;
  bool ok = false;
  EXPECT_EQ(InputAnswer({"Ask", "Name?", "Bob", 254}, terminal.Input(), file.Stream(), &ok), "Ann");
  ConsoleDialog dialog{"Save?", "Keep changes", ConsoleDialogIcon::Question, kYesNo, 0};
  EXPECT_EQ(ConsoleDialogShow(dialog, terminal.Input(), file.Stream()), 1);
  EXPECT_EQ(file.Text(), "");
  const std::string screen = terminal.Screen();
  EXPECT_EQ(screen.find("Ask\nName?\n> Bob\n[OK]   Cancel \nAnswer ("), 0u) << screen;
  EXPECT_NE(screen.find("(?) Save?\nKeep changes\n[Yes]   No \nAnswer ("), std::string::npos)
      << screen;

  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(ConsoleDialogShow(dialog, none, file.Stream()), 0);
  EXPECT_EQ(file.Text(), "(?) Save?\nKeep changes\n[Yes]   No \n");
  fclose(none);
}

// At the terminal that is also the output, the dialog is shown there once.
TEST(ConsoleDialogAtATerminal, TheTerminalAsOutputShowsTheDialogOnce) {
  Terminal terminal("\n");
  bool ok = false;
  EXPECT_EQ(InputAnswer({"Ask", "Name?", "Bob", 254}, terminal.Input(), terminal.Output(), &ok),
            "Bob");
  const std::string screen = terminal.Screen();
  EXPECT_EQ(screen.find("Ask\n"), 0u) << screen;
  EXPECT_EQ(screen.find("Ask\n", 1), std::string::npos) << screen;
}

// The button captions shown are the ones given, in place of OK and Cancel.
TEST(ConsoleInputBox, ShowsTheCaptionsOfItsButtons) {
  FILE* none = fopen("/dev/null", "r");
  ASSERT_NE(none, nullptr);
  CapturedStream out;
  bool ok = false;
  EXPECT_EQ(InputAnswer({"Ask", "Name?", "Bob", 254, "Ja", "Nein"}, none, out.Stream(), &ok), "Bob");
  EXPECT_EQ(out.Text(), "Ask\nName?\n> Bob\n[Ja]   Nein \n");
  fclose(none);
}

struct EmptyAnswerCase {
  const char* defaultText;
  const char* typed;
  const char* answer;
};

class ConsoleInputEmptyAnswer : public testing::TestWithParam<EmptyAnswerCase> {};

// With a default shown, Enter keeps it and "-" alone answers an empty text;
// with none, Enter answers the empty text and "-" is an answer like any
// other.
TEST_P(ConsoleInputEmptyAnswer, TheUserCanAnswerAnEmptyText) {
  Terminal terminal(GetParam().typed);
  bool ok = false;
  EXPECT_EQ(InputAnswer({"Ask", "Name?", GetParam().defaultText, 254}, terminal.Input(),
                        terminal.Output(), &ok),
            GetParam().answer);
  EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConsoleInputEmptyAnswer,
    testing::Values(EmptyAnswerCase{"Bob", "-\n", ""}, EmptyAnswerCase{"Bob", "\n", "Bob"},
                    EmptyAnswerCase{"Bob", " - \n", " - "}, EmptyAnswerCase{"", "\n", ""},
                    EmptyAnswerCase{"", "-\n", "-"}, EmptyAnswerCase{"Bob", "--\n", "--"}));

// The prompt says how to answer an empty text when a default is shown.
TEST(ConsoleInputBox, ThePromptNamesTheEmptyAnswer) {
  Terminal terminal("\n");
  bool ok = false;
  InputAnswer({"Ask", "Name?", "Bob", 254}, terminal.Input(), terminal.Output(), &ok);
  EXPECT_NE(terminal.Screen().find("\"-\" alone an empty text"), std::string::npos);
}

}  // namespace
