/*
 * Runs the formatter over a table of formats and compares both the text and the returned length,
 * then covers what a table cannot hold: refused calls, cut output, counts past INT_MAX, streams
 * and wide text. Table cases pass through ZuSnprintf, while direct tests call the sprintf, stream
 * and va_list forms and the helpers for digit groups and wide text. A returned length leaves out
 * the closing NUL and is the length of the whole text, even when the buffer holds less; -1 means
 * failure. The wide tests depend on the selected code page, which their fixture sets before each
 * test and replaces afterwards.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/zuformat.h"
#include "foundation/zuformatinternal.h"
#include "platform/codepage.h"

namespace {

// One formatting case. The format reaches ZuSnprintf as a run-time text, as
// message formats do, so deliberately odd formats are not refused by the
// compiler's checker; a last argument 0, which no case reads, keeps the
// checker from asking for a literal where a case has no arguments.
struct FormatCase {
  const char* format;
  // The buffer must hold exactly this text, closed by a NUL.
  const char* expected;
  // Length in bytes without the NUL, kept apart from the text so that a wrong count shows even
  // when the text is right.
  int result;
  // A plain function pointer, so cases with quite different argument lists fit in one array.
  int (*run)(char* buffer, size_t size, const char* format);
};

// The arguments are written inside a lambda that captures nothing, which is what lets it convert
// to the function pointer in run. They are evaluated at each call and can therefore name only
// constants and globals, not locals. __VA_OPT__ drops the comma when a case has no arguments.
#define CASE(format, expected, result, ...)                              \
  FormatCase {                                                           \
    format, expected, result, [](char* buffer, size_t size, const char* f) { \
      return ZuSnprintf(buffer, size, f __VA_OPT__(, ) __VA_ARGS__, 0);  \
    }                                                                    \
  }

// Some results are less obvious. An invalid conversion is copied as it stands and takes no
// argument, so "%y %d" with 7 gives "%y 7". %hd keeps 16 bits: 70000 - 65536 = 4464. A zero with
// precision 0 gives no text, and width 5 does not pad it. The double 2.675 lies slightly below its
// decimal form: %.2f first rounds it to 16 digits, 2.675000000000000, and then up to 2.68, while
// %.2e and %.3g give 2.67. Digits past the sixteenth become zeros, as in 12345678901234570000.
const FormatCase kCases[] = {
    // Literals, '%' and invalid or unfinished conversions.
    CASE("plain", "plain", 5),
    CASE("100%%", "100%", 4),
    CASE("%5%|%-3%|", "    %|%  |", 10),
    CASE("%y", "%y", 2),
    CASE("%y %d", "%y 7", 4, 7),
    CASE("%5.2y%d", "%5.2y3", 6, 3),
    CASE("%*5d%d", "%*5d9", 5, 9),
    CASE("%0$d", "%0$d", 4),
    CASE("abc%", "abc%", 4),
    CASE("abc%-5", "abc%-5", 6),
    // Text and characters.
    CASE("%s|%5s|%-5s|", "ab|   ab|ab   |", 15, "ab", "ab", "ab"),
    CASE("%.2s|%.0s|%.9s", "ab||abc", 7, "abcdef", "abc", "abc"),
    CASE("[%s][%3s]", "[][   ]", 7, static_cast<const char*>(nullptr),
         static_cast<const char*>(nullptr)),
    CASE("%c%c|%3c|%-3c|", "ab|  x|y  |", 11, 'a', 'b' + 256, 'x', 'y'),
    // Integers.
    CASE("%d %i %+d % d %+d", "5 6 +5  5 -5", 12, 5, 6, 5, 5, -5),
    CASE("%-5d|", "42   |", 6, 42),
    CASE("%05d", "-0042", 5, -42),
    CASE("%08.3d", "     042", 8, 42),
    CASE("%.0d", "", 0, 0),
    CASE("[%5.0d]", "[]", 2, 0),
    CASE("%.0d", "7", 1, 7),
    CASE("%d %.3d", "0 000", 5, 0, 0),
    CASE("%#x %#X %#o %#o %#x", "0xff 0XFF 010 0 0", 17, 255, 255, 8, 0, 0),
    CASE("%#.3o %#08x %-#6x|", "010 0x0000ff 0xff  |", 20, 8, 255, 255),
    CASE("%x %X %o %u", "ff FF 17 4294967295", 19, 255, 255, 15, -1),
    CASE("%hd %hu %hd", "4464 4464 -1", 12, 70000, 70000, -1),
    CASE("%ld %lx %lX", "1099511627776 10000000000 FFFFFFFFFFFFFFFF", 42, 1L << 40, 1L << 40,
         -1L),
    CASE("%ld %lu", "-9223372036854775808 18446744073709551615", 41, LONG_MIN, ULONG_MAX),
    CASE("%lld %zu %jd %td", "-5 6 7 8", 8, -5LL, size_t{6}, intmax_t{7}, ptrdiff_t{8}),
    CASE("%p|%8p", "ABCDEF12345|  1234AB", 20, reinterpret_cast<void*>(0xABCDEF12345),
         reinterpret_cast<void*>(0x1234AB)),
    CASE("%'d %'u %'d", "1234567 4000000000 -1234", 24, 1234567, 4000000000u, -1234),
    // Positional arguments and widths and precisions from arguments.
    CASE("%2$s %1$s", "b a", 3, "a", "b"),
    CASE("%1$s-%1$s", "x-x", 3, "x"),
    CASE("%3$s%1$s%2$s", "cab", 3, "a", "b", "c"),
    CASE("%2$*1$d|%1$d", "   42|5", 7, 5, 42),
    CASE("%1$.*2$f", "3.14", 4, 3.14159, 2),
    CASE("%*d|%-*d|%*d", "   42|7   |42", 13, 5, 42, 4, 7, -5, 42),
    CASE("%.*d|%.*s", "7|ab", 4, -1, 7, 2, "abc"),
    CASE("%*.*f", "  2.3", 5, 5, 1, 2.25),
    // Floating point: at most 16 significant digits, then rounding.
    CASE("%f", "3.141593", 8, 3.14159265),
    CASE("%5.2f", " 3.14", 5, 3.14159),
    CASE("%.20f", "0.10000000000000000000", 22, 0.1),
    CASE("%.2f", "2.68", 4, 2.675),
    CASE("%.1f|%-8.1f|", "2.3|1.3     |", 13, 2.25, 1.25),
    CASE("%.0f %.0f %#.0f", "1 3 3.", 6, 0.5, 2.5, 3.0),
    CASE("%.2f %.2f %.2f %.1f", "0.01 0.00 0.10 10.0", 19, 0.005, 0.0001, 0.0996, 9.96),
    CASE("%f", "100000000000000000000.000000", 28, 1e20),
    CASE("%.0f", "12345678901234570000", 20, 12345678901234567890.0),
    CASE("%f %f %+.1f % .1f", "0.000000 -1.500000 +2.0  2.0", 28, -0.0, -1.5, 2.0, 2.0),
    CASE("%010.2f|%-10.2f|%+08.2f", "-000003.50|-3.50     |+0003.50", 30, -3.5, -3.5, 3.5),
    CASE("%'.2f %'g", "1234567.89 1.23457e+06", 22, 1234567.891, 1234567.891),
    CASE("%e", "1.234568e+04", 12, 12345.678),
    CASE("%e", "0.000000e+00", 12, 0.0),
    CASE("%E %.3e %e", "1.500000E-07 1.000e+300 1.000000e-300", 37, 1.5e-7, 1e300, 1e-300),
    CASE("%.0e %#.0e %.2e %.3g", "1e+04 1.e+04 2.67e+00 2.67", 26, 12345.0, 12345.0, 2.675, 2.675),
    CASE("%.20e", "3.33333333333333300000e-01", 26, 1.0 / 3),
    CASE("%012.3e", "-001.235e+03", 12, -1234.5),
    CASE("%.0e %.3g %.1e", "3e+00 1.24e+04 1.0e+01", 22, 2.5, 12350.0, 9.96),
    CASE("%g %g %g %g", "100000 1e+06 0.0001 1e-05", 25, 100000.0, 1000000.0, 0.0001, 0.00001),
    CASE("%#g %g %#g", "1.00000 0 0.00000", 17, 1.0, 0.0, 0.0),
    CASE("%g %G %g", "1.23457e+08 1E-10 2.5", 21, 123456789.0, 1e-10, 2.5),
    CASE("%.3g %.0g %10.3g|", "0.000123 4       3.14|", 22, 0.0001234, 3.7, 3.14159),
    CASE("%.20g|%#.20g", "0.1|0.10000000000000000000", 26, 0.1, 0.1),
    CASE("%Lf", "2.500000", 8, 2.5L),
    // Infinities and NaNs.
    CASE("%f %E %+e %G", "inf -INF +inf NAN", 17, INFINITY, -INFINITY, INFINITY, NAN),
    CASE("%05f|%-5g|", "  inf|inf  |", 12, INFINITY, INFINITY),
};

TEST(Format, Cases) {
  for (const FormatCase& c : kCases) {
    char buffer[128];
    // With no zero byte left in the buffer, a missing NUL cannot pass for a stored one.
    std::memset(buffer, '#', sizeof buffer);
    const int result = c.run(buffer, sizeof buffer, c.format);
    EXPECT_EQ(result, c.result) << c.format;
    EXPECT_STREQ(buffer, c.expected) << c.format;
  }
}

// A position that no conversion uses leaves the sizes of later arguments
// unknown: the call fails before it writes anything.
// The largest and smallest doubles: every integer digit, every leading
// fraction zero, and zeros beyond the 16 significant digits.
TEST(Format, ExtremeMagnitudes) {
  // Room for the longest text here, 332 characters, and its NUL.
  char buffer[400];
  const char* format = "%.0f";
  ASSERT_EQ(ZuSnprintf(buffer, sizeof buffer, format, DBL_MAX), 309);
  // DBL_MAX is about 1.7976931348623157e308. Cut to 16 digits it is 1797693134862316, so the
  // seventeenth character is already a filler zero.
  EXPECT_EQ(std::string(buffer, 17), "17976931348623160");
  // The 309 digits less the 16 significant ones leave 293 zeros.
  EXPECT_EQ(std::string(buffer + 16), std::string(293, '0'));

  // "0." and 330 decimals make 332 characters. The first nonzero digit stands at decimal place
  // 321, so 320 zeros come first and ten digits remain.
  ASSERT_EQ(ZuSnprintf(buffer, sizeof buffer, "%.330f", 1e-320), 332);
  EXPECT_EQ(std::string(buffer, 2), "0.");
  EXPECT_EQ(std::string(buffer + 2, 320), std::string(320, '0'));
  EXPECT_EQ(std::string(buffer + 322), "9999888672");  // 9.999888671826831e-321, rounded
  // The literal 5e-324 becomes the smallest subnormal double, whose value to six digits is
  // 4.94066e-324.
  EXPECT_EQ(ZuSnprintf(buffer, sizeof buffer, "%.3f %g %e", 5e-324, 5e-324, DBL_MAX), 32);
  EXPECT_STREQ(buffer, "0.000 4.94066e-324 1.797693e+308");
}

TEST(Format, UnusedPositionWritesNothing) {
  // The text put here beforehand shows that a failed call does not even store a NUL.
  char buffer[16] = "untouched";
  // Position 2 is skipped, so nothing tells how large that argument is and where the third one
  // starts.
  const char* format = "%1$d %3$d";
  EXPECT_EQ(ZuSprintf(buffer, format, 1, 2, 3), -1);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(ZuSnprintf(buffer, sizeof buffer, format, 1, 2, 3), -1);
  EXPECT_STREQ(buffer, "untouched");
  // Far more positions than conversions fails the same way.
  const char* farPosition = "%999999999$d";
  EXPECT_EQ(ZuSnprintf(buffer, sizeof buffer, farPosition, 1), -1);
  EXPECT_STREQ(buffer, "untouched");
}

TEST(Format, NullArgumentsFail) {
  char buffer[8];
  EXPECT_EQ(ZuSprintf(nullptr, "x"), -1);
  EXPECT_EQ(ZuSprintf(buffer, nullptr), -1);
  // A null buffer is refused because the size is not 0; with size 0 it asks for a count, as the
  // cutting test below shows.
  EXPECT_EQ(ZuSnprintf(nullptr, 4, "x"), -1);
  EXPECT_EQ(ZuSnprintf(buffer, sizeof buffer, nullptr), -1);
  EXPECT_EQ(ZuFprintf(nullptr, "x"), -1);
  EXPECT_EQ(ZuFprintf(stdout, nullptr), -1);
}

TEST(Format, SprintfStoresTextAndNul) {
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  // Six letters, the equals sign and two digits make 9.
  EXPECT_EQ(ZuSprintf(buffer, "%s=%d", "answer", 42), 9);
  EXPECT_STREQ(buffer, "answer=42");
}

TEST(Format, SnprintfCutsAndCountsTheWholeText) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // The whole text is 8 + 1 + 6 = 15 characters, but size 5 leaves room for four and the NUL.
  EXPECT_EQ(ZuSnprintf(buffer, 5, "%s|%6d", "abcdefgh", 1), 15);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(buffer[5], '#');  // nothing beyond the size

  // Size 1 has room for the NUL alone, yet the count is still that of the whole text.
  EXPECT_EQ(ZuSnprintf(buffer, 1, "%s", "abc"), 3);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(ZuSnprintf(nullptr, 0, "%s%5d", "abc", 1), 8);  // the counting pass
  // Seven characters and the NUL fill the 8 bytes exactly, so nothing is cut.
  EXPECT_EQ(ZuSnprintf(buffer, sizeof buffer, "%s", "1234567"), 7);
  EXPECT_STREQ(buffer, "1234567");
}

// The counting pass, with a format the compiler's checker does not see.
int CountOf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A null buffer with size 0 stores nothing, so texts of about two billion characters can be
  // counted without memory for them.
  const int count = ZuVsnprintf(nullptr, 0, format, args);
  va_end(args);
  return count;
}

// The counting pass refuses a text longer than its int result can tell.
TEST(Format, CountBeyondIntMaxFails) {
  // Library calls do not reset errno, so a value left by earlier code could otherwise satisfy the
  // check below.
  errno = 0;
  // A width of INT_MAX gives the longest text whose length an int can still hold.
  EXPECT_EQ(CountOf("%*d", INT_MAX, 1), INT_MAX);
  // The second conversion adds one character, which makes 2147483648, one more than an int can
  // hold.
  EXPECT_EQ(CountOf("%*d%d", INT_MAX, 1, 2), -1);
  EXPECT_EQ(errno, EOVERFLOW);
  // Here the precision alone is INT_MAX; the "x" and "1." before the decimals push the sum over
  // the limit.
  EXPECT_EQ(CountOf("x%.2147483647f", 1.0), -1);
}

TEST(Format, StoresTheCountSoFar) {
  // None of the three starts with a value that a correct call stores, so a skipped store is
  // noticed.
  int asInt = -1;
  short asShort = -1;
  long asLong = -1;
  char buffer[16];
  // The counts are 2 after "ab", 5 after "cde" and 6 after "f". Each size letter must match the
  // type pointed to, or the store would touch neighbouring memory. The last %n gets a null pointer
  // and stores nothing.
  const char* format = "ab%ncde%hnf%ln|%n";
  EXPECT_EQ(ZuSnprintf(buffer, sizeof buffer, format, &asInt, &asShort, &asLong,
                       static_cast<int*>(nullptr)),
            7);
  EXPECT_STREQ(buffer, "abcdef|");
  EXPECT_EQ(asInt, 2);
  EXPECT_EQ(asShort, 5);
  EXPECT_EQ(asLong, 6);
}

std::string ReadBack(FILE* file) {
  // Besides going back to the start, rewind lets a stream open for update change from writing to
  // reading.
  std::rewind(file);
  std::string text;
  char part[256];
  size_t got;
  while ((got = std::fread(part, 1, sizeof part, file)) > 0) text.append(part, got);
  return text;
}

// Output to a stream goes out in 496-byte blocks; texts that end before, at
// and across block ends all arrive whole.
TEST(Format, StreamOutputAcrossBlocks) {
  // The text is width + 6 bytes long. With width 495 the "<" and the number fill the first 496
  // bytes exactly, so "tail>" begins the next block; with 496 the digit itself is the first byte
  // of the second block.
  for (int width : {1, 495, 496, 497, 992, 1500}) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int result = ZuFprintf(file, "<%*d%s>", width, 7, "tail");
    // The digit takes the last column of the field, hence width - 1 spaces; width 1 has none.
    const std::string expected = "<" + std::string(width - 1, ' ') + "7tail>";
    EXPECT_EQ(result, static_cast<int>(expected.size())) << width;
    EXPECT_EQ(ReadBack(file), expected) << width;
    std::fclose(file);
  }
}

TEST(Format, StreamWriteFailureFails) {
  // A stream opened for reading refuses writes, which gives a failure that does not depend on a
  // full disk.
  FILE* file = std::fopen("/dev/null", "r");
  ASSERT_NE(file, nullptr);
  // This text is far shorter than a block, so the failure must be noticed when the remainder is
  // written at the end.
  EXPECT_EQ(ZuFprintf(file, "%s", "lost"), -1);
  EXPECT_EQ(ZuFprintf(file, "%600d", 1), -1);  // fails at the first full block
  std::fclose(file);
}

TEST(Format, GroupDigits) {
  struct GroupCase {
    ZuDigitGrouping convention;
    const char* digits;
    const char* expected;
  };
  // Group sizes are read from the right and the last one repeats: sizes 3 and 2 split 1234567 into
  // 567, 34 and 12. The size \377 ends the grouping, so after 567 the remaining 1234 stays whole.
  // Without a separator or a first size the digits come out unchanged.
  const GroupCase cases[] = {
      {kZuCGrouping, "1234567", "1234567"},
      {{",", "\3"}, "1234567", "1,234,567"},
      {{",", "\3"}, "123", "123"},
      {{".", "\3\2"}, "1234567", "12.34.567"},
      {{",", "\3\377"}, "1234567", "1234,567"},
      {{"", "\3"}, "1234567", "1234567"},
      {{",", ""}, "1234567", "1234567"},
      {{",", "\0"}, "1234567", "1234567"},
  };
  for (const GroupCase& c : cases) {
    char area[32];
    const int length = ZuFormatGroupDigits(c.digits, static_cast<int>(std::strlen(c.digits)), area,
                                           sizeof area, c.convention);
    ASSERT_GT(length, 0) << c.expected;
    // The result is placed against the end of the area, so it starts length bytes before that end
    // and has to be read by length.
    EXPECT_EQ(std::string(area + sizeof area - length, length), c.expected);
  }
  char small[4];
  EXPECT_EQ(ZuFormatGroupDigits("12345", 5, small, sizeof small), -1);
  // Four digits alone would fit, but the separator makes five characters.
  EXPECT_EQ(ZuFormatGroupDigits("1234", 4, small, sizeof small, {",", "\3"}), -1);
}

// The wide conversions, which convert UTF-16 to the engine's code page.
class WideFormat : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no wide test runs with the wrong
  // code page.
  void SetUp() override { ASSERT_TRUE(CodePageSelect("C.UTF-8")); }
  void TearDown() override { CodePageSelect(""); }
};

TEST_F(WideFormat, TextHelper) {
  struct WideCase {
    const char16_t* text;
    // Counted in bytes of the converted text, not in characters.
    int width;
    // A limit in bytes of converted text; -1 sets none.
    int precision;
    unsigned flags;
    const char* expected;
  };
  // The euro sign takes three bytes in UTF-8. Precision 3 has only two left after the "h" and so
  // drops the sign, while precision 4 just holds it. A null text is treated as an empty one and
  // still padded.
  const WideCase cases[] = {
      {u"h\u20ACllo", 0, -1, 0, "h\u20ACllo"},
      {u"h\u20ACllo", 8, -1, 0, " h\u20ACllo"},  // 7 bytes
      {u"h\u20ACllo", 9, -1, ZU_FORMAT_LEFT, "h\u20ACllo  "},
      {u"h\u20ACllo", 0, 3, 0, "h"},  // never half a character
      {u"h\u20ACllo", 0, 4, 0, "h\u20AC"},
      {u"ab", 4, 0, 0, "    "},
      {u"", 3, -1, 0, "   "},
      {nullptr, 2, -1, 0, "  "},
  };
  for (const WideCase& c : cases) {
    char buffer[32];
    EXPECT_EQ(ZuFormatWideText(buffer, sizeof buffer, c.text, c.width, c.precision, c.flags),
              static_cast<int>(std::strlen(c.expected)))
        << c.expected;
    EXPECT_STREQ(buffer, c.expected);
  }
  char small[4];
  // As with ZuSnprintf, the result is the full length, 6, although only three characters and the
  // NUL fit.
  EXPECT_EQ(ZuFormatWideText(small, sizeof small, u"abcdef", 0, -1, 0), 6);
  EXPECT_STREQ(small, "abc");
}

TEST_F(WideFormat, CharHelper) {
  char buffer[16];
  // Three bytes for the sign leave two columns of padding in width 5.
  EXPECT_EQ(ZuFormatWideChar(buffer, sizeof buffer, u'\u20AC', 5, 0), 5);
  EXPECT_STREQ(buffer, "  \u20AC");
  EXPECT_EQ(ZuFormatWideChar(buffer, sizeof buffer, u'x', 3, ZU_FORMAT_LEFT), 3);
  EXPECT_STREQ(buffer, "x  ");
  // A lone surrogate has no form: nothing at all, not even padding.
  EXPECT_EQ(ZuFormatWideChar(buffer, sizeof buffer, char16_t(0xD800), 5, 0), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(WideFormat, ConversionsInRunTimeFormats) {
  char buffer[32];
  const char* format = "%S|%-4C|%ls|%lc";  // as a message text would carry them
  // Five bytes for the first text, four for the padded character, one each for x and y, and three
  // bars make 14.
  EXPECT_EQ(ZuSnprintf(buffer, sizeof buffer, format, u"\u00E9t\u00E9", u'\u00E9', u"x", u'y'),
            14);
  EXPECT_STREQ(buffer, "\u00E9t\u00E9|\u00E9  |x|y");
}

// A byte that does not decode never hides the '%' after it.
TEST_F(WideFormat, ConversionAfterAnUndecodableByte) {
  char buffer[32];
  // In UTF-8, \xE9 announces three bytes and \xF0 four. A scanner that skipped that many without
  // checking them would step over the '%' and lose the conversion.
  const char* format = "\xE9 %d|\xE9%s|\xF0%%";
  EXPECT_EQ(ZuSnprintf(buffer, sizeof buffer, format, 5, "x"), 9);
  EXPECT_STREQ(buffer, "\xE9 5|\xE9x|\xF0%");
}

TEST_F(WideFormat, NarrowPrecisionKeepsWholeCharacters) {
  char buffer[16];
  // Precision 2 is too small for the three-byte sign and gives nothing; precision 4 holds the sign
  // and the x.
  EXPECT_EQ(ZuSnprintf(buffer, sizeof buffer, "[%.2s][%.4s]", "\u20ACx", "\u20ACx"), 8);
  EXPECT_STREQ(buffer, "[][\u20ACx]");
}

TEST(Format, WideCharWithoutFormInSingleBytePage) {
  ASSERT_TRUE(CodePageSelect("C"));
  char buffer[8];
  // The euro sign has no byte in this page, so the result is 0 and width 3 adds no padding.
  EXPECT_EQ(ZuFormatWideChar(buffer, sizeof buffer, u'\u20AC', 3, 0), 0);
  // This character does have a form here, the single byte \xE9.
  EXPECT_EQ(ZuFormatWideChar(buffer, sizeof buffer, u'\u00E9', 0, 0), 1);
  EXPECT_EQ(buffer[0], '\xE9');
  CodePageSelect("");
}

}  // namespace
