// The helper library's functions as a BASIC procedure calls them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "helperlib/tq5rvn.h"
#include "values/biarray.h"

namespace {

int32_t Word(int precision, int scale) { return precision | scale << 8; }

}  // namespace

TEST(HelperDataDec, WritesTheTextOfAPackedDecimalWhenItFits) {
  struct Case {
    std::string bytes;
    int precision, scale, size;
    const char* text;  // "" when refused
  };
  const Case cases[] = {
      {"\x12\x34\x5C", 5, 2, 8, " 123.45"},
      {"\x12\x34\x5D", 5, 2, 8, "-123.45"},
      {"\x12\x34\x5B", 5, 2, 8, "-123.45"},
      {std::string("\x01\x23\x4C", 3), 4, 2, 8, " 012.34"},
      {"\x12\x3C", 3, 0, 6, " 123."},
      {"\x12\x34\x5C", 5, 5, 8, " .12345"},
      {"\x12\x34\x5C", 5, 2, 7, ""},   // the text needs 8 bytes
      {"\x12\x34\x5C", 0, 0, 40, ""},  // precision outside 1 to 31
      {"\x12\x34\x5C", 32, 0, 40, ""},
      {"\x12\x34\x5C", 5, 6, 40, ""},  // scale above the precision
      {"\x1A\x34\x5C", 5, 2, 8, ""},   // a nibble above 9
  };
  for (const Case& c : cases) {
    char buffer[64] = {};
    c.bytes.copy(buffer, c.bytes.size());
    std::string before(buffer, sizeof buffer);
    std::string result = dataDec(buffer, Word(c.precision, c.scale), c.size);
    EXPECT_EQ(result, c.text) << c.precision << "," << c.scale << " size " << c.size;
    if (*c.text == '\0') {
      EXPECT_EQ(std::string(buffer, sizeof buffer), before) << "the buffer changed";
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
