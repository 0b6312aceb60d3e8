/*
 * Checks the object file format from both sides, then the text commands that load, unload and
 * archive modules. The format tests write image lists or hand-made bytes into the test directory
 * and compare bytes, counts and printed messages. The command tests send single lines through
 * DispatchCommand to one program and inspect its modules, so the commands inside a test build on
 * each other. Messages go to standard output, which is captured around the calls under test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "adapter/bicommand.h"
#include "adapter/biobjectfile.h"
#include "engine/ziprogram.h"
#include "symbols/zulbuffer.h"
#include "tests/adapter/adapter_fixture.h"

namespace {

using ObjectFileTest = AdapterTest;

// Puts the lowest byte first whatever the host's byte order, because it shifts instead of copying
// memory: 10 becomes 0A 00 00 00.
std::string LengthWord(uint32_t length) {
  std::string word(4, '\0');
  for (int i = 0; i < 4; ++i) word[i] = static_cast<char>(length >> (8 * i));
  return word;
}

// The buffers are made with new and each caller passes the list to DeleteImages. Callers hand in a
// temporary vector that is gone before WriteObjectFile runs, so the buffers must not depend on its
// storage.
ZuPtrArray Images(const std::vector<std::string>& texts) {
  ZuPtrArray images;
  for (const std::string& text : texts)
    images.Append(new ZuLBuffer(const_cast<char*>(text.data()), static_cast<uint32_t>(text.size()), true));
  return images;
}

// The empty image and the one with a zero byte inside show that the length word alone ends an
// image. The file is 5 bytes of magic, then 4+5, 4+0 and 4+3, or 25 in all.
TEST_F(ObjectFileTest, WritesMagicAndLengthPrefixedImagesAndReadsThemBack) {
  ZuPtrArray images = Images({"first", "", std::string("x\0y", 3)});
  ASSERT_TRUE(WriteObjectFile(images, Path("p.bof").c_str()));
  DeleteImages(&images);
  EXPECT_EQ(ReadFile("p.bof"), "QUNDA" + LengthWord(5) + "first" + LengthWord(0) +
                                   LengthWord(3) + std::string("x\0y", 3));
  ZuPtrArray read;
  ObjectFileKey key;
  ASSERT_TRUE(ReadObjectFileImages(Path("p.bof").c_str(), &read, &key));
  // An assertion that stops the test, because the lines below index the list without checking it.
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(std::string(static_cast<ZuLBuffer*>(read.GetAt(0))->Data(), 5), "first");
  EXPECT_EQ(static_cast<ZuLBuffer*>(read.GetAt(1))->Length(), 0u);
  EXPECT_EQ(std::string(static_cast<ZuLBuffer*>(read.GetAt(2))->Data(), 3), std::string("x\0y", 3));
  EXPECT_EQ(key.size, static_cast<off_t>(ReadFile("p.bof").size()));
  DeleteImages(&read);
}

TEST_F(ObjectFileTest, RefusesFilesWhoseLengthsDoNotFitTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // The first three cases fail on the magic or on having nothing after it. The other three start
  // well and run out of bytes, one of them after a complete image, and one by claiming 4294967280
  // bytes where three follow.
  const Case cases[] = {
      {"the magic alone", "QUNDA", "Error: invalid file format"},
      {"an empty file", "", "Error: invalid file format"},
      {"another magic", "QUNDX" + LengthWord(1) + "a", "Error: invalid file format"},
      {"a cut image", "QUNDA" + LengthWord(10) + "short", "Error: unable to read from file"},
      {"a cut length word", "QUNDA" + LengthWord(1) + "a" + "\x02\x00", "Error: unable to read from file"},
      {"a length past any file", "QUNDA" + LengthWord(0xFFFFFFF0u) + "abc", "Error: unable to read from file"},
  };
  for (const Case& c : cases) {
    WriteFile("bad.bof", c.bytes);
    ZuPtrArray images;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReadObjectFileImages(Path("bad.bof").c_str(), &images, nullptr)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.message) + "\n") << c.what;
    // Holds for the cut length word too, where the image "a" was complete: a refused file leaves
    // no partial list behind.
    EXPECT_EQ(images.Count(), 0) << c.what;
  }
  testing::internal::CaptureStdout();
  ZuPtrArray images;
  EXPECT_FALSE(ReadObjectFileImages(Path("missing.bof").c_str(), &images, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: unable to open <" + Path("missing.bof") + ">\n");
}

// Both halves matter: the old content must survive the failure, and no half-written file may stay
// beside it.
TEST_F(ObjectFileTest, AFailedWriteLeavesThePreviousFileAndNoPartialOne) {
  WriteFile("p.bof", "previous");
  // Writes past this size fail (the signal that would end the process is
  // ignored for the test).
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered. The hard limit stays as it was, since an unprivileged process
  // could not raise it again.
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  // Comes before the lower limit takes effect, so that an oversized write returns an error instead
  // of killing the process.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // With the magic and the length word the file would need 4105 bytes, well past the 1024 allowed.
  ZuPtrArray images = Images({std::string(4096, 'z')});
  testing::internal::CaptureStdout();
  bool written = WriteObjectFile(images, Path("p.bof").c_str());
  std::string printed = testing::internal::GetCapturedStdout();
  // Limit and signal handling are put back before the checks, so the rest of the test program
  // writes files normally whatever the outcome.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  DeleteImages(&images);
  EXPECT_FALSE(written);
  EXPECT_EQ(printed, "Error: unable to write to output file <" + Path("p.bof") + ">\n");
  EXPECT_EQ(ReadFile("p.bof"), "previous");
  // Counts the directory's entries; the single one is p.bof itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_),
                          std::filesystem::directory_iterator()),
            1);
}

// Both calls fail because the directory "none" does not exist. One capture spans the two, so the
// single expected message proves that the sqlca.bof failure prints nothing, though it still
// returns false.
TEST_F(ObjectFileTest, AFileThatCannotBeCreatedIsReportedExceptForTheSqlcaModule) {
  ZuPtrArray images = Images({"a"});
  testing::internal::CaptureStdout();
  EXPECT_FALSE(WriteObjectFile(images, Path("none/p.bof").c_str()));
  EXPECT_FALSE(WriteObjectFile(images, Path("none/sqlca.bof").c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: unable to open file <" + Path("none/p.bof") + "> for output\n");
  DeleteImages(&images);
}

// The commands of the build entry, on a program of the adapter's
// interpreter.
class CommandTest : public AdapterTest {
protected:
  void SetUp() override {
    AdapterTest::SetUp();
    program_ = Interp()->FindProgram(ZuString("Cmd"), nullptr, true);
  }
  // Returns what the command printed and, if asked, hands over its outcome. Google Test allows one
  // standard output capture at a time, so Run must not be called while another is open.
  std::string Run(const std::string& line, CommandOutcome* outcome = nullptr) {
    testing::internal::CaptureStdout();
    CommandOutcome result = DispatchCommand(program_, line);
    if (outcome != nullptr) *outcome = result;
    return testing::internal::GetCapturedStdout();
  }
  ZiProgramDecl* program_ = nullptr;
};

TEST_F(CommandTest, CommandNamesMatchTheirShortOrLongNameInAnyCase) {
  WriteFile("a.bas", "Sub Main()\nEnd Sub\n");
  CommandOutcome outcome;
  Run("LOADS a.bas", &outcome);
  EXPECT_TRUE(outcome.matched);
  EXPECT_NE(program_->Module(ZuString("a.bas"), false, 0, 0), nullptr);
  Run("um a.bas", &outcome);
  EXPECT_TRUE(outcome.matched);
  EXPECT_EQ(program_->Module(ZuString("a.bas"), false, 0, 0), nullptr);
  // The name is given without its extension here, yet the module is registered as a.bas.
  Run("l a", &outcome);
  EXPECT_TRUE(outcome.matched);
  EXPECT_NE(program_->Module(ZuString("a.bas"), false, 0, 0), nullptr);
  // "Load" is only the beginning of a command's name, and a beginning is not enough to match.
  Run("Load a.bas", &outcome);
  EXPECT_FALSE(outcome.matched);
}

// Names are taken from left to right. What came before the stopping point stays loaded, and what
// follows is not looked at.
TEST_F(CommandTest, LoadsStopsAtAnOptionOrAFileThatCannotBeFound) {
  WriteFile("a.bas", "Sub A()\nEnd Sub\n");
  WriteFile("b.bas", "Sub B()\nEnd Sub\n");
  Run("Loads a -x b");
  EXPECT_NE(program_->Module(ZuString("a.bas"), false, 0, 0), nullptr);
  EXPECT_EQ(program_->Module(ZuString("b.bas"), false, 0, 0), nullptr);
  // Unloads the module from the first command, so that its absence below can be put down to the
  // second one.
  Run("um a.bas");
  EXPECT_EQ(Run("Loads missing a"), "Commandline error: unable to find file <missing>\n");
  EXPECT_EQ(program_->Module(ZuString("a.bas"), false, 0, 0), nullptr);
}

TEST_F(CommandTest, AnObjectFileIsFoundBeforeSourceButNeverCompiled) {
  WriteFile("a.bas", "Sub A()\nEnd Sub\n");
  EXPECT_EQ(FindSourceFile("a"), "a.bas");
  WriteFile("a.bof", "QUNDA" + LengthWord(1) + "x");
  EXPECT_EQ(FindSourceFile("a"), "a.bof");
  CommandOutcome outcome;
  // With a.bas lying next to it, the unusable a.bof still gives an error; the search does not fall
  // back to the source.
  EXPECT_EQ(Run("Loads a", &outcome), "Error: unable to preload file <a.bof>\n");
  EXPECT_NE(outcome.result, 0);
  EXPECT_EQ(program_->Module(ZuString("a.bof"), false, 0, 0), nullptr);
}

// Loading takes two passes over the names. Here b.bas gets through the preload, a.bas is refused,
// and the second pass is then skipped for both, so procedure B is not there to be found.
TEST_F(CommandTest, APreloadOfALoadedModuleSkipsTheLoadPass) {
  WriteFile("a.bas", "Sub A()\nEnd Sub\n");
  WriteFile("b.bas", "Sub B()\nEnd Sub\n");
  Run("Loads a.bas");
  CommandOutcome outcome;
  EXPECT_EQ(Run("Loads b.bas a.bas", &outcome), "Error: module <a.bas> already loaded\n");
  EXPECT_EQ(outcome.result, -1);
  ZiProcedureDecl* procedure = nullptr;
  EXPECT_FALSE(program_->FindProcedure(ZuString("B"), &procedure) && procedure != nullptr);
}

TEST_F(CommandTest, CompileErrorsArePrintedWithTheirPositionAndCleared) {
  WriteFile("bad.bas", "Sub A()\n  x = \nEnd Sub\n");
  CommandOutcome outcome;
  std::string printed = Run("Loads bad.bas", &outcome);
  EXPECT_EQ(outcome.result, -1);
  // A search with rfind limited to position 0 asks whether the text starts with "Error: ".
  EXPECT_EQ(printed.rfind("Error: ", 0), 0u) << printed;
  EXPECT_NE(printed.find("bad.bas: line: 2, column: "), std::string::npos) << printed;
  // The list must be empty again, or the next command would find this one's errors in it.
  EXPECT_EQ(program_->Errors().Count(), 0);
}

// A mistake in a procedure header stops the declaration pass; its place,
// printed and kept for the build reply, is the place in the user's file.
TEST_F(CommandTest, AHeaderMistakeIsPlacedAtItsColumnInTheFile) {
  WriteFile("head.bas", "' one\n  Sub Line()\nEnd Sub\n");
  // The kept error outlives a command. Clearing it here ties the text checked below to this load,
  // and clearing it at the end leaves nothing for a later test.
  ClearFirstCompileError();
  CommandOutcome outcome;
  std::string printed = Run("Loads head.bas", &outcome);
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(printed,
            "Error: -10:unexpected Line\nhead.bas: line: 2, column: 7, length: 4\n\n");
  EXPECT_EQ(FirstCompileError(), "head.bas: line: 2, column: 7: unexpected Line");
  ClearFirstCompileError();
}

TEST_F(CommandTest, ArchiveWritesAnObjectFileThatReadsBackIntoAProgram) {
  WriteFile("a.bas", "Public Function Twice(n As Long) As Long\n  Twice = 2 * n\nEnd Function\n");
  Run("Loads a.bas");
  EXPECT_EQ(Run("ArchiveProgram Cmd " + Path("out.bof")), "");
  EXPECT_EQ(ReadFile("out.bof").substr(0, 5), "QUNDA");
  // With the source module gone from Cmd, the Twice found below can only come from the object
  // file.
  Run("um a.bas");
  testing::internal::CaptureStdout();
  // Read under another name, because Cmd still exists in the same interpreter and a taken name is
  // refused.
  ZiProgramDecl* read = ReadObjectFile(Interp(), Path("out.bof").c_str(), "Copy", nullptr);
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_NE(read, nullptr) << printed;
  ZiProcedureDecl* procedure = nullptr;
  EXPECT_TRUE(read->FindProcedure(ZuString("Twice"), &procedure) && procedure != nullptr);
}

// An object file whose images make no program is told with the reason the
// interpreter gave (here, the name is taken).
TEST_F(CommandTest, AnObjectFileThatMakesNoProgramSaysWhy) {
  WriteFile("a.bas", "Public Function Twice(n As Long) As Long\n  Twice = 2 * n\nEnd Function\n");
  Run("Loads a.bas");
  EXPECT_EQ(Run("ArchiveProgram Cmd " + Path("out.bof")), "");
  testing::internal::CaptureStdout();
  // Such a file reads well under a free name, as the archive test shows, so the refusal comes from
  // the name alone.
  ZiProgramDecl* read = ReadObjectFile(Interp(), Path("out.bof").c_str(), "Cmd", nullptr);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(printed, "Error: unable to create new program <Cmd>\nthe object file " + Path("out.bof") +
                         " makes no program: a program named Cmd exists\n");
}

// Arguments are counted before names are looked up: "ap Cmd" gets the usage text although Cmd
// exists. An unknown program is refused without creating the output file.
TEST_F(CommandTest, MissingArgumentsAndUnknownNamesGiveTheirMessages) {
  EXPECT_EQ(Run("ap Cmd"), "Command Error --> usage: Save Program <ProgramName> <FileName>\n");
  EXPECT_EQ(Run("ap Nothing x.bof"), "Error: program <Nothing> not found\n");
  EXPECT_FALSE(Exists("x.bof"));
  EXPECT_EQ(Run("um"), "Command Error --> usage: Unload Module <ProgramName>\n");
  EXPECT_EQ(Run("um nothing.bas"), "Error: Module <nothing.bas> not found\n");
}

}  // namespace
