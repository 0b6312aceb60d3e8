/*
 * Checks the console forms of MsgBox, InputBox, Beep, Command and Environ$. ConsoleInput puts a
 * temporary file in place of standard input while gtest captures the output, so both sides of a
 * dialogue can be compared. Most tests call the built-ins directly; the Environ$ test builds a
 * BASIC procedure and reads its outcome from the SQLCODE.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/consolebuiltins.h"
#include "dbclient/sqlcodes.h"
#include "tests/adapter/procedure_fixture.h"
#include "values/bistringvalue.h"

extern char** environ;

namespace {

// Standard input reads the text for the test's duration.
class ConsoleInput {
public:
  // The rewind makes reading start at the text just written.
  explicit ConsoleInput(const std::string& text) : saved_(stdin) {
    file_ = std::tmpfile();
    std::fputs(text.c_str(), file_);
    std::rewind(file_);
    stdin = file_;
  }
  // Standard input is restored before the file is closed, so stdin never points to a closed
  // stream.
  ~ConsoleInput() {
    stdin = saved_;
    std::fclose(file_);
  }
  // Returns what the tested call left unread, and consumes it.
  std::string Left() {
    std::string rest;
    for (int c; (c = std::fgetc(file_)) != EOF;) rest.push_back(static_cast<char>(c));
    return rest;
  }

private:
  FILE* saved_;
  FILE* file_;
};

BiString Temporary(const char* text) { return TemporaryStringOf(text); }

// Copies the text before freeing the temporary, so value must not be used afterwards. The mask
// strips the bits of the length word that are not length.
std::string Take(BiString value) {
  std::string text(value.text, value.length & BiStringLengthMask);
  FreeTemporaryString(value.text, value.length);
  return text;
}

using ConsoleTest = ProcedureTest;

TEST_F(ConsoleTest, MsgBoxOutsideAServerRunShowsTheLineAndWaitsForOne) {
  Adapter().serverRun = false;
  ConsoleInput input("ok\nnext\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ConsoleMsgBox(Temporary("Hello"), 64, Temporary("Title")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MsgBox (type = 0x40, title = Title) Hello:\n");
  // Exactly one line was consumed, "ok" with its newline.
  EXPECT_EQ(input.Left(), "next\n");
}

TEST_F(ConsoleTest, InputBoxAnswersTheLineOrTheDefault) {
  struct Case {
    const char* input;
    const char* answer;
  };
  // An empty line selects the default, but end of input gives an empty answer. A last line without
  // a newline still counts.
  const Case cases[] = {{"\n", "dflt"}, {"abc\n", "abc"}, {"", ""}, {"last", "last"}};
  for (const Case& c : cases) {
    ConsoleInput input(c.input);
    testing::internal::CaptureStdout();
    std::string answer = Take(ConsoleInputBox(Temporary("Name"), Temporary("T"), Temporary("dflt")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Name:") << c.input;
    EXPECT_EQ(answer, c.answer) << c.input;
  }
}

TEST_F(ConsoleTest, BeepAndCommand) {
  testing::internal::CaptureStdout();
  ConsoleBeep();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a");
  EXPECT_EQ(Take(ConsoleCommand()), "");
}

// Environ$ by index through a run, where its error reaches On Error.
TEST_F(ConsoleTest, EnvironByIndexChecksTheIndex) {
  // The error number is returned negated, so error 5 arrives as -5 and cannot be mistaken for a
  // string length.
  const char* source =
      "Sub P(n As Long, ind() As Integer, ca As Ca)\n"
      "  On Error GoTo Failed\n"
      "  Dim s As String\n"
      "  s = Environ$(n)\n"
      "  ca.code = Len(s)\n"
      "  Exit Sub\n"
      "Failed:\n"
      "  ca.code = -Err\n"
      "  Resume Finish\n"
      "Finish:\n"
      "End Sub\n";
  std::string printed;
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) + source}}, {"P"}, "lib", nullptr, &printed), 0)
      << printed;
  struct Case {
    int32_t index;
    int32_t sqlcode;
  };
  // Indexes 0 and 256 are rejected. Index 1 is the first entry, environ[0], measured as the whole
  // "NAME=value" text.
  const Case cases[] = {{0, -5}, {256, -5}, {1, static_cast<int32_t>(std::strlen(environ[0]))}};
  for (const Case& c : cases) {
    // The cases are const, but Set takes a writable pointer, so the index is copied.
    int32_t n = c.index;
    Area in(1), out(1);
    in.Set(0, 496, 4, &n);
    sqlca ca;
    SqlcaClear(&ca);
    Call(Block("P", "lib"), in.area(), out.area(), &ca, &printed);
    EXPECT_EQ(ca.sqlcode, c.sqlcode) << c.index << printed;
  }
}

}  // namespace
