/*
 * Tests the character input beneath the scanner: reading from memory or block by block from a
 * file, pushing characters back, tracking line and column, and recording the echo of a statement.
 * A test opens an input with SetSourceString or OpenSourceFile, then pulls characters with
 * ReadChar until it returns -1. The open input is global, and a newly opened one takes the place
 * of the last. ReadChar moves the column but not the line; the caller has to call
 * StartNextSourceLine after a line end. The unique names made by MakeUniqueName are tested here as
 * well.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/bisource.h"
#include "compiler_fixture.h"

namespace {

// Keeps ReadToEnd from looping forever should the end never be reported. At 65536 characters it
// lies far above the longest input here, which is little more than one block.
constexpr size_t kReadLimit = 1 << 16;

// A file with the given bytes, removed again at the end of the test.
class SourceFile {
public:
  // The process id keeps test processes running side by side apart, and the serial number keeps
  // the files within one process apart.
  explicit SourceFile(const std::string& bytes) {
    static int serial = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("compinput_source_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".bas"))
                .string();
    // Binary mode keeps "\r\n" and NUL bytes as they are. The unnamed stream is destroyed at the
    // end of the statement, so the file is complete and closed before a test opens it.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~SourceFile() { std::filesystem::remove(path_); }
  const char* path() const { return path_.c_str(); }

private:
  std::string path_;
};

// Reads to the end as the scanner does, starting a new line at each line end.
std::string ReadToEnd() {
  std::string text;
  for (int32_t c = ReadChar(); c >= 0 && text.size() < kReadLimit; c = ReadChar()) {
    text.push_back(static_cast<char>(c));
    if (c == '\n') StartNextSourceLine();
  }
  return text;
}

std::string Repeat(size_t count, char c) { return std::string(count, c); }

using SourceInputTest = CompilerTest;

// The end is sticky: further reads give -1 again and leave the column alone. Two characters from
// column 1 on make column 3, at offset 2. The name given for text in memory is not reported as a
// file name.
TEST_F(SourceInputTest, TextInMemoryEndsRightAfterItsLastCharacter) {
  char text[] = "ab";
  SetSourceString("(noname)", text);
  EXPECT_EQ(ReadChar(), 'a');
  EXPECT_EQ(ReadChar(), 'b');
  EXPECT_EQ(ReadChar(), -1);
  EXPECT_EQ(ReadChar(), -1);
  EXPECT_EQ(SourceColumn(), 3u);
  EXPECT_EQ(SourceStringOffset(), 2);
  EXPECT_STREQ(SourceFileName(), "");
}

// The added newline ends the last line even when the file does not, and it is added even if a
// newline is already there, so "x\n" reads as "x\n\n". Carriage returns pass through unchanged,
// and the string offset stays 0 for a file.
TEST_F(SourceInputTest, FileInputEndsWithOneNewlineMoreThanTheFileHolds) {
  struct Case {
    std::string bytes;
    std::string read;
  };
  const Case cases[] = {{"", "\n"}, {"x", "x\n"}, {"x\n", "x\n\n"}, {"a\r\nb", "a\r\nb\n"}};
  for (const Case& c : cases) {
    SourceFile file(c.bytes);
    ASSERT_TRUE(OpenSourceFile(file.path()));
    EXPECT_EQ(ReadToEnd(), c.read) << "file " << c.bytes;
    EXPECT_EQ(ReadChar(), -1);
    EXPECT_STREQ(SourceFileName(), file.path());
    EXPECT_EQ(SourceStringOffset(), 0);
    CloseSource();
  }
}

// The column is that of the next character to read: after "ab" it is 3, and pushing b back makes
// it 2. Reading the newline leaves the line number alone; StartNextSourceLine raises it and
// returns the column to 1.
TEST_F(SourceInputTest, ColumnsFollowReadsAndPushBacksAndLinesStartAtColumnOne) {
  char text[] = "ab\ncd";
  SetSourceString("t", text);
  EXPECT_EQ(SourceLine(), 1u);
  EXPECT_EQ(SourceColumn(), 1u);
  ReadChar();
  EXPECT_EQ(ReadChar(), 'b');
  EXPECT_EQ(SourceColumn(), 3u);
  UngetChar('b');
  EXPECT_EQ(SourceColumn(), 2u);
  EXPECT_EQ(ReadChar(), 'b');
  EXPECT_EQ(ReadChar(), '\n');
  StartNextSourceLine();
  EXPECT_EQ(SourceLine(), 2u);
  EXPECT_EQ(SourceColumn(), 1u);
  EXPECT_EQ(ReadChar(), 'c');
  EXPECT_EQ(SourceColumn(), 2u);
  SetSourceColumn(7);
  EXPECT_EQ(SourceColumn(), 7u);
}

TEST_F(SourceInputTest, PushedBackCharactersComeBackInOrderAndMayDifferFromWhatWasRead) {
  char text[] = "Then x";
  SetSourceString("t", text);
  // Five reads consume "Then ", leaving x. What is pushed back last is read first, so the blank
  // followed by the colon comes back as ": x".
  for (int i = 0; i < 5; ++i) ReadChar();
  UngetChar(' ');
  UngetChar(':');  // a statement separator the scanner inserts
  EXPECT_EQ(ReadToEnd(), ": x");
  EXPECT_EQ(ReadChar(), -1);
  UngetChar(-1);  // the end stays the end
  EXPECT_EQ(ReadChar(), -1);
}

TEST_F(SourceInputTest, ATokenAcrossABlockEdgeIsReadWhole) {
  // "Name" starts 3 bytes before the edge of the first 4096-byte block.
  SourceFile file(Repeat(kSourceBlockSize - 3, ' ') + "Name = 1\n");
  ASSERT_TRUE(OpenSourceFile(file.path()));
  for (uint32_t i = 0; i < kSourceBlockSize - 3; ++i) ASSERT_EQ(ReadChar(), ' ');
  std::string word;
  for (int32_t c = ReadChar(); c != ' '; c = ReadChar()) word.push_back(static_cast<char>(c));
  EXPECT_EQ(word, "Name");
  // The 4093 blanks, the four letters and the blank that ended the loop make 4098 characters, so
  // the next column is 4099. Two push-backs then lead to 4097, the column of the e, which is the
  // first byte of the second block.
  EXPECT_EQ(SourceColumn(), kSourceBlockSize + 3);
  UngetChar(' ');
  UngetChar('e');
  EXPECT_EQ(SourceColumn(), kSourceBlockSize + 1);
  EXPECT_EQ(ReadToEnd(), "e = 1\n\n");
}

TEST_F(SourceInputTest, PushBackRightAfterABlockWasReadUsesThePushBackRoom) {
  std::string bytes;
  // Running through the alphabet gives neighbouring bytes different values, so a read position
  // that is off by one shows up in the comparison.
  for (uint32_t i = 0; i < kSourceBlockSize + 10; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  SourceFile file(bytes);
  ASSERT_TRUE(OpenSourceFile(file.path()));
  for (uint32_t i = 0; i <= kSourceBlockSize; ++i) ASSERT_EQ(ReadChar(), bytes[i]);
  // The read position is now one byte into the second block.
  for (uint32_t i = 0; i <= kSourcePushBackRoom; ++i) UngetChar(bytes[kSourceBlockSize - i]);
  EXPECT_EQ(SourceColumn(), kSourceBlockSize - kSourcePushBackRoom + 1);
  std::string again;
  for (uint32_t i = 0; i <= kSourcePushBackRoom; ++i) again.push_back(static_cast<char>(ReadChar()));
  EXPECT_EQ(again, bytes.substr(kSourceBlockSize - kSourcePushBackRoom, kSourcePushBackRoom + 1));
  EXPECT_EQ(SourceColumn(), kSourceBlockSize + 2);
}

// Text in memory has no room before its first character: once a is back, the next push-back must
// throw, and it must not write to the text. For a file, one byte into the second block,
// kSourcePushBackRoom + 1 push-backs succeed and the one after them throws.
TEST_F(SourceInputTest, PushingBackPastTheRoomAbandonsTheCompile) {
  char text[] = "ab";
  SetSourceString("t", text);
  ReadChar();
  UngetChar('a');
  EXPECT_THROW(UngetChar('z'), ZuCompileAbandon);
  EXPECT_EQ(text[0], 'a');

  SourceFile file(Repeat(kSourceBlockSize + 1, 'x'));
  ASSERT_TRUE(OpenSourceFile(file.path()));
  for (uint32_t i = 0; i <= kSourceBlockSize; ++i) ReadChar();
  for (uint32_t i = 0; i <= kSourcePushBackRoom; ++i) UngetChar('y');
  EXPECT_THROW(UngetChar('y'), ZuCompileAbandon);
}

TEST_F(SourceInputTest, ANulByteInAFileIsACompileErrorAtItsPosition) {
  struct Case {
    std::string bytes;
    uint16_t line;
    uint16_t column;
  };
  // The strings are built with explicit lengths because a literal would otherwise end at its NUL.
  // The last row puts the NUL in the first byte of the second block, so the column must go on
  // counting across the edge, to 4097.
  const Case cases[] = {
      {std::string("ab\0cd", 5), 1, 3},
      {std::string("x\n\0", 3), 2, 1},
      {Repeat(kSourceBlockSize, 'a') + std::string("\0", 1), 1, kSourceBlockSize + 1},
  };
  for (const Case& c : cases) {
    messages().clear();
    SourceFile file(c.bytes);
    ASSERT_TRUE(OpenSourceFile(file.path()));
    EXPECT_THROW(ReadToEnd(), ZuCompileAbandon);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, -157);
    EXPECT_EQ(messages()[0].text, "invalid character 0x0");
    EXPECT_EQ(messages()[0].position.line, c.line);
    EXPECT_EQ(messages()[0].position.column, c.column);
    EXPECT_EQ(messages()[0].position.length, 1);
    EXPECT_EQ(ReadChar(), -1) << "the input ends at the error";
    FreeAllTokens();
    CloseSource();
  }
}

// In idle mode there is no compile to abandon, so ReadChar does not throw: the message is recorded
// and the input simply ends, with the "d" and "c" after the NUL left unread.
TEST_F(SourceInputTest, ANulByteOutsideACompileEndsTheInputAfterItsReport) {
  ZuEngineModeGuard idle(EngineModeIdle);
  SourceFile file(std::string("ab\0cd", 5));
  ASSERT_TRUE(OpenSourceFile(file.path()));
  EXPECT_EQ(ReadToEnd(), "ab");
  EXPECT_EQ(ReadChar(), -1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].number, -157);
}

TEST_F(SourceInputTest, EchoKeepsTheStatementWithoutItsLineEnd) {
  struct Case {
    const char* text;
    const char* echo;
  };
  // One closing separator is dropped, not a run of them: "a::" keeps its first colon. An empty
  // statement gives an empty string, not a null pointer.
  const Case cases[] = {{"x = 1:", "x = 1"}, {"y\n", "y"}, {"", ""}, {"a::", "a:"}};
  for (const Case& c : cases) {
    std::string text = c.text;
    SetSourceString("t", text.data());
    StartStatementEcho(false);
    ReadToEnd();
    EXPECT_STREQ(EndStatementEcho(), c.echo) << c.text;
  }
}

// Here the echo leaves out the opening character, the last closing parenthesis with all that
// follows it, and the blanks inside. In "{ f(x) ) :" the inner pair belongs to the text, so "f(x)"
// remains.
TEST_F(SourceInputTest, ParenthesizedEchoKeepsWhatTheParenthesesHold) {
  struct Case {
    const char* text;
    const char* echo;
  };
  const Case cases[] = {{"{x = 1)\n", "x = 1"}, {"{ f(x) ) :", "f(x)"}, {"{)", ""}, {"", ""}};
  for (const Case& c : cases) {
    std::string text = c.text;
    SetSourceString("t", text.data());
    StartStatementEcho(true);
    ReadToEnd();
    EXPECT_STREQ(EndStatementEcho(), c.echo) << c.text;
  }
}

// The a is read before the echo starts and must not appear in it. One c is read, pushed back and
// read again; if push-back did not step the echo back too, it would hold 1001 of them. The length
// of the statement makes the buffer grow.
TEST_F(SourceInputTest, EchoStepsBackWithPushBackAndGrowsForLongStatements) {
  std::string text = "ab" + Repeat(1000, 'c');
  SetSourceString("t", text.data());
  ReadChar();
  StartStatementEcho(false);
  ReadChar();
  int32_t c = ReadChar();
  UngetChar(c);
  EXPECT_EQ(ReadToEnd(), Repeat(1000, 'c'));
  EXPECT_EQ(EndStatementEcho(), "b" + Repeat(1000, 'c'));
  // After the echo ends, nothing more is recorded.
  SetSourceString("t", text.data());
  ReadToEnd();
  EXPECT_STREQ(EndStatementEcho(), "");
}

// The counter part of prefix + HEX + "Y" + HEX + suffix, or "" when the
// name has another form.
std::string UniqueCounter(const std::string& name, const std::string& prefix,
                          const std::string& suffix) {
  auto isHex = [](const std::string& part) {
    return !part.empty() && part.find_first_not_of("0123456789ABCDEF") == std::string::npos;
  };
  // The length is checked first; without that, the subtractions below could wrap around for a
  // short name.
  if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return "";
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t y = middle.find('Y');
  // Y is no hex digit, so the first one found must be the separator. "$gCtor1AY5F_x" has the
  // middle "1AY5F" and yields "1A".
  if (y == std::string::npos || !isHex(middle.substr(0, y)) || !isHex(middle.substr(y + 1))) return "";
  return middle.substr(0, y);
}

// Compares the counters, not the whole names, because a difference in the part after the Y would
// hide a counter that stands still. A null prefix or suffix counts as empty. The caller owns the
// names and releases them with ZuFree.
TEST_F(SourceInputTest, UniqueNamesDifferInTheirCounterWithinOneSecond) {
  char* first = MakeUniqueName("$gCtor", "_x");
  char* second = MakeUniqueName("$gCtor", "_x");
  char* bare = MakeUniqueName(nullptr, nullptr);
  const std::string a = UniqueCounter(first, "$gCtor", "_x");
  const std::string b = UniqueCounter(second, "$gCtor", "_x");
  EXPECT_NE(a, "") << first;
  EXPECT_NE(b, "") << second;
  EXPECT_NE(a, b);
  EXPECT_NE(UniqueCounter(bare, "", ""), "") << bare;
  ZuFree(first);
  ZuFree(second);
  ZuFree(bare);
}

// Taking the warning also uses it up, and opening an input makes it due again, even for the same
// text.
TEST_F(SourceInputTest, TheLineCountWarningIsDueOncePerInput) {
  char text[] = "x";
  SetSourceString("t", text);
  EXPECT_TRUE(TakeLineCountWarning());
  EXPECT_FALSE(TakeLineCountWarning());
  SetSourceString("t", text);
  EXPECT_TRUE(TakeLineCountWarning());
}

// A failed open must leave the current input and its position alone: reading goes on with the k
// after the o already read.
TEST_F(SourceInputTest, AFileThatCannotBeOpenedChangesNothing) {
  char text[] = "ok";
  SetSourceString("t", text);
  ReadChar();
  EXPECT_FALSE(OpenSourceFile("/nonexistent/dir/x.bas"));
  EXPECT_FALSE(OpenSourceFile(nullptr));
  EXPECT_EQ(ReadChar(), 'k');
}

TEST_F(SourceInputTest, ClosingTheSourceEndsTheInputAndForgetsTheCurrentToken) {
  SourceFile file("abc");
  ASSERT_TRUE(OpenSourceFile(file.path()));
  ReadChar();
  TokenRecord* token = StartToken();
  CloseSource();
  EXPECT_EQ(CurrentToken(), nullptr);
  EXPECT_EQ(ReadChar(), -1);
  EXPECT_STREQ(SourceFileName(), "");
  EXPECT_EQ(SourceLine(), 1u);
  // CloseSource drops the reference to the current token but does not free the record, so the test
  // still has to.
  FreeToken(token);
}

}  // namespace
