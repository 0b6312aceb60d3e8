/*
 * Checks a text reader through real files: reading lines, splitting them into fields, reporting
 * diagnostics and telling file times. The fixture gives each test a directory of its own; Reader()
 * writes the wanted bytes there and opens them, and Lines() or Fields() turns what comes back into
 * strings to compare. The diagnostic tests also direct the shared log into that directory and
 * compare its whole text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/zulog.h"
#include "foundation/zutextreader.h"

namespace fs = std::filesystem;

namespace {

class TextReaderTest : public testing::Test {
protected:
  TextReaderTest() {
    // mkdtemp fills in the X's in place and returns the same buffer, so the pattern must be
    // writable and live until dir_ has copied it.
    std::string pattern = (fs::temp_directory_path() / "zutext-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = (dir_ / "pelland.ini").string();
  }
  ~TextReaderTest() override {
    // The log settings outlive the fixture: without this reset a later test would inherit the mask
    // and a log file whose directory is gone.
    ZuLogCloseFile();
    ZuLogSetLevelMask(0);
    fs::remove_all(dir_);
  }

  std::unique_ptr<ZuTextReader> Reader(const std::string& content) {
    // The temporary stream closes at the end of this statement, so the bytes have reached the file
    // before Open. Binary mode keeps \r\n as written.
    std::ofstream(path_, std::ios::binary) << content;
    return ZuTextReader::Open(path_.c_str());
  }

  std::vector<std::string> Lines(ZuTextReader& reader) {
    std::vector<std::string> lines;
    std::string line;
    while (char* text = reader.NextLine(line)) lines.emplace_back(text);
    return lines;
  }

  // The fields of the next line.
  static std::vector<std::string> Fields(ZuTextReader& reader, std::string& line) {
    ZuPtrArray out;
    reader.ReadFields(out, line, " \t");
    std::vector<std::string> fields;
    for (int32_t i = 0; i < out.Count(); ++i) fields.emplace_back(static_cast<char*>(out.GetAt(i)));
    return fields;
  }

  // Reads the log while it is still open, so a message must have reached the file by the time the
  // logging call returns.
  std::string LogText() const {
    std::ifstream in(logPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string logPath() const { return (dir_ / "reader.log").string(); }

  fs::path dir_;
  std::string path_;
};

TEST_F(TextReaderTest, SkipsCommentsAndBlankLinesAndStripsLineEnds) {
  auto reader = Reader(
      "# comment\n"
      "! comment too\n"
      "\n"
      " # not a comment\n"
      "key=value\r\n"
      "\r\n"
      "last without line end");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(Lines(*reader), (std::vector<std::string>{" # not a comment", "key=value",
                                                      "last without line end"}));
  EXPECT_EQ(reader->LineCount(), 8);  // seven lines and the read that met the end
}

TEST_F(TextReaderTest, LongLineIsReadWholeNeverSplit) {
  std::string longLine = "adapter " + std::string(5000, 'z');
  // The comment line is long too: if it were read in pieces, a tail of c's would come back as a
  // line of its own.
  auto reader = Reader(longLine + "\n#" + std::string(300, 'c') + "\nnext\n");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(Lines(*reader), (std::vector<std::string>{longLine, "next"}));
}

struct FieldsCase {
  const char* line;
  std::vector<std::string> fields;
};

class ReadFieldsTest : public TextReaderTest, public testing::WithParamInterface<FieldsCase> {};

TEST_P(ReadFieldsTest, CutsAtSeparatorsWithQuotesAndEscapes) {
  auto reader = Reader(std::string(GetParam().line) + "\n");
  ASSERT_NE(reader, nullptr);
  std::string line;
  EXPECT_EQ(Fields(*reader, line), GetParam().fields);
  EXPECT_TRUE(Fields(*reader, line).empty());  // the end of the file
}

// Edge cases of the cutting: "" yields an empty field, a closing quote ends its field even with no
// separator after it ("a b"c gives a b and c), a quote inside a word is an ordinary character, and
// a backslash before anything but a separator stays (x\y).
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadFieldsTest,
    testing::Values(
        FieldsCase{"word  \"quoted text\"  back\\ slash", {"word", "quoted text", "back slash"}},
        FieldsCase{"\t a\tb ", {"a", "b"}},
        FieldsCase{"\"\" x", {"", "x"}},
        FieldsCase{"\"a b\"c d", {"a b", "c", "d"}},
        FieldsCase{"a\"b c", {"a\"b", "c"}},
        FieldsCase{"\"in\\ side\" x\\y", {"in side", "x\\y"}},
        FieldsCase{"trailing\\ ", {"trailing "}}));

TEST_F(TextReaderTest, UnterminatedQuoteRunsToTheEndAndIsReportedOnce) {
  ZuLogSetLevelMask(ZU_LOG_WARNING);
  ASSERT_EQ(ZuLogSetFile(logPath().c_str(), 0, 0), 1);
  auto reader = Reader("# header\nname \"open to the end\n");
  ASSERT_NE(reader, nullptr);
  std::string line;
  EXPECT_EQ(Fields(*reader, line), (std::vector<std::string>{"name", "open to the end"}));
  EXPECT_EQ(LogText(), "WARNING: " + path_ + ".2: Unterminated \"\n");
}

TEST_F(TextReaderTest, DiagnosticIsCutTo255Bytes) {
  ZuLogSetLevelMask(ZU_LOG_ERROR);
  ASSERT_EQ(ZuLogSetFile(logPath().c_str(), 0, 0), 1);
  auto reader = Reader("x\n");
  ASSERT_NE(reader, nullptr);
  reader->Diagnose(ZU_LOG_ERROR, "%s", std::string(1000, 'm').c_str());
  EXPECT_EQ(LogText(), "ERROR: " + path_ + ".0: " + std::string(255, 'm') + "\n");
}

TEST_F(TextReaderTest, EscapeIsABackslashBeforeASeparator) {
  EXPECT_TRUE(ZuTextReader::IsEscape("\\ x", " \t"));
  EXPECT_TRUE(ZuTextReader::IsEscape("\\\t", " \t"));
  EXPECT_FALSE(ZuTextReader::IsEscape("\\x", " \t"));
  // What follows this backslash is the terminating NUL, which a plain strchr over the separators
  // would wrongly match.
  EXPECT_FALSE(ZuTextReader::IsEscape("\\", " \t"));
  EXPECT_FALSE(ZuTextReader::IsEscape("x ", " \t"));
}

TEST_F(TextReaderTest, MissingFileGivesNoReaderAndNoTime) {
  EXPECT_EQ(ZuTextReader::Open((dir_ / "missing.ini").c_str()), nullptr);
  EXPECT_EQ(ZuFileTime((dir_ / "missing.ini").c_str()), 0);
}

TEST_F(TextReaderTest, FileTimeIsTheModificationTime) {
  Reader("x\n");
  // Access time first, then modification time; they differ so that a mix-up shows.
  utimbuf times{1000000000, 1234567890};
  ASSERT_EQ(utime(path_.c_str(), &times), 0);
  EXPECT_EQ(ZuFileTime(path_.c_str()), 1234567890);
}

}  // namespace
