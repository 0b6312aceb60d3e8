/*
 * Checks what the error reporting writes to its log file by comparing the file's whole text after
 * a few calls. The fixture points the log at a file in a temporary directory and puts the engine
 * in idle mode, where the error calls return, so several entries can gather in one test. The log
 * name and catalog directory outlive a fixture object, so its destructor clears both.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fake_engine.h"
#include "foundation/bierrmsg.h"
#include "foundation/zucatalog.h"
#include "foundation/zuerrlog.h"
#include "foundation/zuerror.h"

namespace {

class ErrorLogTest : public testing::Test {
protected:
  ErrorLogTest() {
    ZuSetCatalogDirectory(dir_.Path().c_str());  // no catalog: the defaults
    SetEngineMode(EngineModeIdle);
    record_filename(log_.c_str());
  }
  // The body runs before the members are destroyed, so the log is switched off while its directory
  // still exists.
  ~ErrorLogTest() override {
    record_filename("");
    ZuSetCatalogDirectory("");
  }

  std::string Log() const { return ReadWholeFile(log_); }

  // Must stay ahead of log_, whose initializer asks it for a path; members are initialized in
  // declaration order.
  TempDir dir_;
  std::string log_ = dir_.File("errors.log");
  FakeEngine engine;
};

TEST_F(ErrorLogTest, NameLimitIs79Characters) {
  std::string longest = dir_.File("");
  ASSERT_LT(longest.size(), 79u);
  // Pads the path to exactly 79 characters: a 20-character prefix gets 59 times 'n'.
  longest.append(79 - longest.size(), 'n');
  EXPECT_EQ(record_filename(longest.c_str()), 0);
  EXPECT_EQ(record_filename((longest + "n").c_str()), -1);
  EXPECT_EQ(record_filename(nullptr), -1);
  Record_LogMsg("kept");  // the refused names left the 79-character name in place
  EXPECT_EQ(ReadWholeFile(longest), "kept\n");
}

TEST_F(ErrorLogTest, EmptyNameTurnsLoggingOff) {
  Record_LogMsg("one");
  record_filename("");
  Record_LogMsg("two");
  RVNPrintErrMsg(1628, "three");
  EXPECT_EQ(Log(), "one\n");
}

TEST_F(ErrorLogTest, RunTimeErrorLine) {
  FakeSymbol main = {BiSymbolKindModule, "Main", nullptr, nullptr};
  FakeSymbol calc = {BiSymbolKindProcedure, "Calc", &main, nullptr};
  RunTimeErrorAt(11, 12, calc.Symbol());
  // A line of -1 is logged as 0, and a null procedure leaves the name empty.
  RunTimeError(7, -1, nullptr);
  EXPECT_EQ(Log(),
            "Runtime error: Division by zero detected\n in Calc, line 12\n"
            "Runtime error: Insufficient memory\n in , line 0\n");
}

TEST_F(ErrorLogTest, CompileErrorLineButNoWarningLine) {
  FakeSymbol main = {BiSymbolKindModule, "Main", nullptr, nullptr};
  engine.module = &main;
  engine.hasPosition = true;
  engine.position = {3, 5, 1};
  CompileError(-130, "total");
  CompileWarning(-207);
  engine.module = nullptr;
  CompileError(-12);
  EXPECT_EQ(Log(),
            "Syntax Error in file: Main\n line:3 col:5 len:1\n"
            "symbol 'total' already exists at the same scope\n"
            "Syntax Error in file: \n line:3 col:5 len:1\nsyntax error in expression\n");
}

TEST_F(ErrorLogTest, NumberedMessagesOfTheAdapter) {
  RVNPrintErrMsg(1628, "Server Library Build is successful!");
  RVNPrintErrMsgSI(1630, "Cannot open %s (%d)", "lib.so", 2);
  RVNPrintErrMsgSS(1631, "%s: %s", "build", "failed");
  // The plain call puts its number before the text; the SI and SS forms log just the formatted
  // text.
  EXPECT_EQ(Log(),
            "TQ5RVN1628: Server Library Build is successful! \n\n"
            "Cannot open lib.so (2)\n"
            "build: failed\n");
}

TEST_F(ErrorLogTest, FileIsPrivateAndNeverWrittenThroughALink) {
  Record_LogMsg("first");
  struct stat status;
  ASSERT_EQ(stat(log_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  std::string target = dir_.File("target");
  std::string link = dir_.File("link.log");
  {
    std::ofstream(target) << "untouched\n";
  }
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // The name itself is accepted; it is the later write that must leave the link's target alone.
  ASSERT_EQ(record_filename(link.c_str()), 0);
  Record_LogMsg("through the link");
  EXPECT_EQ(ReadWholeFile(target), "untouched\n");
}

}  // namespace
