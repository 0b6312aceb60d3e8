#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbclient/sqlcodes.h"
#include "foundation/zuerrlog.h"
#include "tests/adapter/blob_builder.h"
#include "tests/adapter/procedure_fixture.h"

namespace {

using StoredProcedureTest = ProcedureTest;

// One value of every kind the stored-procedure entry passes: character
// values, a null Long written straight into the output, numbers, a plain
// BLOB, and array blobs of the three layouts.
const char* kEveryKind = R"(
Sub Proc(s As String, t As String, n As Long, d As Double, i As Integer, b As Long, a() As Long, m() As Long, w() As Integer, ind() As Integer, ca As Ca)
  s = "xyz"
  t = "hi"
  n = 42
  ind(2) = 0
  d = d * 2
  i = i + 1
  ca.code = b
  Dim k As Long
  For k = LBound(a) To UBound(a)
    a(k) = a(k) * 2
  Next k
  m(1, 3) = m(1, 3) + 100
  w(UBound(w)) = 99
End Sub
)";

TEST_F(StoredProcedureTest, RunsAProcedureOfAnObjectFileOnEveryKindOfArgument) {
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) + kEveryKind}}, {"Proc"}, "lib"), 0);
  ASSERT_TRUE(Exists("lib.bof"));

  Area in(9), out(9);
  char s[10], sOut[10] = {};
  std::memcpy(s, "abc       ", 10);
  char t[10] = "hello", tOut[10] = {};
  int32_t nIn = 7, nOut = 0;
  int16_t nIndicator = -1, nOutIndicator = 5;
  double d = 1.25, dOut = 0;
  int16_t i = 3, iOut = 0;
  std::string plain = std::string("\x05\x00\x00\x00", 4) + "bytes";
  std::string plainOut(plain.size(), '\0');
  std::string a = BlobBuilder('N', 496, 4, {{0, 3}}).Elements({1, 2, 3}).Value();
  std::string m = BlobBuilder('A', 496, 4, {{0, 2}, {1, 3}}).ReverseOrder().Elements({10, 11, 12, 13, 14, 15}).Value();
  std::string w = BlobBuilder('W', 500, 2, {{5, 4}}).Elements({1, 2, 3, 4}).Value();
  std::string aOut(a.size(), '\0'), mOut(m.size(), '\0'), wOut(w.size(), '\0');
  in.Set(0, 452, 10, s);
  out.Set(0, 452, 10, sOut);
  in.Set(1, 460, 10, t);
  out.Set(1, 460, 10, tOut);
  in.Set(2, 497, 4, &nIn, &nIndicator);
  out.Set(2, 497, 4, &nOut, &nOutIndicator);
  in.Set(3, 480, 8, &d);
  out.Set(3, 480, 8, &dOut);
  in.Set(4, 500, 2, &i);
  out.Set(4, 500, 2, &iOut);
  in.Set(5, 404, static_cast<int16_t>(plain.size() - 4), plain.data());
  out.Set(5, 404, static_cast<int16_t>(plain.size() - 4), plainOut.data());
  in.Set(6, 404, static_cast<int16_t>(a.size() - 4), a.data());
  out.Set(6, 404, static_cast<int16_t>(a.size() - 4), aOut.data());
  in.Set(7, 404, static_cast<int16_t>(m.size() - 4), m.data());
  out.Set(7, 404, static_cast<int16_t>(m.size() - 4), mOut.data());
  in.Set(8, 404, static_cast<int16_t>(w.size() - 4), w.data());
  out.Set(8, 404, static_cast<int16_t>(w.size() - 4), wOut.data());
  sqlca ca;
  SqlcaClear(&ca);

  std::string printed;
  EXPECT_EQ(Call(Block("Proc", "lib"), in.area(), out.area(), &ca, &printed), 1) << printed;
  EXPECT_EQ(ca.sqlcode, 5) << printed;
  // Fixed-length characters come back padded with NULs; NUL-terminated
  // ones end with a NUL.
  EXPECT_EQ(std::string(sOut, 10), std::string("xyz\0\0\0\0\0\0\0", 10));
  EXPECT_EQ(std::string(tOut, 3), std::string("hi\0", 3));
  // The null Long went straight to the output, with the indicator the
  // procedure left.
  EXPECT_EQ(nOut, 42);
  EXPECT_EQ(nIn, 7);
  EXPECT_EQ(nIndicator, 0);
  EXPECT_EQ(nOutIndicator, 0);
  EXPECT_EQ(dOut, 2.5);
  EXPECT_EQ(iOut, 4);
  EXPECT_EQ(plainOut, plain);
  for (size_t k = 0; k < 3; ++k)
    EXPECT_EQ(BlobBuilder::Element(aOut.data(), k, 4, false), 2 * (k + 1)) << k;
  // The big-endian blob's elements are big-endian again; exactly one of
  // them (m(1, 3), inside the bounds only when their order was turned) grew.
  int grown = 0;
  for (size_t k = 0; k < 6; ++k) {
    int64_t value = BlobBuilder::Element(mOut.data(), k, 4, true);
    if (value == static_cast<int64_t>(10 + k) + 100) ++grown;
    else EXPECT_EQ(value, static_cast<int64_t>(10 + k)) << k;
  }
  EXPECT_EQ(grown, 1);
  EXPECT_EQ(BlobBuilder::Element(wOut.data(), 3, 2, false), 99);
  // The blob headers travel back as the sender wrote them.
  EXPECT_EQ(mOut.substr(0, 104), m.substr(0, 104));
  EXPECT_EQ(wOut.substr(0, 104), w.substr(0, 104));
  EXPECT_EQ(debugFlag_, 0);
}

