#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbclient/procwire.h"

namespace {

// A descriptor area of the given variables, owning its storage.
struct TestArea {
  explicit TestArea(int count) : bytes(SqldaSize(count), 0) {
    sqlda* area = Get();
    std::memcpy(area->sqldaid, "SQLDA   ", 8);
    area->sqln = area->sqld = static_cast<int16_t>(count);
  }
  sqlda* Get() { return reinterpret_cast<sqlda*>(bytes.data()); }
  void Set(int index, int16_t type, int16_t length, void* data, int16_t* indicator = nullptr) {
    sqlvar& var = Get()->sqlvar[index];
    var.sqltype = type;
    var.sqllen = length;
    var.sqldata = static_cast<char*>(data);
    var.sqlind = indicator;
  }
  std::vector<char> bytes;
};

std::string Written(const sqlda* area) {
  WireWriter out;
  WriteSqlda(out, area);
  return out.Bytes();
}

bool ReadInto(OwnedSqlda& owned, const std::string& bytes, size_t budget = 1 << 20) {
  WireReader in(bytes.data(), bytes.size());
  return owned.Read(in, &budget) && in.AtEnd();
}

bool AlignedForAnyValue(const void* data) {
  return reinterpret_cast<uintptr_t>(data) % alignof(std::max_align_t) == 0;
}

// A worker reads every request's areas into the same two objects: each
// read gives the sender's values at their full capacity, zero beyond the
// bytes sent, aligned for the values a procedure reads there, and nothing
// of an earlier area.
TEST(WireAreaTest, AnAreaReadAgainHoldsOnlyTheNewValues) {
  int32_t number = 20;
  double weight = 2.5;
  char text[12] = "abc";
  char varying[2 + 5] = {3, 0, 'x', 'y', 'z'};
  int16_t nullIndicator = -1;
  TestArea first(4);
  first.Set(0, kSqlTypeInteger, 4, &number);
  first.Set(1, kSqlTypeFloat + 1, 8, &weight, &nullIndicator);
  first.Set(2, kSqlTypeChar, sizeof text - 1, text);
  first.Set(3, kSqlTypeVarchar, 5, varying);

  OwnedSqlda owned;
  ASSERT_TRUE(ReadInto(owned, Written(first.Get())));
  sqlda* area = owned.Area();
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->sqld, 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(AlignedForAnyValue(area->sqlvar[i].sqldata)) << i;
  EXPECT_EQ(*reinterpret_cast<int32_t*>(area->sqlvar[0].sqldata), 20);
  EXPECT_EQ(*reinterpret_cast<double*>(area->sqlvar[1].sqldata), 2.5);
  ASSERT_NE(area->sqlvar[1].sqlind, nullptr);
  EXPECT_EQ(*area->sqlvar[1].sqlind, -1);
  EXPECT_EQ(area->sqlvar[0].sqlind, nullptr);
  EXPECT_EQ(std::string(area->sqlvar[2].sqldata, 12), std::string("abc\0\0\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(std::string(area->sqlvar[3].sqldata, 7), std::string("\3\0xyz\0\0", 7));

  int16_t small = 7;
  TestArea second(1);
  second.Set(0, kSqlTypeSmallint, 2, &small);
  ASSERT_TRUE(ReadInto(owned, Written(second.Get())));
  area = owned.Area();
  ASSERT_EQ(area->sqld, 1);
  EXPECT_EQ(*reinterpret_cast<int16_t*>(area->sqlvar[0].sqldata), 7);
  EXPECT_EQ(area->sqlvar[0].sqlind, nullptr);

  ASSERT_TRUE(ReadInto(owned, Written(nullptr)));
  EXPECT_EQ(owned.Area(), nullptr);
}

// Values longer than their variable's capacity, and capacities beyond the
// budget, are refused.
TEST(WireAreaTest, ValuesBeyondTheirRoomAreRefused) {
  char text[8] = "abcdefg";
  TestArea area(1);
  area.Set(0, kSqlTypeChar, 4, text);
  std::string bytes = Written(area.Get());
  // The value's length word, the last field but the indicator flag.
  const size_t lengthAt = bytes.size() - 1 - 4 - 4;
  ASSERT_EQ(static_cast<uint8_t>(bytes[lengthAt]), 4);
  std::string longer = bytes;
  longer[lengthAt] = 5;
  longer.insert(longer.size() - 1, 1, 'e');
  OwnedSqlda owned;
  EXPECT_FALSE(ReadInto(owned, longer));
  EXPECT_FALSE(ReadInto(owned, bytes, 3));
  EXPECT_TRUE(ReadInto(owned, bytes, 4));
}

// A message put over an SQLCA's written one, as a worker's reply prepared
// before a run is finished in a signal handler, reads back cut to the
// message's room, zero beyond it, the fields around it as they were.
TEST(WireSqlcaTest, AMessagePutInPlaceReadsBackWithTheRestAsWritten) {
  sqlca ca;
  SqlcaClear(&ca);
  ca.sqlcode = -1131;
  const char earlier[] = "an earlier message, longer than the one put over it";
  std::memcpy(ca.sqlerrmc, earlier, sizeof earlier);
  ca.sqlerrml = static_cast<int16_t>(sizeof earlier - 1);
  std::memcpy(ca.sqlerrp, "TQ5SRV  ", sizeof ca.sqlerrp);
  ca.sqlerrd[5] = 77;
  std::memcpy(ca.sqlstate, "58004", sizeof ca.sqlstate);
  const std::string longest(sizeof ca.sqlerrmc, 'x');
  const struct {
    const char* what;
    std::string text;
    std::string read;
  } cases[] = {
      {"a short text", "1561 signal SIGSEGV (Segmentation fault)", "1561 signal SIGSEGV (Segmentation fault)"},
      {"no text", "", ""},
      {"a text longer than the room", longest + "yz", longest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WireWriter out;
    out.I32(1);  // what comes before the SQLCA in a reply
    size_t messageAt = 0;
    WriteSqlca(out, ca, &messageAt);
    std::string bytes = out.Bytes();
    PutSqlcaMessage(bytes.data() + messageAt, c.text.c_str());
    WireReader in(bytes.data() + 4, bytes.size() - 4);
    sqlca read;
    ASSERT_TRUE(ReadSqlca(in, &read));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read.sqlerrml, static_cast<int16_t>(c.read.size()));
    std::string room = c.read;
    room.resize(sizeof read.sqlerrmc, '\0');
    EXPECT_EQ(std::string(read.sqlerrmc, sizeof read.sqlerrmc), room);
    EXPECT_EQ(std::memcmp(read.sqlcaid, ca.sqlcaid, sizeof ca.sqlcaid), 0);
    EXPECT_EQ(read.sqlcode, -1131);
    EXPECT_EQ(std::string(read.sqlerrp, sizeof read.sqlerrp), "TQ5SRV  ");
    EXPECT_EQ(read.sqlerrd[5], 77);
    EXPECT_EQ(std::string(read.sqlstate, sizeof read.sqlstate), "58004");
  }
}

}  // namespace
