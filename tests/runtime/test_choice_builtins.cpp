/*
 * Calls the choice routines directly, without the interpreter, and compares the result or the
 * raised error with an Outcome. Choose and Switch read a run of ArgumentCells that starts at
 * First() and goes down in memory, and they must leave the counted cells empty whether they return
 * or raise. IIf and Partition take their Variants by value, so each call gets new ones from Make.
 * The fixture's strict switch selects strict compatibility, which limits the argument counts and
 * turns a Null in Partition into an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "builtins_fixture.h"
#include "runtime/bichoice_builtins.h"

namespace {

using ChoiceBuiltInTest = BuiltInTest;

// Indexes count from 1. With three choices, 4, 0 and -1 all give Null instead of an error, and the
// choices are cleared even when none is taken.
TEST_F(ChoiceBuiltInTest, ChooseTakesTheIndexedChoiceAndClearsTheRest) {
  struct Case {
    int16_t index;
    Outcome outcome;
  } cases[] = {
      {1, Gives(Str(u"a"))}, {2, Gives(I2(7))}, {3, Gives(Str(u"c"))},
      {4, Gives(Null())},    {0, Gives(Null())}, {-1, Gives(Null())},
  };
  for (const Case& c : cases) {
    // Built anew for each index, because the call empties the cells.
    ArgumentCells choices{Str(u"a"), I2(7), Str(u"c")};
    ExpectOutcome(c.outcome,
                  [&](VARIANT* r) { ZbiBuiltIn_Choose(r, choices.Count(), c.index, choices.First()); },
                  "index " + std::to_string(c.index));
    EXPECT_TRUE(choices.AllCleared()) << c.index;
  }
}

// The result's place is itself one of the argument cells, so the chosen value must survive the
// clearing of the others and the write over that cell.
TEST_F(ChoiceBuiltInTest, ChooseMayWriteItsResultOverTheDeepestCell) {
  ArgumentCells choices{Str(u"a"), Str(u"b"), Str(u"c")};
  VARIANT* result = ZbiBuiltIn_Choose(choices.Deepest(), choices.Count(), 1, choices.First());
  EXPECT_EQ(result, choices.Deepest());
  EXPECT_TRUE(Matches(*result, Str(u"a")));
}

// The index of 14 is within the 14 choices, so error 5 under strict compatibility comes from their
// number, not from the index.
TEST_F(ChoiceBuiltInTest, ChooseLimitUnderStrictCompatibility) {
  for (bool strictMode : {false, true}) {
    strict = strictMode;
    ArgumentCells choices{Str(u"1"), Str(u"2"), Str(u"3"), Str(u"4"), Str(u"5"),
                          Str(u"6"), Str(u"7"), Str(u"8"), Str(u"9"), Str(u"10"),
                          Str(u"11"), Str(u"12"), Str(u"13"), Str(u"14")};
    ExpectOutcome(strictMode ? Raises(5) : Gives(Str(u"14")),
                  [&](VARIANT* r) { ZbiBuiltIn_Choose(r, choices.Count(), 14, choices.First()); },
                  strictMode ? "strict" : "not strict");
    EXPECT_TRUE(choices.AllCleared());
  }
}

// IIf with each kind of condition; the two values are Strings, so that a
// value not cleared shows as a leak.
TEST_F(ChoiceBuiltInTest, IIfConditions) {
  // Any text but the empty one counts as true, even "0". Cy(1) is 0.0001 and still true, and
  // negative zero is false. 70000 does not fit 16 bits, so it shows that a Long is tested at its
  // full width. Null picks the second value without raising.
  struct Case {
    Sample condition;
    Outcome outcome;
  } cases[] = {
      {Empty(), Gives(Str(u"no"))},      {Null(), Gives(Str(u"no"))},
      {I2(0), Gives(Str(u"no"))},        {I2(-1), Gives(Str(u"yes"))},
      {I4(0), Gives(Str(u"no"))},        {I4(70000), Gives(Str(u"yes"))},
      {R4(0), Gives(Str(u"no"))},        {R4(-0.0f), Gives(Str(u"no"))},
      {R8(0.25), Gives(Str(u"yes"))},    {Cy(0), Gives(Str(u"no"))},
      {Cy(1), Gives(Str(u"yes"))},       {Dt(0), Gives(Str(u"no"))},
      {Dt(36526), Gives(Str(u"yes"))},   {Str(u""), Gives(Str(u"no"))},
      {Str(u"0"), Gives(Str(u"yes"))},   {Str(u"abc"), Gives(Str(u"yes"))},
      {Bool(true), Gives(Str(u"yes"))},  {Bool(false), Gives(Str(u"no"))},
      {Err(1), Raises(51)},              {Of(VT_DISPATCH), Raises(51)},
  };
  for (const Case& c : cases) {
    ExpectOutcome(c.outcome,
                  [&](VARIANT* r) {
                    ZbiBuiltIn_IIf(r, Make(c.condition), Make(Str(u"yes")), Make(Str(u"no")));
                  },
                  Describe(c.condition));
  }
}

// Text is judged differently from IIf: "0" and " 0.4 " are false, while "abc" and even the empty
// text are true. "1e20" is true although it is beyond the range of a Long.
TEST_F(ChoiceBuiltInTest, SwitchTakesTheValueOfTheFirstTrueCondition) {
  struct Case {
    Sample firstCondition;
    Outcome outcome;
  } cases[] = {
      {I2(1), Gives(Str(u"first"))},      {I2(0), Gives(Str(u"second"))},
      {Empty(), Gives(Str(u"second"))},   {Null(), Gives(Str(u"second"))},
      {Str(u"0"), Gives(Str(u"second"))}, {Str(u" 0.4 "), Gives(Str(u"second"))},
      {Str(u"2"), Gives(Str(u"first"))},  {Str(u"abc"), Gives(Str(u"first"))},
      {Str(u""), Gives(Str(u"first"))},   {Str(u"1e20"), Gives(Str(u"first"))},
      {Bool(false), Gives(Str(u"second"))}, {R8(-0.0), Gives(Str(u"second"))},
      {Err(0), Raises(51)},
  };
  for (const Case& c : cases) {
    // The second condition, -1, is always true, so "unread" is never judged as a condition. Its
    // cell and that of "third" must be cleared all the same, also when the first condition raises
    // 51.
    ArgumentCells arguments{c.firstCondition, Str(u"first"), I2(-1), Str(u"second"),
                            Str(u"unread"), Str(u"third")};
    ExpectOutcome(c.outcome,
                  [&](VARIANT* r) { ZbiBuiltIn_Switch(r, arguments.Count(), arguments.First()); },
                  Describe(c.firstCondition));
    EXPECT_TRUE(arguments.AllCleared()) << Describe(c.firstCondition);
  }
}

// A number and a numeric text, both zero, leave no pair to take; the result is Null, not Empty.
TEST_F(ChoiceBuiltInTest, SwitchWithoutATrueConditionIsNull) {
  ArgumentCells arguments{I2(0), Str(u"a"), Str(u"0"), Str(u"b")};
  ExpectOutcome(Gives(Null()),
                [&](VARIANT* r) { ZbiBuiltIn_Switch(r, arguments.Count(), arguments.First()); },
                "no true condition");
  EXPECT_TRUE(arguments.AllCleared());
}

// An odd count raises 5 even without strict compatibility. Under it 14 arguments still pass and 16
// raise 5, while 16 are accepted otherwise.
TEST_F(ChoiceBuiltInTest, SwitchArgumentCounts) {
  struct Case {
    bool strict;
    int pairs;
    bool odd;
    int32_t error;
  } cases[] = {{false, 1, true, 5}, {false, 8, false, 0}, {true, 7, false, 0}, {true, 8, false, 5}};
  for (const Case& c : cases) {
    strict = c.strict;
    ArgumentCells arguments{Str(u"1"), Str(u"a"), Str(u"1"), Str(u"b"), Str(u"1"), Str(u"c"),
                            Str(u"1"), Str(u"d"), Str(u"1"), Str(u"e"), Str(u"1"), Str(u"f"),
                            Str(u"1"), Str(u"g"), Str(u"1"), Str(u"h")};
    // One pair and an odd argument make 2 * 1 + 1 = 3.
    int16_t count = static_cast<int16_t>(2 * c.pairs + (c.odd ? 1 : 0));
    // The cells beyond the count belong to the caller; the test clears them.
    ValueCell* first = arguments.First();
    ExpectOutcome(c.error ? Raises(c.error) : Gives(Str(u"a")),
                  [&](VARIANT* r) { ZbiBuiltIn_Switch(r, count, first); },
                  std::to_string(count) + (c.strict ? " strict" : ""));
    // The arguments run downwards from the first cell, hence the minus. They have to be empty
    // after an error too.
    for (int i = 0; i < count; ++i) EXPECT_EQ((first - i)->variant.vt, VT_EMPTY) << count;
  }
}

// Both bounds are padded to one width: 3 characters for 0 to 100, but 2 for 0 to 9, where the
// range above would begin at 10. Values outside leave one side blank, as 150 gives "101:   ". A
// Null gives Null even beside the unusable text "x". Unreadable text raises 13, a number too large
// for a Long 6, and a negative start, an interval of 0 or a stop below the start 5.
TEST_F(ChoiceBuiltInTest, Partition) {
  struct Case {
    Sample number, start, stop, interval;
    Outcome outcome;
  } cases[] = {
      {I2(15), I2(0), I2(100), I2(10), Gives(Str(u" 10: 19"))},
      {I2(-1), I2(0), I2(100), I2(10), Gives(Str(u"   : -1"))},
      {I4(150), I2(0), I2(100), I2(10), Gives(Str(u"101:   "))},
      {Str(u"15"), Str(u"0"), Str(u"100"), Str(u"10"), Gives(Str(u" 10: 19"))},
      {R8(14.5), Empty(), R4(100), Cy(100000), Gives(Str(u" 10: 19"))},  // 14.5 rounds to 14
      {Empty(), I2(0), I2(9), I2(5), Gives(Str(u" 0: 4"))},
      {Null(), I2(0), I2(100), I2(10), Gives(Null())},
      {I2(15), I2(0), Null(), Str(u"x"), Gives(Null())},
      {Str(u"abc"), I2(0), I2(100), I2(10), Raises(13)},
      {I2(15), I2(0), R8(1e10), I2(10), Raises(6)},
      {I2(15), I2(-1), I2(100), I2(10), Raises(5)},
      {I2(15), I2(0), I2(100), I2(0), Raises(5)},
      {I2(15), I2(10), I2(5), I2(1), Raises(5)},
  };
  for (const Case& c : cases) {
    ExpectOutcome(c.outcome,
                  [&](VARIANT* r) {
                    ZbiBuiltIn_Partition(r, Make(c.number), Make(c.start), Make(c.stop),
                                         Make(c.interval));
                  },
                  Describe(c.number) + ", " + Describe(c.start) + ", " + Describe(c.stop) + ", " +
                      Describe(c.interval));
  }
}

TEST_F(ChoiceBuiltInTest, PartitionOfNullRaisesUnderStrictCompatibility) {
  // The other arguments are valid text, so the Null start alone accounts for error 94.
  strict = true;
  ExpectOutcome(Raises(94),
                [](VARIANT* r) {
                  ZbiBuiltIn_Partition(r, Make(Str(u"15")), Make(Null()), Make(Str(u"100")),
                                       Make(Str(u"10")));
                },
                "strict");
}

}  // namespace
