/*
 * Runs the file statements against real files and checks the bytes on disk, the values read back
 * and the error numbers. Arguments are built by hand in the forms the functions take: record lists
 * for Put # and Get #, variadic lists for Print # and Input #, cells for Write #. Errors come back
 * in two ways: Put #, Get #, Write #, Line Input # and Input$ raise, and RaisedWithText catches
 * them, while Print # and Input # leave a number that ZuTakeNativeCallError hands over. The open
 * file numbers are shared state, so a number is closed before a test opens it again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "broker/zyncodeword.h"
#include "broker/zynforeign.h"
#include "file_fixture.h"
#include "foundation/zunativecallerror.h"
#include "interpreter/bibuiltin_items.h"
#include "runtime/bifile_write.h"
#include "symbols/builtin_slots.h"
#include "tests/platform/engine_locale.h"
#include "values/bicurrency.h"
#include "values/bidate.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

constexpr int16_t kInput = 1, kOutput = 2, kRandom = 4, kBinary = 32;

class FileIoTest : public FileTest {
protected:
  // Access and lock are passed as 0, so no Access or Lock clause applies. A length of -1 means
  // none was given; a Random file then has records of 128 bytes.
  void Open(const std::string& name, int16_t mode, int16_t number, int16_t length = -1) {
    ZbiBuiltIn_Open(TemporaryStringOf(In(name)), mode, 0, 0, number, length);
  }
  // Makes a temporary string for a single call to consume. Print # frees its texts even when it
  // refuses the statement, so the same string must not be passed twice.
  static BiString Text(const char* text) { return TemporaryStringOf(text); }
};

// Takes ints so that values above 0x7F need no cast in the tables; the cast here keeps the low
// eight bits. Zeros are kept too, because push_back counts them instead of ending the text there.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// A record list of one item, as the dispatcher hands a single variable.
struct OneItem {
  // Put # and Get # are given only the address of the header, so the item has to follow it
  // directly in memory. Both numbers equal the count of items: 1 here, 3 in the three-item record
  // below.
  RecordItemList header{1, 1};
  // An item is a type code, the variable's address and a size. The size is 2 for an Integer and
  // the text length for a fixed-length String, but 0 for a String or Variant, which carry their
  // own.
  RecordItem item;
};

// Put # of each Variant type writes its tag and value, little-endian; Get #
// reads each back as it was.
TEST_F(FileIoTest, PutAndGetOfEveryVariantType) {
  struct Case {
    Sample value;
    // Two tag bytes, then the value. I4(70000) is 0x00011170, so 70 11 01 00 follows tag 3.
    // Cy(15000) is 1.5 in ten-thousandths and gives 98 3A and six zeros. Empty and Null are the
    // tag alone.
    std::string bytes;
  } cases[] = {
      {Empty(), Bytes({0, 0})},
      {Null(), Bytes({1, 0})},
      {I2(-2), Bytes({2, 0, 0xFE, 0xFF})},
      {I4(70000), Bytes({3, 0, 0x70, 0x11, 0x01, 0})},
      {R4(1.5f), Bytes({4, 0, 0, 0, 0xC0, 0x3F})},
      {R8(2.5), Bytes({5, 0, 0, 0, 0, 0, 0, 0, 4, 0x40})},
      {Cy(15000), Bytes({6, 0, 0x98, 0x3A, 0, 0, 0, 0, 0, 0})},
      {Dt(36526.5), Bytes({7, 0, 0, 0, 0, 0, 0xD0, 0xD5, 0xE1, 0x40})},
      {Str(u"ab\u00e9"), Bytes({8, 0, 3, 0, 0, 0, 'a', 'b', 0xE9})},  // byte count, Latin-1
  };
  for (const Case& c : cases) {
    Open("rec", kBinary, 1);
    VARIANT value = Make(c.value);
    OneItem put{{1, 1}, {kTypeVariant, &value, 0}};
    // The third argument says whether a position is given. With 1 the position counts from 1, and
    // a given 0 raises 63; with 0 the write goes on from where the file stands.
    ZbiBuiltIn_Put(1, 1, 1, &put.header);
    EXPECT_EQ(ReadFile("rec"), c.bytes) << Describe(value);
    VARIANT back;
    // Get # stores into an existing Variant, so it has to be a valid Empty one first.
    VariantInit(&back);
    OneItem get{{1, 1}, {kTypeVariant, &back, 0}};
    ZbiBuiltIn_Get(1, 1, 1, &get.header);
    EXPECT_TRUE(Matches(back, c.value)) << Describe(back);
    ClearVariant(&back);
    ClearVariant(&value);
    ZbiBuiltIn_Close(0, nullptr);
    // Binary mode does not truncate on opening. Without the removal, the 9 bytes of the String
    // case would leave the tenth byte of the Date case before it, and the comparison would fail.
    std::filesystem::remove(In("rec"));
  }
  // A Boolean Variant is refused with error 5 instead of being written.
  Open("rec", kBinary, 1);
  VARIANT flag = Make(Bool(true));
  OneItem put{{1, 1}, {kTypeVariant, &flag, 0}};
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Put(1, 1, 1, &put.header); }).number, 5);
}

// Sends one record of three items through Random and then Binary mode. Random stores a String's
// length in four bytes before its text, giving 2 + 4 + 3 + 4 = 13 bytes; Binary leaves the length
// out, giving 9.
TEST_F(FileIoTest, RecordsOfRandomAndBinaryFiles) {
  int16_t n = 0x102;
  BiString s = CopyString("xyz", 3);
  char fixed[4] = {'a', 'b', 'c', 'd'};
  struct {
    RecordItemList header{3, 3};
    RecordItem items[3];
  } record{{3, 3}, {{kTypeInteger, &n, 2}, {kTypeString, &s, 0}, {kTypeFixedString, fixed, 4}}};

  Open("r", kRandom, 1, 16);
  ZbiBuiltIn_Put(1, 2, 1, &record.header);
  // Record 2 of 16 bytes starts at byte 16, and the skipped first record reads as zeros. The
  // Integer 0x102 is stored as 02 01 and the length 3 as 03 00 00 00.
  EXPECT_EQ(ReadFile("r"), std::string(16, '\0') + Bytes({2, 1, 3, 0, 0, 0}) + "xyzabcd");
  ZbiBuiltIn_Put(1, 0, 0, &record.header);  // the next whole record
  // Record 3 starts at byte 32, and the last record is not padded to its full 16 bytes, so the
  // length is 45 and not 48.
  EXPECT_EQ(ZbiBuiltIn_Lof(1), 32 + 13);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Put(1, 0, 1, &record.header); }).number, 63);
  // Wiped so that the checks after Get # can pass only if it fills them again.
  n = 0;
  std::memset(fixed, 0, 4);
  ZbiBuiltIn_Get(1, 2, 1, &record.header);
  EXPECT_EQ(n, 0x102);
  EXPECT_EQ(TextOf(s), "xyz");
  EXPECT_EQ(std::string(fixed, 4), "abcd");
  ZbiBuiltIn_Close(0, nullptr);

  Open("r", kRandom, 1, 8);  // 13 bytes do not fit a record of 8
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Put(1, 1, 1, &record.header); }).number, 59);
  ZbiBuiltIn_Close(0, nullptr);

  std::filesystem::remove(In("b"));
  Open("b", kBinary, 1);
  ZbiBuiltIn_Put(1, 1, 1, &record.header);
  EXPECT_EQ(ReadFile("b"), Bytes({2, 1}) + "xyzabcd");  // a String without its length
  FreeString(s.text, s.length);
  // In Binary mode the three dots matter only for their length, which makes Get # read 3 bytes.
  // Position 3 is the byte just after the two of the Integer, where xyz begins.
  s = CopyString("...", 3);
  OneItem text{{1, 1}, {kTypeString, &s, 0}};
  ZbiBuiltIn_Get(1, 3, 1, &text.header);  // reads as many bytes as the String holds
  EXPECT_EQ(TextOf(s), "xyz");
  FreeString(s.text, s.length);

  // An Object item is refused with 13, even in a Binary file that took the other items.
  int32_t object = 0;
  OneItem member{{1, 1}, {kTypeObject, &object, 8}};
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Put(1, 1, 1, &member.header); }).number, 13);
  ZbiBuiltIn_Close(0, nullptr);
  Open("t", kOutput, 2);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Put(2, 1, 1, &record.header); }).number, 54);
}

// Stored lengths that the file or the record cannot hold are refused before
// anything is allocated for them; a String keeps its old value.
TEST_F(FileIoTest, GetRefusesLengthsTheFileDoesNotHold) {
  // Each row is a file whose stored length claims too much, read into a Variant or a String
  // according to the code.
  struct Case {
    const char* what;
    int16_t mode;
    int16_t code;
    std::string bytes;
    // 62 is for a file that ends right after the length, 59 for the other lengths that cannot be
    // met. The row with length 255 has 300 bytes behind it, so there it is the 128-byte record
    // that is too small. A length of 100 would fit that record, but the file holds one byte of it.
    int32_t error;
  } cases[] = {
      {"Variant of 4 GB", kBinary, kTypeVariant, Bytes({8, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}), 59},
      {"Variant at the end", kBinary, kTypeVariant, Bytes({8, 0, 5, 0, 0, 0}), 62},
      {"Variant in a record", kRandom, kTypeVariant, Bytes({8, 0, 0xFF, 0, 0, 0}) + std::string(300, 'x'), 59},
      {"String of 2 GB", kRandom, kTypeString, Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'}), 59},
      {"String past the file", kRandom, kTypeString, Bytes({100, 0, 0, 0, 'a'}), 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("lying", c.bytes);
    Open("lying", c.mode, 1);
    VARIANT variant;
    VariantInit(&variant);
    BiString text = CopyString("old", 3);
    // The cast to void* gives both branches of the conditional one type. Both variables are set up
    // in every round, so the cleanup below need not ask which was used.
    OneItem get{{1, 1}, {c.code, c.code == kTypeVariant ? static_cast<void*>(&variant) : &text, 0}};
    EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Get(1, 1, 1, &get.header); }).number, c.error);
    EXPECT_EQ(TextOf(text), "old");
    FreeString(text.text, text.length);
    ClearVariant(&variant);
    ZbiBuiltIn_Close(0, nullptr);
  }
}

TEST_F(FileIoTest, PrintFileLaysOutZonesWidthsSpcAndTab) {
  Open("p", kOutput, 1);
  // The second argument counts the arguments after it, not the items: a text takes two (kind and
  // value), a zone or line end one, so this call has 2 + 1 + 2 + 1 = 6. A variadic function cannot
  // find this out itself, so a wrong count would misread the list.
  ZbiBuiltIn_PrintFile(1, 6, kPrintText, Text("a"), kPrintNextZone, kPrintText, Text("b"),
                       kPrintLineEnd);
  // Print zones are 14 columns wide: a stands in column 1, 13 spaces follow, and b starts in
  // column 15. With the line end that makes 17 bytes, the offset of the next check.
  EXPECT_EQ(ReadFile("p"), "a" + std::string(13, ' ') + "b\r\n");
  ZbiBuiltIn_Width(1, 10);
  ZbiBuiltIn_PrintFile(1, 5, kPrintText, Text("123456"), kPrintText, Text("abcdef"),
                       kPrintLineEnd);
  // 6 + 6 columns exceed the width of 10, so the line breaks before the second text, which stays
  // whole. These 16 bytes move the next offset to 33.
  EXPECT_EQ(ReadFile("p").substr(17), "123456\r\nabcdef\r\n");
  ZbiBuiltIn_Width(1, 0);
  ZbiBuiltIn_PrintFile(1, 9, kPrintText, Text("x"), kPrintSpc, 3, kPrintTab, 10, kPrintText,
                       Text("y"), kPrintLineEnd);
  // x is in column 1, Spc fills columns 2 to 4, and Tab goes to column 10 absolutely, which takes
  // five more spaces.
  EXPECT_EQ(ReadFile("p").substr(33), "x   " + std::string(5, ' ') + "y\r\n");
  EXPECT_EQ(ZuTakeNativeCallError(), 0);
  ZbiBuiltIn_Close(0, nullptr);

  // A refused Print # keeps its error for the caller and frees every text.
  Open("p", kInput, 1);
  ZbiBuiltIn_PrintFile(1, 5, kPrintText, Text("a"), kPrintText, Text("b"), kPrintLineEnd);
  EXPECT_EQ(ZuTakeNativeCallError(), 54);
  ZbiBuiltIn_PrintFile(9, 3, kPrintText, Text("a"), kPrintLineEnd);
  EXPECT_EQ(ZuTakeNativeCallError(), 52);
  // Drops the text kept with the refused statement's error, so that it cannot turn up with a later
  // one.
  ZuSetPendingText(nullptr, 0);
}

// Print # called as a C function through the foreign-call executor, as the
// general call will call it: the error it keeps at its boundary is the
// executor's answer, and its texts are freed either way.
TEST_F(FileIoTest, PrintFileThroughTheForeignCallExecutor) {
  Open("p", kOutput, 1);
  // A BiString is passed by value as a structure, so its code word has to carry the size and
  // alignment with which it is laid out.
  const uint32_t text = ZynBlockCodeWord(sizeof(BiString), alignof(BiString));
  const uint32_t codes[] = {ZynCodeInt32, ZynCodeInt32, ZynCodeInt32, text, ZynCodeInt32};
  int32_t number = 1, words = 3, kind = kPrintText, end = kPrintLineEnd;
  BiString item = Text("through libffi");
  // The slots hold addresses, so the second call below sees the new number and text without the
  // arrays being built again.
  void* slots[] = {&number, &words, &kind, &item, &end};
  void* entry = reinterpret_cast<void*>(&ZbiBuiltIn_PrintFile);
  EXPECT_EQ(ZynInvokeForeign(entry, codes, slots, 5, 0, ZynCodeVoid, nullptr, 2), 0);
  EXPECT_EQ(ReadFile("p"), "through libffi\r\n");
  number = 9;
  // The first call has freed its text, so the second needs a fresh one. Number 9 is not open,
  // hence 52.
  item = Text("lost");
  EXPECT_EQ(ZynInvokeForeign(entry, codes, slots, 5, 0, ZynCodeVoid, nullptr, 2), 52);
  ZuSetPendingText(nullptr, 0);
  ZbiBuiltIn_Close(0, nullptr);
}

// Every write is flushed at once, so a full disk shows at the statement
// that wrote, as error 61 with the path.
TEST_F(FileIoTest, WriteToAFullDeviceRaises61) {
  // Linux lets /dev/full be opened but fails writes to it with ENOSPC, which maps to 61. The path
  // is passed directly because the Open helper would put it under the test's directory.
  ZbiBuiltIn_Open(TemporaryStringOf("/dev/full"), kOutput, 0, 0, 1, -1);
  ZbiBuiltIn_PrintFile(1, 3, kPrintText, Text("lost"), kPrintLineEnd);
  EXPECT_EQ(ZuTakeNativeCallError(), 61);
  ZuSetPendingText(nullptr, 0);
  ZbiBuiltIn_Close(0, nullptr);
}

// A stream that cannot move (a pipe) is written without repositioning.
TEST_F(FileIoTest, WritesToAPipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Opening the /proc path gives the runtime a descriptor of its own on the write end, so the test
  // still closes ends[1] itself. The 7 bytes fit the pipe's buffer, so the write does not wait for
  // a reader.
  ZbiBuiltIn_Open(TemporaryStringOf("/proc/self/fd/" + std::to_string(ends[1])), kOutput, 0, 0, 1,
                  -1);
  ZbiBuiltIn_PrintFile(1, 3, kPrintText, Text("piped"), kPrintLineEnd);
  EXPECT_EQ(ZuTakeNativeCallError(), 0);
  ZbiBuiltIn_Close(0, nullptr);
  close(ends[1]);
  char buffer[16] = {};
  EXPECT_EQ(read(ends[0], buffer, sizeof buffer), 7);
  EXPECT_EQ(std::string(buffer), "piped\r\n");
  close(ends[0]);
}

TEST_F(FileIoTest, PrintItemTexts) {
  // Copies the result before freeing it, since the temporary string belongs to the caller.
  auto text = [](BiString s) {
    std::string out = TextOf(s);
    FreeTemporaryString(s.text, s.length);
    return out;
  };
  // A number gets a leading space in place of a minus sign and a trailing space; texts and #NULL#
  // get neither. PrintNumber takes digits already formatted and adds just the trailing space.
  EXPECT_EQ(text(ZbiBuiltIn_PrintItem(Make(I2(5)))), " 5 ");
  EXPECT_EQ(text(ZbiBuiltIn_PrintItem(Make(Null()))), "#NULL#");
  EXPECT_EQ(text(ZbiBuiltIn_PrintItem(Make(Str(u"ab")))), "ab");
  EXPECT_EQ(text(ZbiBuiltIn_PrintNumber(TemporaryStringOf(" 7"))), " 7 ");
}

// Write # items as the dispatcher lists them: type code, value and, for a
// fixed-length String, its length.
TEST_F(FileIoTest, WriteFileGoldenLines) {
  // Sized in advance for 16 items of three cells and never grown: the items keep pointers into it,
  // which a reallocation would leave dangling. The 13 items below use 39 cells.
  std::vector<ValueCell> cells(3 * 16);
  size_t used = 0;
  std::vector<WriteItem> items;
  auto add = [&](int16_t code, const ValueCell& value, int32_t length = 0) {
    ValueCell* c = &cells[used];
    c[0].integer = code;
    c[1] = value;
    c[2].longValue = length;
    used += 3;
    items.push_back({&c[0], &c[1], code == kTypeFixedString ? &c[2] : nullptr});
  };
  // Builds a zeroed cell and lets the setter fill the field that belongs to the type code.
  auto cell = [](auto setter) {
    ValueCell c{};
    setter(c);
    return c;
  };
  char fixed[3] = {'f', 'i', 'x'};
  add(kTypeInteger, cell([](ValueCell& c) { c.integer = 1; }));
  add(kTypeString, cell([](ValueCell& c) { c.string = TemporaryStringOf("x"); }));
  add(kTypeVariant, cell([](ValueCell& c) { c.variant = Make(Null()); }));
  add(kTypeLong, cell([](ValueCell& c) { c.longValue = -70000; }));
  add(kTypeSingle, cell([](ValueCell& c) { c.single = 1.5f; }));
  add(kTypeDouble, cell([](ValueCell& c) { c.doubleValue = 0.1; }));
  add(kTypeCurrency, cell([](ValueCell& c) { c.currency = 125000; }));
  add(kTypeFixedString, cell([&](ValueCell& c) { c.address = fixed; }), 3);
  add(kTypeVariant, cell([](ValueCell& c) { c.variant = Make(Dt(36526.5)); }));
  add(kTypeVariant, cell([](ValueCell& c) { c.variant = Make(Dt(0.5)); }));
  add(kTypeVariant, cell([](ValueCell& c) { c.variant = Make(Dt(36526)); }));
  add(kTypeVariant, cell([](ValueCell& c) { c.variant = Make(Str(u"v")); }));
  add(kTypeVariant, cell([](ValueCell& c) { c.variant = Make(Empty()); }));
  Open("w", kOutput, 1);
  ZbiBuiltIn_Write(1, static_cast<int16_t>(items.size()), items.data());
  // The date 36526.5 has both parts, 0.5 has no day and prints as a time, and 36526 has no time
  // and prints as a date. Currency 125000 is 12.5. The closing Empty writes nothing, so the line
  // ends in a comma.
  EXPECT_EQ(ReadFile("w"),
            "1,\"x\",#NULL#,-70000,1.5,0.1,12.5,\"fix\",#2000-01-01 12:00:00#,#12:00:00#,"
            "#2000-01-01#,\"v\",\r\n");
  ZbiBuiltIn_Close(0, nullptr);

  // Refused in an Input file; the items are released all the same.
  Open("w", kInput, 1);
  ValueCell code{}, value{};
  code.integer = kTypeString;
  value.string = TemporaryStringOf("lost");
  WriteItem item{&code, &value, nullptr};
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Write(1, 1, &item); }).number, 54);
}

// Input # as a C variadic call: a type code, a length for a fixed-length
// String, and the variable's address per item.
TEST_F(FileIoTest, InputFileReadsFieldsByType) {
  // The first line feeds both reads below: eight Variants, then the two Integers in " 7 8", which
  // a space is enough to separate. After the quoted "q," the x up to the next comma is dropped.
  WriteFile("in",
            "12.5,12.12345,40000,\"12\",#NULL#,#2000-01-01#,abc def, \"q,\"x , 7 8\r\n"
            "3e2,100000,\"s, t\",fixedtext,2.25\n");
  Open("in", kInput, 1);
  std::vector<VARIANT> v(8);
  for (VARIANT& x : v) VariantInit(&x);
  // Here the second argument counts variables, not arguments as in Print #: 8 stands for eight
  // pairs. In the later call 7 is right although the fixed-length String adds a length argument.
  ZbiBuiltIn_InputFile(1, 8, kTypeVariant, &v[0], kTypeVariant, &v[1], kTypeVariant, &v[2],
                       kTypeVariant, &v[3], kTypeVariant, &v[4], kTypeVariant, &v[5],
                       kTypeVariant, &v[6], kTypeVariant, &v[7]);
  EXPECT_EQ(ZuTakeNativeCallError(), 0);
  // A Variant takes its type from the field: 12.5 fits Currency's four decimals, 12.12345 does not
  // and becomes a Double, 40000 exceeds an Integer's 32767 and becomes a Long, and the quotes keep
  // "12" a String.
  EXPECT_TRUE(Matches(v[0], Cy(125000)));
  EXPECT_TRUE(Matches(v[1], R8(12.12345)));
  EXPECT_TRUE(Matches(v[2], I4(40000)));
  EXPECT_TRUE(Matches(v[3], Str(u"12")));
  EXPECT_TRUE(Matches(v[4], Null()));
  EXPECT_TRUE(Matches(v[5], Dt(36526)));
  EXPECT_TRUE(Matches(v[6], Str(u"abc def")));
  EXPECT_TRUE(Matches(v[7], Str(u"q,")));
  int16_t i = 0, j = 0;
  double d = 0;
  int32_t l = 0;
  BiString s{SharedEmptyText(), 0, 0};
  char fixed[5];
  Currency c = 0;
  // Goes on where the first call stopped, crossing the line end after 8. The fixed-length String
  // takes the first 5 characters of fixedtext, and the rest of that field is skipped.
  ZbiBuiltIn_InputFile(1, 7, kTypeInteger, &i, kTypeInteger, &j, kTypeDouble, &d, kTypeLong, &l,
                       kTypeString, &s, kTypeFixedString, 5, fixed, kTypeCurrency, &c);
  EXPECT_EQ(ZuTakeNativeCallError(), 0);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(j, 8);
  EXPECT_EQ(d, 300.0);
  EXPECT_EQ(l, 100000);
  EXPECT_EQ(TextOf(s), "s, t");
  EXPECT_EQ(std::string(fixed, 5), "fixed");
  EXPECT_EQ(c, 22500);
  ZbiBuiltIn_InputFile(1, 1, kTypeString, &s);
  EXPECT_EQ(ZuTakeNativeCallError(), 62);
  FreeString(s.text, s.length);
  for (VARIANT& x : v) ClearVariant(&x);
  ZbiBuiltIn_Close(0, nullptr);

  WriteFile("in", "70000\n");
  Open("in", kInput, 1);
  ZbiBuiltIn_InputFile(1, 1, kTypeInteger, &i);
  EXPECT_EQ(ZuTakeNativeCallError(), 6);  // beyond an Integer
}

TEST_F(FileIoTest, LineInputInputDollarAndEof) {
  // The length is given because the literal contains a NUL: 5 + 3 + 7 = 15 bytes. One line ends in
  // CR LF and the next in LF alone, and both must be recognised.
  WriteFile("t", std::string("abc\r\nde\nbin\0ary", 15));
  Open("t", kInput, 1);
  BiString s{SharedEmptyText(), 0, 0};
  ZbiBuiltIn_LineInput(1, kTypeString, 0, &s);
  EXPECT_EQ(TextOf(s), "abc");
  VARIANT v;
  VariantInit(&v);
  ZbiBuiltIn_LineInput(1, kTypeVariant, 16, &v);
  EXPECT_TRUE(Matches(v, Str(u"de")));
  ClearVariant(&v);
  EXPECT_EQ(ZbiBuiltIn_Eof(1), 0);
  BiString rest = ZbiBuiltIn_Input_(7, 1);
  EXPECT_EQ(TextOf(rest), std::string("bin\0ary", 7));  // binary data kept whole
  FreeTemporaryString(rest.text, rest.length);
  EXPECT_EQ(ZbiBuiltIn_Eof(1), -1);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_LineInput(1, kTypeString, 0, &s); }).number, 62);
  // A Line Input # that fails at the end leaves the String empty, so the earlier abc is gone; a
  // refused Get # keeps the old value.
  EXPECT_EQ(TextOf(s), "");
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_InputB_(1, 1); }).number, 62);
  // The file is already at its end, so getting 5 and not 62 shows that the count is checked before
  // anything is read.
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Input_(-1, 1); }).number, 5);
  FreeString(s.text, s.length);
  Open("o", kOutput, 2);
  EXPECT_EQ(RaisedWithText([] { ZbiBuiltIn_Input_(1, 2); }).number, 54);
}

// Every byte value, in a single-byte page and in UTF-8 (where the high
// bytes start no character and count one each): Input$ and InputB$ give the
// file back whole, line feeds and NUL bytes among it.
TEST_F(FileIoTest, InputDollarKeepsEveryByteValue) {
  std::string every;
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  // Written twice so that Input$ and InputB$, which read on from each other, each meet all 256
  // values.
  WriteFile("every", every + every);
  RestoreEngineLocale restore;
  for (const TestLocale* locale : {&Latin1Locale, &Utf8Locale}) {
    SCOPED_TRACE(locale->label);
    // A locale that cannot be selected is passed over without a failure, so a pass covers just the
    // locales that could be.
    if (!SelectTestLocale(*locale)) continue;
    Open("every", kBinary, 1);
    BiString text = ZbiBuiltIn_Input_(256, 1);
    EXPECT_EQ(TextOf(text), every);
    FreeTemporaryString(text.text, text.length);
    text = ZbiBuiltIn_InputB_(256, 1);
    EXPECT_EQ(TextOf(text), every);
    FreeTemporaryString(text.text, text.length);
    ZbiBuiltIn_Close(0, nullptr);
  }
}

// A count far beyond the file takes no more memory than the file holds.
TEST_F(FileIoTest, InputOfACountBeyondTheFileRaises62) {
  WriteFile("short", "123456789");
  for (auto read : {ZbiBuiltIn_Input_, ZbiBuiltIn_InputB_}) {
    // Opened anew for each function, so that both start at the first of the nine bytes.
    Open("short", kBinary, 1);
    EXPECT_EQ(RaisedWithText([&] { read(2147483647, 1); }).number, 62);
    ZbiBuiltIn_Close(0, nullptr);
  }
}

}  // namespace
