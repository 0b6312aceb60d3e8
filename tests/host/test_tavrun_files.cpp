/*
 * Checks how SplitSourceFileList cuts a command-line file list into names: which characters
 * separate, how many names are kept, and how the locale's character set changes what counts as a
 * separator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tavrunfiles.h"
#include "tests/platform/engine_locale.h"

namespace {

struct ListCase {
  const char* list;
  std::vector<std::string> names;
};

TEST(SourceFileList, NamesAreSeparatedByBarsAndBlanksAndEmptyNamesSkipped) {
  for (const ListCase& c :
       {ListCase{"x.bas", {"x.bas"}}, ListCase{"x.bas|y.bas", {"x.bas", "y.bas"}},
        ListCase{"x.bas y.bas", {"x.bas", "y.bas"}}, ListCase{"|x.bas||y.bas|", {"x.bas", "y.bas"}},
        ListCase{"x.bas | y.bas", {"x.bas", "y.bas"}}, ListCase{"", {}}, ListCase{"| |", {}}}) {
    SourceFileList files = SplitSourceFileList(c.list);
    EXPECT_EQ(files.names, c.names) << c.list;
    // Skipped empty names do not count as dropped.
    EXPECT_EQ(files.dropped, 0u) << c.list;
  }
}

TEST(SourceFileList, KeepsTheFirstHundredNamesAndCountsTheRest) {
  std::string list;
  // The bar after f103 leaves an empty last name, which is not counted: 103 - 100 = 3 dropped.
  for (int i = 1; i <= 103; ++i) list += "f" + std::to_string(i) + "|";
  SourceFileList files = SplitSourceFileList(list.c_str());
  // Fatal, because front() and back() on an empty vector are undefined.
  ASSERT_EQ(files.names.size(), 100u);
  EXPECT_EQ(files.names.front(), "f1");
  EXPECT_EQ(files.names.back(), "f100");
  EXPECT_EQ(files.dropped, 3u);
}

// In a double-byte code page a "|" byte that trails a character is part
// of the name.
TEST(SourceFileList, ASeparatorByteInsideACharacterSeparatesNothing) {
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // In GBK 0x81 leads a two-byte character and takes the first bar (0x7C) as its trail byte, so
  // only the second bar splits.
  SourceFileList files = SplitSourceFileList("a\x81|b.bas|c.bas");
  EXPECT_EQ(files.names, (std::vector<std::string>{"a\x81|b.bas", "c.bas"}));
}

}  // namespace
