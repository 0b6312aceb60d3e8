// The helper library's functions as a BASIC procedure calls them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helperlib/tq5rvn.h"
#include "values/biarray.h"

namespace {

int32_t Word(int precision, int scale) { return precision | scale << 8; }

}  // namespace

// The String's bytes, each case in a heap buffer of exactly its length and
// NUL, so that a write past it is caught.
TEST(HelperDataDec, WritesTheTextOfAPackedDecimalWhenItFitsTheStringAndTheSize) {
  struct Case {
    std::string bytes;
    int length;  // the String's length
    int precision, scale, size;
    const char* text;  // "" when refused
  };
  const Case cases[] = {
      {"\x12\x34\x5C", 63, 5, 2, 8, " 123.45"},
      {"\x12\x34\x5D", 63, 5, 2, 8, "-123.45"},
      {"\x12\x34\x5B", 63, 5, 2, 8, "-123.45"},
      {std::string("\x01\x23\x4C", 3), 63, 4, 2, 8, " 012.34"},
      {"\x12\x3C", 63, 3, 0, 6, " 123."},
      {"\x12\x34\x5C", 63, 5, 5, 8, " .12345"},
      {"\x12\x34\x5C", 63, 5, 2, 7, ""},   // the text needs 8 bytes
      {"\x12\x34\x5C", 63, 0, 0, 40, ""},  // precision outside 1 to 31
      {"\x12\x34\x5C", 63, 32, 0, 40, ""},
      {"\x12\x34\x5C", 63, 5, 6, 40, ""},  // scale above the precision
      {"\x1A\x34\x5C", 63, 5, 2, 8, ""},   // a nibble above 9
      // The size says more than the String holds: the String counts.
      {"\x12\x34\x5C", 3, 5, 2, 64, ""},
      {"\x12\x34\x5C", 7, 5, 2, 64, " 123.45"},
      {"\x12\x34", 2, 5, 2, 64, ""},  // the packed value is cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.precision) + "," + std::to_string(c.scale) + " length " +
                 std::to_string(c.length) + " size " + std::to_string(c.size));
    std::vector<char> bytes(size_t(c.length) + 1, '\0');
    c.bytes.copy(bytes.data(), std::min(c.bytes.size(), size_t(c.length)));
    const std::vector<char> before = bytes;
    BiString cell{bytes.data(), uint32_t(c.length), 0};
    std::string result = dataDec(&cell, Word(c.precision, c.scale), c.size);
    EXPECT_EQ(result, c.text);
    if (*c.text == '\0') {
      EXPECT_EQ(bytes, before) << "the String changed";
    }
  }
}

TEST(HelperAddresses, ValuesComeBackThroughTheirAddresses) {
  int32_t number = 123456;
  double real = 2.5;
  const char* text = "text";
  int16_t small = -7;
  EXPECT_EQ(dataLng(addr(&number)), 123456);
  EXPECT_EQ(dataDbl(addr(&real)), 2.5);
  EXPECT_EQ(dataInt(addr(&small)), -7);
  EXPECT_EQ(dataStr(addrStr(text)), text);
  ArrayDescriptor empty = {};
  EXPECT_EQ(addrarray(&empty), 0.0);
  ArrayDescriptor full = {};
  full.data = &number;
  EXPECT_EQ(dataLng(addrarray(&full)), 123456);
}

class HelperConnections : public ::testing::Test {
protected:
  void SetUp() override {
    directory_ = ::testing::TempDir() + "tq5rvn-" + std::to_string(getpid());
    std::system(("rm -rf '" + directory_ + "' && mkdir -p '" + directory_ + "'").c_str());
    setenv("TQ5DBDIR", directory_.c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf '" + directory_ + "'").c_str()); }

  std::string directory_;
};

TEST_F(HelperConnections, AnOpenedConnectionClosesOnceAndAForgedOneNever) {
  int32_t pair[2] = {-1, -1};
  ASSERT_EQ(opendb("helpertest", "user", "secret", pair), 0);
  EXPECT_NE(pair[0], 0);
  EXPECT_NE(pair[1], 0);
  int32_t copy[2] = {pair[0], pair[1]};
  EXPECT_EQ(closedb(pair), 0);
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 0);
  EXPECT_EQ(closedb(pair), -2);
  EXPECT_EQ(closedb(copy), -2);  // the ids named a connection that is gone
  int32_t forged[2] = {12345, 12345};
  EXPECT_EQ(closedb(forged), -2);
  int32_t none[2] = {0, 0};
  EXPECT_EQ(closedb(none), -2);
}

// No database name and no user id: the default database (TQ5DBDFT, an
// embedded one here), with the client layer's own credentials.
TEST_F(HelperConnections, TheDefaultDatabaseOpensWithoutAUserId) {
  setenv("TQ5DBDFT", "helperdefault", 1);
  int32_t pair[2] = {0, 0};
  ASSERT_EQ(opendb("", "", "", pair), 0);
  EXPECT_EQ(closedb(pair), 0);
  unsetenv("TQ5DBDFT");
}

// No database name and no TQ5DBDFT: opendb refuses with -1 and says why,
// and nothing about a transaction, since none began.
TEST_F(HelperConnections, NoDatabaseNamedIsToldAsItIs) {
  unsetenv("TQ5DBDFT");
  int32_t pair[2] = {7, 7};
  ::testing::internal::CaptureStdout();
  int16_t answer = opendb("", "", "", pair);
  std::fflush(stdout);
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 0);
  EXPECT_NE(printed.find("No database named, and TQ5DBDFT is not set"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("ollback"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("FATAL"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Exiting"), std::string::npos) << printed;
}