// A NUL-terminated text (a C caller's CSTRING) arrives up to its first NUL,
// padded with blanks as a BASIC String * n arrives, so RTrim$ takes the
// padding off; it goes back without the padding, ended by a NUL. A CHAR
// arrives as it was sent: a C caller pads it with blanks.
TEST_F(StoredProcedureTest, ANulTerminatedTextArrivesBlankPaddedAndGoesBackWithoutThePadding) {
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Sub Bang(s As String, ind() As Integer, ca As Ca)\n"
                                 "  ca.code = Len(s) * 100 + InStr(s, \" \")\n"
                                 "  s = RTrim$(s) & \"!\"\n"
                                 "End Sub\n"
                                 "Sub Keep(s As String, ind() As Integer, ca As Ca)\n"
                                 "  ca.code = Len(RTrim$(s))\n"
                                 "End Sub\n"}},
                  {"Bang", "Keep"}, "lib"),
            0);
  struct Case {
    const char* entry;
    int16_t type;
    std::string sent;
    int32_t sqlcode;     // Len(s) * 100 + where its first blank is
    std::string back;    // the output's 12 bytes
  };
  const Case cases[] = {
      {"Bang", 460, std::string("abc\0xyz\0\0\0\0\0", 12), 1204, std::string("abc!\0\0\0\0\0\0\0\0", 12)},
      {"Keep", 460, std::string("abc\0\0\0\0\0\0\0\0\0", 12), 3, std::string("abc\0\0\0\0\0\0\0\0\0", 12)},
      {"Bang", 452, "abc         ", 1204, std::string("abc!\0\0\0\0\0\0\0\0", 12)},
      // A CHAR padded with NULs keeps them: RTrim$ leaves them, and the "!"
      // lies past the twelve bytes that go back.
      {"Bang", 452, std::string("abc\0\0\0\0\0\0\0\0\0", 12), 1200, std::string("abc\0\0\0\0\0\0\0\0\0", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.type));
    std::string sent = c.sent, back(12, '\x7f');
    Area in(1), out(1);
    in.Set(0, c.type, 12, sent.data());
    out.Set(0, c.type, 12, back.data());
    sqlca ca;
    SqlcaClear(&ca);
    EXPECT_EQ(Call(Block(c.entry, "lib"), in.area(), out.area(), &ca), 1);
    EXPECT_EQ(ca.sqlcode, c.sqlcode);
    if (c.type == 460) back.resize(back.find('\0') + 1);
    EXPECT_EQ(back, c.type == 460 ? c.back.substr(0, c.back.find('\0') + 1) : c.back);
  }
}

TEST_F(StoredProcedureTest, ABlobThatClaimsMoreThanItHoldsIsRefusedBeforeTheRun) {
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Sub P(a() As Long, ind() As Integer, ca As Ca)\n  ca.code = 1\nEnd Sub\n"}},
                  {"P"}, "lib"),
            0);
  struct Case {
    const char* what;
    std::string value;
  };
  std::string tooMuchData = BlobBuilder('N', 496, 4, {{0, 3}}).Elements({1, 2, 3}).Value();
  tooMuchData.resize(tooMuchData.size() - 4);  // the last element is missing
  tooMuchData.replace(0, 4, std::string("\x64\x00\x00\x00\x00", 4));
  const Case cases[] = {
      {"no dimension", BlobBuilder('N', 496, 4, {}).Value()},
      {"six dimensions", BlobBuilder('N', 496, 4, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}).Elements({1}).Value()},
      {"bounds that do not match the data", BlobBuilder('N', 496, 4, {{0, 5}}).Elements({1, 2}).Value()},
      {"an element size that is not the type's", BlobBuilder('A', 480, 4, {{0, 1}}).Elements({1}).Value()},
      {"data past the blob", tooMuchData},
  };
  for (const Case& c : cases) {
    std::string value = c.value;
    Area in(1), out(1);
    in.Set(0, 404, static_cast<int16_t>(value.size() - 4), value.data());
    sqlca ca;
    SqlcaClear(&ca);
    EXPECT_EQ(Call(Block("P", "lib"), in.area(), out.area(), &ca), 1) << c.what;
    EXPECT_EQ(ca.sqlcode, kSqlcodeRequestRefused) << c.what;
  }
}

