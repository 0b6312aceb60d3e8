/*
 * Checks how a message number becomes a text. The number first maps to a catalog id and a built-in
 * default, and a catalog file may then replace that default if its conversions agree. The tests
 * that use a file write it into a temporary directory before the lookup that should see it,
 * because a lookup that finds no file is remembered until the directory is set again. The last
 * test tries the comparison of conversions on its own, in both directions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "fake_engine.h"
#include "foundation/bierrmsg.h"
#include "foundation/zucatalog.h"
#include "foundation/zuconversions.h"

namespace {

// Points the catalog at a directory of the test's own for its length, so
// that no catalog file of the build tree takes part.
class CatalogDirectory {
public:
  // The member dir_ is built before this body runs, so its path is ready here. It is destroyed
  // after the destructor's body, so the setting is reset while the directory object still exists.
  CatalogDirectory() { ZuSetCatalogDirectory(dir_.Path().c_str()); }
  ~CatalogDirectory() { ZuSetCatalogDirectory(""); }

  // The stream is a temporary and closes at the end of the statement, so a lookup on the next line
  // reads the complete text. Opening it truncates the file: a second call replaces the contents.
  void Write(const std::string& contents) {
    std::ofstream(dir_.File(ZuCatalogFileName)) << contents;
  }
  // Sets the same directory again.
  void Reselect() { ZuSetCatalogDirectory(dir_.Path().c_str()); }

private:
  TempDir dir_;
};

// One expected mapping. The text is the unformatted default, so conversions such as the %d and %s
// of number -1 stand in it as they are.
struct RangeCase {
  int32_t number;
  int32_t catalogId;
  const char* text;
};

// The first and last number of every range, the ids out of order and the
// numbers that fall to the fallbacks.
const RangeCase kRanges[] = {
    {-1, 490, "ZUBI: Internal error at %d in %s\n"},
    {-12, 501, "syntax error in expression"},
    {-20, 502, "'New' on form instances not supported for beta"},
    {-101, 503, "only String datatype may have a length"},
    {-128, 530, "'Option Base' statement not allowed at the current location"},
    {-129, 533, "not a constant expression"},
    {-281, 685, "Object doesn't have a value"},
    {-282, 531, "'Option Base' statement can not follow one or more array declerations"},
    {-283, 532, "Duplicate 'Option Base' statement not allowed"},
    {-284, 748, "Event procedure argument has incorrect data type"},
    {-285, 749, "Event procedure has the wrong number of arguments"},
    {-286, 686, "Event handler '%s' must be a Sub procedure"},
    {-288, 688, "Identifier expected after 'namespace.'"},
    {-294, 694,
     "'For' control variable has to be a variable, field of a usertype or early bound data "
     "member of a class"},
    {-295, 793, "Class destructors shall not have any arguments"},
    {-296, 794, "Event instance not compatible with callback 'Me' parameter"},
    {-1001, 695, "January"},
    {-1017, 711, "Thursday"},
    {-1037, 731, "Short Time"},
    {-1038, 791, "True"},
    {-1039, 792, "False"},
    {-1050, 732, "Empty"},
    {-1064, 746, "Nothing"},
    {-1101, 750, "Sunday"},
    {-1105, 754, "Thusday"},
    {-1114, 763, "Sat"},
    {-1121, 764, "MEIJI"},
    {-1135, 778, ""},
    {-1141, 779, "dddd, mmmm dd, yyyy"},
    {-1151, 789, "BYOU"},
    {-5000, 1657, "Embedded SQL Syntax Error: %s"},
    {-5023, 1680, "No more than 10 arrays allowed in EXEC SQL CALL"},
    {-5100, 1681, "EXEC SQL INCLUDE SQLCA is ignored"},
    {-5103, 1684, "OO constructs not supported"},
    {3, 4322, "Return statement must have a corresponding GoSub statement"},
    {295, 4383, "Message queue fullssage lost"},
    {521, 4442, "Clipboard cannot be opened"},
    {20476, 4443,
     "Selected file name is too large for current buffer size.\nUse MaxFileSize to increase the "
     "file name storage buffer"},
    {31004, 4450, "No Object"},
    {32000, 4452, "Late bound data members not supported for beta"},
    {32755, 4451, "Cancel was selected"},
    {600, 3965, "Set value not allowed on collections"},
    {648, 4013, ""},
    {3001, 4014, "Invalid Argument"},
    {3046, 4059, "Couldn't save; currently locked by another user "},
    {3299, 4312, "Several tables exist with that name; please, specify owner, as in 'owner.table'"},
    {1, 747, "User-defined error"},
    {12, 747, "User-defined error"},
    {649, 747, "User-defined error"},
    {32767, 747, "User-defined error"},
    {-13, 4453, "(unknown error)"},
    {-287, 4453, "(unknown error)"},
    {-1040, 4453, "(unknown error)"},
    {-6000, 4453, "(unknown error)"},
    {32768, 4453, "(unknown error)"},
    {INT32_MIN, 4453, "(unknown error)"},
};

// The directory holds no file, so MessageText must give the same text as the table. The cases pin
// places where the ids do not simply run on: -128 gives 530 but -129 gives 533, because 531 and
// 532 belong to -282 and -283.
TEST(MessageTable, EveryRangeMapsToItsIdAndDefaultText) {
  CatalogDirectory noCatalog;
  for (const RangeCase& range : kRanges) {
    SCOPED_TRACE(range.number);
    MessageDefault message = MessageDefaultOf(range.number);
    EXPECT_EQ(message.catalogId, range.catalogId);
    EXPECT_STREQ(message.text, range.text);
    EXPECT_STREQ(MessageText(range.number), range.text);
  }
}

// These numbers have id 0 and an empty text, never a null pointer. They differ from unknown
// numbers such as -13, which get id 4453 and "(unknown error)".
TEST(MessageTable, NumbersWithoutTextGiveTheEmptyText) {
  CatalogDirectory noCatalog;
  for (int32_t number : {0, 3193, 3194, 3195}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(MessageDefaultOf(number).catalogId, 0);
    EXPECT_STREQ(MessageText(number), "");
  }
}

TEST(Catalog, ReplacesDefaultsWhoseConversionsMatch) {
  CatalogDirectory directory;
  // The doubled backslashes put a backslash and a letter into the file, so it is the catalog that
  // must turn them into a line break, a tab or a single backslash. The line for 4344 ends in CR
  // LF, and the CR must not end up in the text.
  directory.Write(
      "# comment lines and lines without a tab are skipped\n"
      "4326\tM\xc3\xa9moire insuffisante\n"
      "4344\tFichier %s introuvable\r\n"
      "4339\tDLL %d\n"          // 48 reads a text: refused
      "4013\tCollection\n"      // 648 has an empty default
      "534\t%s: %s\n"           // -130 reads one text: refused
      "1628\tline one\\nline\\ttwo \\\\ \\q\n"
      "not-a-number\tignored\n");
  // The number 7 leads to id 4326, and the two bytes of the accented letter come through
  // unchanged.
  EXPECT_STREQ(MessageText(7), "M\xc3\xa9moire insuffisante");
  EXPECT_STREQ(MessageText(53), "Fichier %s introuvable");
  EXPECT_STREQ(MessageText(48), "Cannot load DLL '%s'");
  EXPECT_STREQ(MessageText(648), "Collection");
  EXPECT_STREQ(MessageText(-130), "symbol '%s' already exists at the same scope");
  // The file has no text for this number, so its default stays although a catalog is loaded.
  EXPECT_STREQ(MessageText(11), "Division by zero detected");
  // RVNVGetMsg takes the catalog id itself, with the default given by the caller. The unknown
  // escape \q keeps its backslash.
  EXPECT_STREQ(RVNVGetMsg(1628, "default"), "line one\nline\ttwo \\ \\q");
}

// The number -149 lies twenty steps past -129, so its id is 533 + 20 = 553. Of the 300 bytes
// written, exactly 255 must remain.
TEST(Catalog, MessageTextIsCutAt255Bytes) {
  CatalogDirectory directory;
  directory.Write("553\t" + std::string(300, 'x') + "\n");
  EXPECT_EQ(strlen(MessageText(-149)), 255u);
}

// Asks catalog objects directly by id, without the number table. A null default comes back as the
// empty text, and a catalog with a null or empty file name still answers with the default.
TEST(Catalog, WithoutAFileTheDefaultsApply) {
  CatalogDirectory directory;  // empty directory
  ZuCatalog catalog(ZuCatalogFileName);
  EXPECT_STREQ(catalog.GetMessage(4326, "Insufficient memory").Text(), "Insufficient memory");
  EXPECT_STREQ(catalog.GetMessage(4326, nullptr).Text(), "");
  EXPECT_STREQ(ZuCatalog(nullptr).GetMessage(1, "fallback").Text(), "fallback");
  EXPECT_STREQ(ZuCatalog("").GetMessage(1, "fallback").Text(), "fallback");
}

// A missing catalog is remembered, so lookups do not probe the file system
// each time; setting the directory looks again.
TEST(Catalog, MissingFileIsRememberedUntilTheDirectoryIsSet) {
  CatalogDirectory directory;
  // This lookup has to come before the file is written: it is the one whose miss is remembered.
  EXPECT_STREQ(RVNVGetMsg(1600, "default"), "default");
  directory.Write("1600\tlater\n");
  EXPECT_STREQ(RVNVGetMsg(1600, "default"), "default");
  // Setting the directory drops the remembered miss even though the path is the same.
  directory.Reselect();
  EXPECT_STREQ(RVNVGetMsg(1600, "default"), "later");
}

// A null default offers no conversions to compare with, so only a text without any is accepted. Id
// 1602 would read an argument the caller was never told of, and 1603 has no line at all.
TEST(Catalog, NullDefaultTakesOnlyATextWithoutConversions) {
  CatalogDirectory directory;
  directory.Write("1601\tplain\n1602\twith %s\n");
  EXPECT_STREQ(RVNVGetMsg(1601, nullptr), "plain");
  EXPECT_STREQ(RVNVGetMsg(1602, nullptr), "");
  EXPECT_STREQ(RVNVGetMsg(1603, nullptr), "");
}

struct ConversionCase {
  const char* format;
  const char* other;
  bool same;
};

// The words around the conversions do not count, and %% is not a conversion. A width does count,
// so %5d differs from %d, and so does a lone % at the end. Null behaves like a text without
// conversions.
TEST(Conversions, MatchWhenWrittenAlikeInTheSameOrder) {
  const ConversionCase cases[] = {
      {"%s", "%s", true},
      {"a %s b", "x%sy", true},
      {"%d then %s", "%d, %s", true},
      {"100%% done", "no conversions", true},
      {nullptr, "", true},
      {"%d", "%s", false},
      {"%s %d", "%d %s", false},
      {"%5d", "%d", false},
      {"%s", nullptr, false},
      {"%s %s", "%s", false},
      {"trailing %", "trailing", false},
  };
  for (const ConversionCase& c : cases) {
    // A std::string cannot be built from a null pointer, so null is spelled out for the trace.
    SCOPED_TRACE(std::string(c.format ? c.format : "NULL") + " | " + (c.other ? c.other : "NULL"));
    EXPECT_EQ(ZuSameConversions(c.format, c.other), c.same);
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(ZuSameConversions(c.other, c.format), c.same);
  }
}

}  // namespace
