// Calls through patched libraries, each in a process of its own against a
// fake adapter that records what the stubs hand it.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "buildsvc/stubpatch.h"
#include "tests/buildsvc/stub_fixture.h"

namespace {

std::string Patched(StubKind kind, const std::string& block) {
  std::string directory = ScratchDirectory("lib");
  std::string message;
  EXPECT_EQ(PatchInto(kind == StubKind::kStoredProcedure ? KAVROMIN_TEMPLATE : ZELTRODA_TEMPLATE,
                             directory, FakeAdapterLibrary(kind, "calls", {{"entry", block}}), &message),
            0)
      << message;
  return directory + "/libcalls.so";
}

std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

}  // namespace

// The adapter cuts the block at every "#"; the stub puts it back, also when
// the run failed, so every call sees the same 1024 bytes.
TEST(StubCalls, AProcedureBlockIsTheSameAfterEveryCall) {
  std::string library = Patched(StubKind::kStoredProcedure, "~0/srv#entry#a|b\n#calls");
  for (const char* result : {"2", "1"}) {
    std::string output = RunProbe(library, {"procedure", "entry", "3"}, {std::string("FAKE_RESULT=") + result});
    std::vector<std::string> blocks = Matches(output, "spstub2 (~0/srv#entry#a\\|b\n#calls sum \\d+)");
    ASSERT_EQ(blocks.size(), 3u) << output;
    EXPECT_EQ(blocks[1], blocks[0]);
    EXPECT_EQ(blocks[2], blocks[0]);
    EXPECT_EQ(Matches(output, "result (\\d)"), std::vector<std::string>(3, result));
  }
}

TEST(StubCalls, AProcedureAnswersOneWhileTheDebugFlagIsSet) {
  std::string output = RunProbe(Patched(StubKind::kStoredProcedure, "~0/srv#entry#a\n#calls"),
                                {"procedure", "entry", "1"}, {"FAKE_DEBUG=1", "FAKE_RESULT=2"});
  EXPECT_EQ(Matches(output, "result (\\d)"), std::vector<std::string>{"1"});
}

// "2#10#": argument 0 a String cell of the stub's own, argument 1 as it
// came; the call count goes 1, then 2.
TEST(StubCalls, AFunctionPassesStringsAsCellsAndTheRestAsTheyCame) {
  std::string output = RunProbe(Patched(StubKind::kUserFunction, "2#10#~0/srv#entry#a\n#calls"),
                                {"function", "entry", "s:abc", "i:7"});
  EXPECT_EQ(Matches(output, "InterpPcode calls (\\d) rest ~0/srv#entry#a\n#calls"),
            (std::vector<std::string>{"1", "2"}));
  // The cell: a text pointer, then the length 4 ("abc" and its NUL).
  EXPECT_EQ(Matches(output, "word 2 at \\S+: \\S+ \\S+ (04000000) 00000000").size(), 2u) << output;
  std::vector<std::string> argument = Matches(output, "argument 1 at (\\S+)");
  ASSERT_EQ(argument.size(), 1u);
  EXPECT_EQ(Matches(output, "word 3 at (\\S+):"), std::vector<std::string>(2, argument[0]));
}

TEST(StubCalls, ATwoDigitCountReadsThatManyFlags) {
  std::string output = RunProbe(Patched(StubKind::kUserFunction, "12#000000000000#~0/d#entry#m\n#calls"),
                                {"function", "entry", "i:1", "i:2"});
  // The rest starts 16 characters in; twelve words follow.
  EXPECT_EQ(Matches(output, "rest (~0/d#entry#m)").size(), 2u) << output;
  EXPECT_EQ(Matches(output, "word 13 at (\\S+)").size(), 2u);
  EXPECT_TRUE(Matches(output, "word 14 at (\\S+)").empty());
}

// What comes back is bounded by what went in: "abc" gets four bytes back,
// a longer result is cut, an empty argument gets nothing.
TEST(StubCalls, AStringComesBackCutToTheLengthItBrought) {
  std::string library = Patched(StubKind::kUserFunction, "2#11#~0/srv#entry#a\n#calls");
  std::string output = RunProbe(library, {"function", "entry", "s:abc", "s:"}, {"FAKE_TEXT=xyz123456", "PROBE_CALLS=1"});
  std::vector<std::string> buffers = Matches(output, "buffer ([0-9a-f ]+)\n");
  ASSERT_EQ(buffers.size(), 2u) << output;
  // "xyz1" over "abc\0", the rest of the 16-byte buffer untouched ('*').
  EXPECT_EQ(buffers[0].substr(0, 6 * 3 - 1), "78 79 7a 31 2a 2a");
  EXPECT_EQ(buffers[1].substr(0, 2 * 3 - 1), "00 2a");
  EXPECT_EQ(Matches(output, "cell length (\\d+) text abc").size(), 1u) << output;
}

TEST(StubCalls, ANullArgumentThatIsNoStringReadsSixteenZeroBytes) {
  std::string output = RunProbe(Patched(StubKind::kUserFunction, "1#0#~0/srv#entry#a\n#calls"),
                                {"function", "entry", "null"});
  EXPECT_EQ(Matches(output, "word 2 at \\S+: (00000000 00000000 00000000 00000000)").size(), 2u) << output;
}

TEST(StubCalls, AMalformedFunctionBlockRunsNothing) {
  for (const char* block : {"2#1#~0/d#entry#m\n#calls", "91#0#~0/d#e#m\n#c", "x#~0/d#e#m\n#c",
                            "2#12#~0/d#e#m\n#c", "123#0#~0"}) {
    std::string output = RunProbe(Patched(StubKind::kUserFunction, block), {"function", "entry", "i:1", "i:2"});
    EXPECT_EQ(output.find("InterpPcode"), std::string::npos) << block;
    EXPECT_EQ(Matches(output, "message (1539)").size(), 2u) << block << "\n" << output;
  }
}

// Where every call is a stored procedure's, a function's entry refuses the
// call in its SQLCA before it reads an argument, and answers 1.
TEST(StubCalls, AFunctionCalledWhereOnlyProceduresAreCalledRefusesTheCall) {
  std::string output = RunProbe(Patched(StubKind::kUserFunction, "2#10#~0/srv#entry#a\n#calls"),
                                {"procedure", "entry", "1"}, {"FAKE_PROCEDURES_ONLY=1"});
  EXPECT_EQ(Matches(output, "result (\\d)"), std::vector<std::string>{"1"}) << output;
  EXPECT_EQ(output.find("InterpPcode"), std::string::npos) << output;
  EXPECT_EQ(Matches(output, "refused, sqlca at \\S+, block (~0/srv#entry#a\n#calls)").size(), 1u) << output;
}
