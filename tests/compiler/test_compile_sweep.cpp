#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "test_compile_fixture.h"

namespace {

// Where each token of the text starts: words, numbers, strings and single
// punctuation characters; comments are left out.
std::vector<size_t> TokenStarts(const std::string& text) {
  std::vector<size_t> starts;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\n') {
      ++i;
    } else if (c == '\'') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      starts.push_back(i);
      i = text.find('"', i + 1);
      i = i == std::string::npos ? text.size() : i + 1;
    } else if (std::isalnum(c) || c == '_') {
      starts.push_back(i);
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) ||
                                 text[i] == '_' || text[i] == '$'))
        ++i;
    } else {
      starts.push_back(i++);
    }
  }
  return starts;
}

class CompileSweepTest : public CompileTest {
protected:
  // Compiles the text in a module of its own: it compiles or fails with
  // one message placed in the text, and leaves nothing behind. A block
  // count that grew is checked once more, since caches grow on first use.
  void Check(const std::string& text, size_t changedAt) {
    messages().clear();
    const int64_t blocks = ZuLiveBlockCount();
    const int32_t result = CompileInFreshModule(text);
    ASSERT_TRUE(result == kCompileDone || result == kCompileFailed) << result;
    if (result == kCompileFailed) {
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_GE(messages()[0].position.line, 1);
    } else {
      ASSERT_TRUE(messages().empty()) << messages()[0].text;
    }
    if (ZuLiveBlockCount() != blocks) {
      const int64_t again = ZuLiveBlockCount();
      CompileInFreshModule(text);
      EXPECT_EQ(ZuLiveBlockCount(), again)
          << "blocks left by the change in:\n"
          << text.substr(changedAt < 80 ? 0 : changedAt - 80, 160);
    }
    EXPECT_EQ(GetEngineMode(), mode_);
    EXPECT_EQ(SymbolScopeState().declarationLevel, kScopeModule);
  }

  const int32_t mode_ = GetEngineMode();
};

TEST_F(CompileSweepTest, TheWholeModuleCompiles) {
  const std::string text = ReadTestData("compile_sweep.bas");
  ASSERT_GT(text.size(), 1000u);
  EXPECT_EQ(Compile(text), kCompileDone);
  for (const CompileMessage& message : messages())
    ADD_FAILURE() << message.position.line << ":" << message.position.column << " "
                  << message.text;
}

TEST_F(CompileSweepTest, AnErrorAtEveryTokenIsReportedAndLeavesNothing) {
  const std::string text = ReadTestData("compile_sweep.bas");
  ASSERT_GT(text.size(), 1000u);
  for (size_t start : TokenStarts(text)) {
    SCOPED_TRACE("token at offset " + std::to_string(start));
    for (const char* stray : {") ", "Then "}) {
      Check(text.substr(0, start) + stray + text.substr(start), start);
      if (HasFatalFailure()) return;
    }
    Check(text.substr(0, start), start);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
