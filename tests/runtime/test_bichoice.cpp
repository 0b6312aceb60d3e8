/*
 * Tests the logic behind Choose, Switch and Partition apart from the interpreter. The selection
 * routines return a position instead of a value, with a negative one for no match, so plain
 * numbers and strings can stand in for Variants. Bad arguments raise run-time error 5, and strict
 * compatibility lowers the number of arguments accepted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/bichoice.h"
#include "tests/values/numtext_env.h"

namespace {

class ChoiceTest : public NumTextTest {};

TEST_F(ChoiceTest, ChooseIndex) {
  // The index counts from 1 and the result from 0, so index 3 of 3 gives 2. An index outside the
  // range gives -1 rather than an error.
  struct Case {
    int32_t index, count, chosen;
  } cases[] = {{1, 3, 0}, {3, 3, 2}, {4, 3, -1}, {0, 3, -1}, {-1, 3, -1}, {14, 14, 13}};
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseSelect(c.index, c.count), c.chosen) << c.index << " of " << c.count;
  }
}

TEST_F(ChoiceTest, ChooseLimitUnderStrictCompatibility) {
  SetStrict(true);
  EXPECT_EQ(ChooseSelect(1, 13), 0);
  // Thirteen choices is the strict limit; the fourteenth raises the error even though index 1 is
  // valid.
  EXPECT_EQ(RaisedError([] { ChooseSelect(1, 14); }), 5);
}

// Switch over a minimal value: the conditions as truths, the values as texts.
struct SwitchArguments {
  std::vector<bool> conditions;
  std::vector<std::string> values;
  // The pairs whose conditions were asked for, in order. It is not reset between calls to Select.
  std::vector<int> tested;

  // The chosen value, or "Null".
  std::string Select(int32_t argCount) {
    // argCount counts conditions and values together, so 6 means three pairs; the callback
    // receives the number of the pair.
    int32_t pair = SwitchSelect(argCount, [this](int32_t p) {
      tested.push_back(p);
      return conditions[p];
    });
    return pair < 0 ? "Null" : values[pair];
  }
};

TEST_F(ChoiceTest, SwitchTakesTheFirstTrueCondition) {
  SwitchArguments arguments{{false, true, true}, {"a", "b", "c"}, {}};
  EXPECT_EQ(arguments.Select(6), "b");
  EXPECT_EQ(arguments.tested, (std::vector<int>{0, 1}));  // conditions after it are not tested

  SwitchArguments none{{false, false}, {"a", "b"}, {}};
  EXPECT_EQ(none.Select(4), "Null");
  EXPECT_EQ(none.Select(0), "Null");
}

TEST_F(ChoiceTest, SwitchArgumentCounts) {
  SwitchArguments arguments{std::vector<bool>(8, false), std::vector<std::string>(8, "x"), {}};
  EXPECT_EQ(RaisedError([&] { arguments.Select(3); }), 5);
  // An odd count is refused before any condition is evaluated.
  EXPECT_TRUE(arguments.tested.empty());
  EXPECT_EQ(RaisedError([&] { arguments.Select(16); }), 0);
  SetStrict(true);
  // Strict compatibility stops at 14 arguments, or seven pairs; the 16 accepted above are then
  // refused.
  EXPECT_EQ(RaisedError([&] { arguments.Select(14); }), 0);
  EXPECT_EQ(RaisedError([&] { arguments.Select(16); }), 5);
}

// Both fields are as wide as the longest bound needs, stop + 1 included. For 15 in 0 to 100 by 10
// the range is 10 to 19, padded to the three digits of 101. For 95 in 0 to 99 the width is again
// three, because of 100. The last range is cut off at stop: 100 gives "100:100", not "100:109".
TEST_F(ChoiceTest, Partition) {
  struct Case {
    int32_t number, start, stop, interval;
    const char* text;
  } cases[] = {
      {15, 0, 100, 10, " 10: 19"},
      {-1, 0, 100, 10, "   : -1"},
      {150, 0, 100, 10, "101:   "},
      {100, 0, 100, 10, "100:100"},
      {95, 0, 99, 10, " 90: 99"},
      {3, 0, 5, 1, "3:3"},
      {5, 0, 5, 10, "0:5"},          // the interval shrinks to the whole range
      {7, 5, 20, 4, " 5: 8"},
      {4, 5, 20, 4, "  : 4"},
      {-1, 0, 5, 1, "  :-1"},        // start - 1 widens the fields instead of overflowing them
      {-5, 0, 0, 1, "  :-1"},
      {2147483647, 0, 2147483647, 1, "2147483647:2147483647"},
      {2147483647, 2147483646, 2147483647, 2147483647, "2147483646:2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartitionText(c.number, c.start, c.stop, c.interval), c.text)
        << c.number << ", " << c.start << ", " << c.stop << ", " << c.interval;
  }
}

TEST_F(ChoiceTest, PartitionRefusesBadRanges) {
  struct Case {
    // A negative start, a stop below start, and an interval below 1. The number 1 is valid, so
    // only the range can cause the error.
    int32_t start, stop, interval;
  } cases[] = {{-1, 10, 1}, {10, 9, 1}, {0, 10, 0}, {0, 10, -3}};
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedError([&] { PartitionText(1, c.start, c.stop, c.interval); }), 5)
        << c.start << ", " << c.stop << ", " << c.interval;
  }
}

}  // namespace
