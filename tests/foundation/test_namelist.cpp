/*
 * Checks that ZuSplitNameList cuts a list at its bars, keeps colons, backslashes, slashes and
 * blanks inside the names, and yields nothing for empty pieces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zunamelist.h"

TEST(NameListTest, SplitsAtBarsAndLeavesOutEmptyNames) {
  const struct {
    const char* list;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"|", {}},
      {"a.bas", {"a.bas"}},
      {"a.bas|b.bas", {"a.bas", "b.bas"}},
      {"|a.bas||b.bas|", {"a.bas", "b.bas"}},
      {"c:\\src\\a.bas|dir/b c.bas", {"c:\\src\\a.bas", "dir/b c.bas"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZuSplitNameList(c.list), c.names) << c.list;
}