TEST_F(StoredProcedureTest, RunFailuresAreNotCopiedBackAsSuccess) {
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Sub P(s As String, ind() As Integer, ca As Ca)\n  s = \"changed\"\nEnd Sub\n"}},
                  {"P"}, "lib"),
            0);
  char s[8] = "value", sOut[8] = "";
  Area in(1), out(1);
  in.Set(0, 460, 8, s);
  out.Set(0, 460, 8, sOut);
  sqlca ca;
  SqlcaClear(&ca);
  EXPECT_EQ(Call(Block("Missing", "lib"), in.area(), out.area(), &ca), 1);
  EXPECT_EQ(ca.sqlcode, -1540);
  EXPECT_STREQ(sOut, "");
  EXPECT_STREQ(s, "value");
}

TEST_F(StoredProcedureTest, AMsgBoxInAServerRunEndsTheCallAndIsLogged) {
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Sub P(ind() As Integer, ca As Ca)\n  MsgBox \"Hello\", 64, \"Title\"\n  ca.code = 9\nEnd Sub\n"}},
                  {"P"}, "lib"),
            0);
  std::string logged = Path("errors.log");
  record_filename(logged.c_str());
  Area in(0), out(0);
  in.area()->sqld = 0;
  out.area()->sqld = 0;
  sqlca ca;
  SqlcaClear(&ca);
  std::string printed;
  EXPECT_EQ(Call(Block("P", "lib"), in.area(), out.area(), &ca, &printed), 1);
  record_filename("");
  EXPECT_EQ(ca.sqlcode, kSqlcodeProcedureAbended);
  EXPECT_NE(printed.find("MsgBox (type = 0x40, title = Title) Hello:\n"), std::string::npos);
  std::string log = ReadFile("errors.log");
  EXPECT_NE(log.find("MsgBox (type = 0x40, title = Title) Hello:"), std::string::npos) << log;
  EXPECT_NE(log.find("TQ5RVN1561: Stored procedure/UDF abnormally terminated"), std::string::npos) << log;
}

}  // namespace

