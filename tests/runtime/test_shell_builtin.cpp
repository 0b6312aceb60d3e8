/*
 * Tests starting a program from a command line: how the line is split into words, which error and
 * error text a refused command raises, and that arguments reach the program unchanged. The last
 * test starts a real program with standard output sent to a file, waits for it and compares the
 * file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "runtime/bishell_builtin.h"
#include "text_builtin_calls.h"

namespace {

using ShellTest = FileTest;

TEST(CommandLineTest, WordsAtBlanksAndTabsWithQuotesGrouping) {
  // Quotes are dropped and may open in the middle of a word. An empty pair still makes a word, and
  // an unclosed quote runs to the end of the line.
  const struct {
    const char* command;
    std::vector<std::string> words;
  } cases[] = {
      {"prog", {"prog"}},
      {"prog a  b\tc ", {"prog", "a", "b", "c"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},
      {"\"my prog\" \"\" x", {"my prog", "", "x"}},
      {"prog \"a;b\"", {"prog", "a;b"}},
      {"prog \"unclosed x", {"prog", "unclosed x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(SplitCommandLine(c.command), c.words);
  }
}

RaisedError RaisedByShell(const std::string& command, int32_t style) {
  return RaisedWithText([&] { ZbiBuiltIn_Shell(Temporary(command), style); });
}

TEST_F(ShellTest, RefusedCommands) {
  const std::string missingDirectory = In("no-such-directory");
  // Error 53 carries the program name, empty when the line begins with a blank, and 76 carries the
  // directory that does not exist. A drive prefix and backslashes are turned into a plain path
  // first. The NUL case needs an explicit length, or the literal would end at "true".
  const struct {
    std::string command;
    int32_t style;
    RaisedError error;
  } cases[] = {
      {"true", 0, {5, ""}},
      {"true", 10, {5, ""}},
      {"", 1, {5, ""}},
      {" true", 1, {53, ""}},
      {"\ttrue", 1, {53, ""}},
      {"tq5-no-such-program arg", 1, {53, "tq5-no-such-program"}},
      {"\"tq5 no such program\" arg", 1, {53, "tq5 no such program"}},
      {In("no-such-program"), 1, {53, In("no-such-program")}},
      {missingDirectory + "/program x", 1, {76, missingDirectory}},
      {"C:" + missingDirectory + "\\program", 1, {76, missingDirectory}},
      {std::string("true\0x", 6), 1, {64, std::string("true\0x", 6)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(RaisedByShell(c.command, c.style), c.error);
  }
}

// A quoted argument holding ";" (and other characters a shell would act
// on) reaches the program as it is written, and nothing else runs.
TEST_F(ShellTest, ArgumentsAreNotInterpreted) {
  const std::string output = In("out");
  const std::string planted = In("planted");
  // printf repeats its format for every argument, so the brackets in the output show where each
  // argument began and ended.
  const std::string command = "C:\\usr\\bin\\printf \"[%s]\" \"a;touch " + planted +
                              "\" \"$HOME\" \"$(touch " + planted + ")\"";
  // Empties the buffer first; text still waiting in it would otherwise be written to the file
  // after the switch.
  std::fflush(stdout);
  const int savedOutput = dup(STDOUT_FILENO);
  std::FILE* file = std::fopen(output.c_str(), "w");
  ASSERT_NE(file, nullptr);
  dup2(fileno(file), STDOUT_FILENO);
  int32_t pid = 0;
  const int32_t error = RaisedBy([&] { pid = ZbiBuiltIn_Shell(Temporary(command), 1); });
  // Standard output is restored before the first check on the call, so that a failure message
  // reaches the terminal and not the file.
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  std::fclose(file);
  ASSERT_EQ(error, 0);
  ASSERT_GT(pid, 0);
  int status = -1;
  // The output is complete only once the program has ended, so the wait must come before the file
  // is read.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(status, 0);
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[a;touch " + planted + "][$HOME][$(touch " + planted + ")]");
  struct stat info;
  // The planted file must not exist: either "touch" would have created it if the text had been run
  // as a command.
  EXPECT_NE(stat(planted.c_str(), &info), 0);
}

}  // namespace
