/*
 * Checks the parser that turns a key string into a list of strokes, each with a key code, modifier
 * bits and a repeat count. One table pins the strokes of well-formed strings; the other lists
 * strings that the parser must refuse by returning false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/bisendkeys.h"

namespace {

constexpr uint8_t kShift = kKeyShift, kCtrl = kKeyControl, kAlt = kKeyAlt;

struct ParseCase {
  const char* keys;
  std::vector<KeyStroke> strokes;
};

TEST(SendKeysParserTest, KeyStrings) {
  // A modifier holds for the next key or for a whole parenthesised group, and groups nest: in
  // "^%(x+y)z" y has all three modifiers and z has none. Function keys count up from F1 = 112, so
  // F10 is 121. A character typed with Shift gives its base key plus Shift: "{+}" is 187 with
  // Shift, "=" is 187 without. A count of 0 is kept as it is.
  const ParseCase cases[] = {
      {"{F10}", {{121, 0, 1}}},
      {"{F1}0", {{112, 0, 1}, {'0', 0, 1}}},
      {"{F16}{f2}", {{127, 0, 1}, {113, 0, 1}}},
      {"+(ab)", {{'A', kShift, 1}, {'B', kShift, 1}}},
      {"+ab", {{'A', kShift, 1}, {'B', 0, 1}}},
      {"^%(x+y)z", {{'X', kCtrl | kAlt, 1}, {'Y', kCtrl | kAlt | kShift, 1}, {'Z', 0, 1}}},
      {"+(a^(b)c)", {{'A', kShift, 1}, {'B', kShift | kCtrl, 1}, {'C', kShift, 1}}},
      {"{ENTER 3}", {{13, 0, 3}}},
      {"~{enter}", {{13, 0, 1}, {13, 0, 1}}},
      {"{DELETE}{DEL}{del 2}", {{46, 0, 1}, {46, 0, 1}, {46, 0, 2}}},
      {"{BS}{BKSP}{BACKSPACE}", {{8, 0, 1}, {8, 0, 1}, {8, 0, 1}}},
      {"{+}{^}{%}{~}{{}{}}{(}{)}",
       {{187, kShift, 1},
        {54, kShift, 1},
        {53, kShift, 1},
        {192, kShift, 1},
        {219, kShift, 1},
        {221, kShift, 1},
        {57, kShift, 1},
        {48, kShift, 1}}},
      {"{[}{]}", {{219, 0, 1}, {221, 0, 1}}},
      {"{x 0}{a 12}", {{'X', 0, 0}, {'A', 0, 12}}},
      {"A!", {{'A', kShift, 1}, {'1', kShift, 1}}},
      {"a b", {{'A', 0, 1}, {' ', 0, 1}, {'B', 0, 1}}},
      {"=/", {{187, 0, 1}, {191, 0, 1}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.keys);
    std::vector<KeyStroke> strokes;
    ASSERT_TRUE(ParseSendKeys(c.keys, &strokes));
    EXPECT_EQ(strokes, c.strokes);
  }
}

TEST(SendKeysParserTest, MalformedKeyStrings) {
  // F16 is the last function key. A blank after a key name demands a count, which must be a number
  // and must not overflow. An empty string, control characters and bytes outside ASCII are refused
  // too.
  for (const char* keys : {"", ")", "ab)", "+(ab))", "+(ab", "{ENTER", "{ENTER 3", "{ENTER }",
                           "{ENTER x}", "{}", "{F17}", "{BSX}", "{ab}", "{ENTER 99999999999}",
                           "\x01", "\xC3\xA9"}) {
    SCOPED_TRACE(keys);
    std::vector<KeyStroke> strokes;
    EXPECT_FALSE(ParseSendKeys(keys, &strokes));
  }
}

}  // namespace
