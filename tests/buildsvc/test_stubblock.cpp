// The blocks the build writes into a library's slots, read back by the run
// path's own parser.
#include <string>

#include <gtest/gtest.h>

#include "adapter/stubblock.h"
#include "buildsvc/stubblockmaker.h"

namespace {

// The three modules cover the forms a module name can take: a backslash path with a drive, a slash
// path with a second dot in the file name, and a bare name. The block lists them as a|b.v2|c, so
// the directory and the final .bas go while the inner .v2 stays.
StubBlockRequest Request() {
  StubBlockRequest request;
  request.targetDirectory = "/srv/lib";
  request.entryName = "main";
  request.modules = {"c:\\src\\a.bas", "/x/b.v2.bas", "c"};
  request.libraryName = "mylib";
  return request;
}

}  // namespace

TEST(StubBlockMaker, WritesTheBlockTheRunPathReads) {
  struct Case {
    const char* what;
    void (*change)(StubBlockRequest&);
    const char* block;
  };
  const Case cases[] = {
      {"plain", [](StubBlockRequest&) {}, "~0/srv/lib#main#a|b.v2|c\n#mylib"},
      {"run log", [](StubBlockRequest& r) { r.runLog = true; }, "~1/srv/lib#main#a|b.v2|c\n#mylib"},
      {"user debugging",
       [](StubBlockRequest& r) { r.debugMode = '2'; r.displayText = "my display"; },
       "~0!2my display#/srv/lib#main#a|b.v2|c\n#mylib"},
      {"function", [](StubBlockRequest& r) { r.userFunction = true; r.parameterFlags = "100"; },
       "3#100#~0/srv/lib#main#a|b.v2|c\n#mylib"},
  };
  for (const Case& c : cases) {
    // Each case changes a fresh request, so no setting carries over into the next one.
    StubBlockRequest request = Request();
    c.change(request);
    std::string block, why;
    ASSERT_TRUE(MakeStubBlock(request, &block, &why)) << c.what << ": " << why;
    EXPECT_EQ(block, c.block) << c.what;
    StubBlock parsed;
    // The parser takes the procedure form, so a function's count and flags are cut off first. In
    // "3#100#~0/srv/lib..." the search from index 2 skips the "#" after the count and finds the
    // one at 5, leaving "~0/srv/lib...". This holds only for a count of one digit.
    std::string procedureForm = request.userFunction ? block.substr(block.find('#', 2) + 1) : block;
    ASSERT_TRUE(ParseStubBlock(procedureForm.c_str(), &parsed)) << c.what;
    EXPECT_EQ(parsed.targetDirectory, "/srv/lib");
    EXPECT_EQ(parsed.entryName, "main");
    EXPECT_EQ(parsed.moduleList, "a|b.v2|c");
    EXPECT_EQ(parsed.libraryName, "mylib");
    EXPECT_EQ(parsed.debugMode, request.debugMode);
  }
}

// A display text of 78 characters still ends by the parser's limit; what
// does not fit is refused, never cut.
TEST(StubBlockMaker, RefusesWhatDoesNotFit) {
  // After the four characters "~0!3" the text fills indexes 4 to 81, which puts its closing "#" at
  // 82.
  StubBlockRequest longest = Request();
  longest.debugMode = '3';
  longest.displayText = std::string(78, 'd');
  std::string block, why;
  ASSERT_TRUE(MakeStubBlock(longest, &block, &why)) << why;
  StubBlock parsed;
  EXPECT_TRUE(ParseStubBlock(block.c_str(), &parsed));

  struct Case {
    const char* what;
    void (*change)(StubBlockRequest&);
  };
  // Each case breaks one rule. A "#" in the display text would end that field early, and 200 names
  // of six characters with 199 separators already take 1399 characters.
  const Case refused[] = {
      {"79-character display", [](StubBlockRequest& r) { r.debugMode = '1'; r.displayText = std::string(79, 'd'); }},
      {"display with #", [](StubBlockRequest& r) { r.debugMode = '1'; r.displayText = "a#b"; }},
      {"block over 1023", [](StubBlockRequest& r) { r.modules.assign(200, "module.bas"); }},
      {"flag 2", [](StubBlockRequest& r) { r.userFunction = true; r.parameterFlags = "12"; }},
  };
  for (const Case& c : refused) {
    StubBlockRequest request = Request();
    c.change(request);
    EXPECT_FALSE(MakeStubBlock(request, &block, &why)) << c.what;
  }
}