namespace {

using ArgumentCheckTest = ProcedureTest;

// Each argument reaches the procedure as the type it declares, or the call
// is refused before the run, naming the parameter.
TEST_F(ArgumentCheckTest, ArgumentsThatDoNotFitTheParametersAreRefusedNamingTheParameter) {
  std::string printed;
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Sub P(s As String, ind() As Integer, ca As Ca)\n  ca.code = Len(s)\nEnd Sub\n"
                                 "Sub V(ByVal s As String, ind() As Integer, ca As Ca)\n  ca.code = 1\nEnd Sub\n"
                                 "Sub D(x As Double, ind() As Integer, ca As Ca)\n  ca.code = x\nEnd Sub\n"
                                 "Sub L(n As Long, ind() As Integer, ca As Ca)\n  ca.code = n\nEnd Sub\n"
                                 "Sub Lone(s As String)\nEnd Sub\n"}},
                  {"P", "V", "D", "L", "Lone"}, "lib", nullptr, &printed),
            0) << printed;
  char text[8] = "abc";
  std::string blob = std::string("\x10\x00\x00\x00", 4) + std::string(16, 'A');
  std::string array = BlobBuilder('N', 496, 4, {{0, 2}}).Elements({1, 2}).Value();
  int32_t number = 264;
  float single = 2.5f;
  int64_t wide = 264;
  char varying[8] = {3, 0, '2', '6', '4'};
  char decimal[8] = {0x26, 0x4C};
  char date[10] = {'2', '0', '2', '6', '-', '1', '2', '-', '1', '8'};
  struct Case {
    const char* entry;
    int16_t type;
    int16_t length;
    void* value;
    int count;
    int32_t sqlcode;
    const char* tokens;
  };
  const Case cases[] = {
      {"P", 452, 8, text, 1, 8, ""},
      {"P", 404, 16, blob.data(), 1, kSqlcodeRequestRefused, "parameter 1 (s) of P does not take BLOB (404)"},
      {"P", 496, 4, &number, 1, kSqlcodeRequestRefused, "parameter 1 (s) of P does not take INTEGER (496)"},
      {"P", 404, static_cast<int16_t>(array.size() - 4), array.data(), 1, kSqlcodeRequestRefused,
       "parameter 1 (s) of P does not take an array BLOB"},
      {"P", 452, 8, text, 2, kSqlcodeRequestRefused, "P takes 3 parameters, not 4"},
      {"P", 452, 8, text, 0, kSqlcodeRequestRefused, "P takes 3 parameters, not 2"},
      // A String by value would be the procedure's own to free.
      {"V", 452, 8, text, 1, kSqlcodeRequestRefused, "parameter 1 (s) of V does not take CHAR (452)"},
      // A FLOAT of 4 bytes is no Double.
      {"D", 480, 4, &single, 1, kSqlcodeRequestRefused, "parameter 1 (x) of D does not take FLOAT (480) of 4 bytes"},
      // A Long takes an INTEGER and nothing wider or of another form; the
      // refusal names the type the caller sent, with its number.
      {"L", 496, 4, &number, 1, 264, ""},
      {"L", 492, 8, &wide, 1, kSqlcodeRequestRefused, "parameter 1 (n) of L does not take BIGINT (492)"},
      {"L", 448, 5, varying, 1, kSqlcodeRequestRefused, "parameter 1 (n) of L does not take VARCHAR (448)"},
      {"L", 484, 0x0300, decimal, 1, kSqlcodeRequestRefused, "parameter 1 (n) of L does not take DECIMAL (484)"},
      {"L", 384, 10, date, 1, kSqlcodeRequestRefused, "parameter 1 (n) of L does not take DATE (384)"},
      {"L", 460, 8, text, 1, kSqlcodeRequestRefused, "parameter 1 (n) of L does not take CSTRING (460)"},
      // The indicator array and the SQLCA come last, always.
      {"Lone", 452, 8, text, 1, kSqlcodeRequestRefused, "Lone takes 1 parameters, not 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.tokens);
    Area in(std::max(c.count, 1)), out(std::max(c.count, 1));
    std::vector<std::string> answers(static_cast<size_t>(std::max(c.count, 1)), std::string(64, '\0'));
    for (int i = 0; i < c.count; ++i) {
      in.Set(i, c.type, c.length, c.value);
      out.Set(i, c.type, c.length, answers[static_cast<size_t>(i)].data());
    }
    in.area()->sqld = out.area()->sqld = static_cast<int16_t>(c.count);
    sqlca ca;
    SqlcaClear(&ca);
    EXPECT_EQ(Call(Block(c.entry, "lib"), in.area(), out.area(), &ca), 1);
    EXPECT_EQ(ca.sqlcode, c.sqlcode);
    EXPECT_EQ(std::string(ca.sqlerrmc, strnlen(ca.sqlerrmc, sizeof ca.sqlerrmc)), c.tokens);
  }
}

// A run-time error that no handler takes ends the call: the caller learns
// its number and message with the procedure and line, cut to the SQLCA's
// 70 bytes; the character values given to the procedure are freed all
// the same.
TEST_F(ArgumentCheckTest, ARunTimeErrorReachesTheCallersSqlcaWithItsNumberAndText) {
  ASSERT_EQ(Build({{"m.bas", std::string(kSqlcaType) +
                                 "Sub Divide(s As String, ind() As Integer, ca As Ca)\n"
                                 "  Dim zero As Integer\n"
                                 "  s = s & s\n"
                                 "  ca.code = 1 / zero\n"
                                 "End Sub\n"}},
                  {"Divide"}, "lib"),
            0);
  char text[40] = "a value of some length";
  Area in(1), out(1);
  char answer[40] = {};
  in.Set(0, 452, sizeof text, text);
  out.Set(0, 452, sizeof answer, answer);
  sqlca ca;
  SqlcaClear(&ca);
  std::string printed;
  EXPECT_EQ(Call(Block("Divide", "lib"), in.area(), out.area(), &ca, &printed), 1);
  EXPECT_EQ(ca.sqlcode, kSqlcodeProcedureAbended);
  std::string tokens(ca.sqlerrmc, strnlen(ca.sqlerrmc, sizeof ca.sqlerrmc));
  EXPECT_EQ(tokens, "11 in procedure (Divide) line (9): Division by zero detected") << printed;
  EXPECT_STREQ(answer, "");
}

}  // namespace
