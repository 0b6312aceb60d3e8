/*
 * Checks how command-line texts and environment variables become build settings, and which verdict
 * comes back when they can't be used. Tests in the fixture pass a list of texts through Read,
 * which hands them to ReadBuildArguments, and then compare the verdict and the filled fields.
 * Environment variables are shared by the whole process, so a test that sets one does its reads
 * without that variable first, and later reads in that test see all the variables set so far.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/buildsettings.h"
#include "tests/builder/builder_environment.h"

namespace {

class BuildSettingsTest : public BuilderEnvironmentTest {
protected:
  // The Arguments object is local, so its argv ends with this call. The tests inspect the result
  // afterwards, which means the returned settings must not point into argv.
  ReadArguments Read(std::vector<std::string> texts) {
    Arguments arguments(std::move(texts));
    return ReadBuildArguments(arguments.argc(), arguments.argv());
  }
  // The long form with the given arguments 6 and on.
  static std::vector<std::string> LongForm(std::vector<std::string> rest) {
    // These are arguments 1 to 5, so rest[0] is argument 6 and three more texts make eight. The
    // fifth holds two paths separated by a bar, the second holds two entry points separated by a
    // space.
    std::vector<std::string> texts = {"mylib", "main second", "/srv/lib", "testdb", "c:\\src\\a.bas|b.bas"};
    texts.insert(texts.end(), rest.begin(), rest.end());
    return texts;
  }
};

TEST_F(BuildSettingsTest, TheArgumentCountChoosesTheForm) {
  // Four texts select the short form, and eight, nine or ten the long form. The rows with none,
  // three, six and eleven texts are refused. A leading -? asks for help whether or not another
  // text follows it.
  const struct {
    std::vector<std::string> texts;
    ArgumentsVerdict verdict;
  } cases[] = {
      {{}, ArgumentsVerdict::kWrongCount},
      {{"-?"}, ArgumentsVerdict::kHelp},
      {{"-?", "x"}, ArgumentsVerdict::kHelp},
      {{"a.bas", "main", "/srv/lib"}, ArgumentsVerdict::kWrongCount},
      {{"a.bas", "main", "/srv/lib", "testdb"}, ArgumentsVerdict::kBuild},
      {LongForm({"0"}), ArgumentsVerdict::kWrongCount},
      {LongForm({"0", "0", "0"}), ArgumentsVerdict::kBuild},
      {LongForm({"0", "0", "0", "host:0"}), ArgumentsVerdict::kBuild},
      {LongForm({"0", "0", "0", "host:0", "1"}), ArgumentsVerdict::kBuild},
      {LongForm({"0", "0", "0", "host:0", "1", "x"}), ArgumentsVerdict::kWrongCount},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.texts).verdict, c.verdict) << c.texts.size() << " arguments";
}

TEST_F(BuildSettingsTest, TheLongFormFillsTheFields) {
  ReadArguments read = Read(LongForm({"1", "3", "0", "host:0"}));
  ASSERT_EQ(read.verdict, ArgumentsVerdict::kBuild);
  const BuildSettings& s = read.settings;
  EXPECT_EQ(s.library, "mylib");
  EXPECT_EQ(s.entries, "main second");
  EXPECT_EQ(s.target, "/srv/lib");
  EXPECT_EQ(s.database, "testdb");
  // The outer parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ(s.sources, (std::vector<std::string>{"c:\\src\\a.bas", "b.bas"}));
  EXPECT_EQ(s.modules, "a.bas|b.bas");
  EXPECT_EQ(s.catalog, "ON");
  EXPECT_EQ(s.log, "ON3");
  EXPECT_EQ(s.noTrap, "");
  EXPECT_EQ(s.display, "NODEBUG");  // a display, but no debugging
  EXPECT_EQ(s.userDebug, "");
  EXPECT_EQ(s.runtimeDebug, "");
  EXPECT_EQ(s.functionDir, "NULL");
  EXPECT_EQ(s.messagesLocale, "");
  EXPECT_FALSE(s.udf);
  EXPECT_FALSE(s.shortForm);
}

TEST_F(BuildSettingsTest, CatalogAndLogArguments) {
  // Catalog is ON for "1" but OFF for "2". A log digit is appended to ON, so "2" gives ON2, while
  // "0" and "-I" both give OFF. The same "-I" sets noTrap with nine texts but not with eight or
  // ten.
  const struct {
    std::vector<std::string> rest;
    const char* catalog;
    const char* log;
    const char* noTrap;
  } cases[] = {
      {{"0", "1", "0"}, "OFF", "ON1", ""},
      {{"2", "2", "0"}, "OFF", "ON2", ""},
      {{"1", "0", "0"}, "ON", "OFF", ""},
      {{"1", "-I", "0"}, "ON", "OFF", ""},            // NOTRAP only with nine arguments
      {{"1", "-I", "0", "host:0"}, "ON", "OFF", "NOTRAP"},
      {{"1", "-I", "0", "host:0", "0"}, "ON", "OFF", ""},
  };
  for (const auto& c : cases) {
    ReadArguments read = Read(LongForm(c.rest));
    ASSERT_EQ(read.verdict, ArgumentsVerdict::kBuild);
    EXPECT_EQ(read.settings.catalog, c.catalog) << c.rest[0] << " " << c.rest[1];
    EXPECT_EQ(read.settings.log, c.log) << c.rest[1];
    EXPECT_EQ(read.settings.noTrap, c.noTrap) << c.rest.size();
  }
  // The variable wins over the argument: "0" gave OFF in the first row and gives ON here. It stays
  // set, so this has to come after the table.
  setenv("SPCATALOG", "", 1);
  EXPECT_EQ(Read(LongForm({"0", "0", "0"})).settings.catalog, "ON");
}

TEST_F(BuildSettingsTest, DebuggingSendsTheKnownDisplay) {
  ReadArguments user = Read(LongForm({"0", "0", "1", "host:0"}));
  EXPECT_EQ(user.settings.display, "host:0");
  EXPECT_EQ(user.settings.userDebug, "USERDEBUG");
  // User debugging without a display sends none.
  EXPECT_EQ(Read(LongForm({"0", "0", "1"})).settings.display, "NODEBUG");
  // From here DISPLAY supplies the display when no ninth argument does. The variable alone is not
  // enough: with argument 8 at "0" the result is still NODEBUG.
  setenv("DISPLAY", ":1", 1);
  EXPECT_EQ(Read(LongForm({"0", "0", "1"})).settings.display, ":1");
  EXPECT_EQ(Read(LongForm({"0", "0", "0"})).settings.display, "NODEBUG");
  // Runtime debugging is switched on by the environment, and it sends the display even though
  // argument 8 is "0" and userDebug stays empty.
  setenv("RUNTIMEDEBUG", "1", 1);
  ReadArguments runtime = Read(LongForm({"0", "0", "0"}));
  EXPECT_EQ(runtime.settings.display, ":1");
  EXPECT_EQ(runtime.settings.runtimeDebug, "RUNTIMEDEBUG");
  EXPECT_EQ(runtime.settings.userDebug, "");
}

TEST_F(BuildSettingsTest, TheTenthArgumentAsksForTheDefaultPath) {
  // The quotes are part of the stored target. The ninth text is only a placeholder that brings the
  // count to ten.
  EXPECT_EQ(Read(LongForm({"0", "0", "0", "", "1"})).settings.target, "\"**DefaultPath**\"");
  EXPECT_EQ(Read(LongForm({"0", "0", "0", "", "0"})).settings.target, "/srv/lib");
}

TEST_F(BuildSettingsTest, TheShortFormTakesItsSettingsFromTheEnvironment) {
  // Read before any setenv below, to pin the defaults. The short form has no library argument, so
  // the library takes the entry point's name, "main".
  ReadArguments plain = Read({"d/a.bas", "main", "/srv/lib", "testdb"});
  EXPECT_TRUE(plain.settings.shortForm);
  EXPECT_EQ(plain.settings.library, "main");
  EXPECT_EQ(plain.settings.entries, "main");
  EXPECT_EQ(plain.settings.modules, "a.bas");
  EXPECT_EQ(plain.settings.catalog, "OFF");
  EXPECT_EQ(plain.settings.log, "OFF");
  EXPECT_EQ(plain.settings.userDebug, "");
  setenv("SPCATALOG", "1", 1);
  setenv("LOGOPTION", "1", 1);
  setenv("USERDEBUG", "1", 1);
  setenv("UDF", "1", 1);
  setenv("TQ5SQLFCNDIR", "/srv/fcn", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  ReadArguments set = Read({"d/a.bas", "main", "/srv/lib", "testdb"});
  EXPECT_EQ(set.settings.catalog, "ON");
  // LOGOPTION "1" gives ON3, unlike the long form, where a log argument of "1" gives ON1.
  EXPECT_EQ(set.settings.log, "ON3");
  EXPECT_EQ(set.settings.userDebug, "USERDEBUG");
  EXPECT_TRUE(set.settings.udf);
  EXPECT_EQ(set.settings.functionDir, "/srv/fcn");
  EXPECT_EQ(set.settings.lang, "de_DE.UTF-8");
}

// A text that does not fit its field with its NUL is refused, never cut.
TEST_F(BuildSettingsTest, ATextLongerThanItsFieldIsAUsageError) {
  const std::string long128(128, 'x'), long127(127, 'x'), long256(256, 'x');
  // A target of 127 characters plus its NUL fits, and 128 does not. The module list is measured
  // after the directories are cut: the 127-character name, the bar and "b" make 129 and are
  // refused, while a path with a 256-character directory shrinks to "a.bas" and is taken.
  const struct {
    std::vector<std::string> texts;
    const char* refused;  // nullptr: taken
  } cases[] = {
      {{"mylib", "main", long127, "testdb", "a.bas", "0", "0", "0"}, nullptr},
      {{"mylib", "main", long128, "testdb", "a.bas", "0", "0", "0"}, "Target Path"},
      {{"mylib", "main", "/t", long128, "a.bas", "0", "0", "0"}, "DB Name"},
      {{"mylib", "main", "/t", "testdb", "/d/" + long127 + "|b", "0", "0", "0"}, "Module/File List"},
      {{"mylib", "main", "/t", "testdb", "/d/" + long128, "0", "0", "0"}, "Module/File List"},
      {{"mylib", "main", "/t", "testdb", "/" + long256 + "/a.bas", "0", "0", "0"}, nullptr},
      {{"mylib", long256, "/t", "testdb", "a.bas", "0", "0", "0"}, "Entry Point"},
      {{long256, "main", "/t", "testdb", "a.bas", "0", "0", "0"}, "DLL Name"},
      {{"mylib", "main", "/t", "testdb", "a.bas", "0", "0", "1", long128}, "Display"},
      {{"a.bas", "main", long128, "testdb"}, "Target Path"},
  };
  for (const auto& c : cases) {
    ReadArguments read = Read(c.texts);
    if (c.refused == nullptr) {
      EXPECT_EQ(read.verdict, ArgumentsVerdict::kBuild);
    } else {
      EXPECT_EQ(read.verdict, ArgumentsVerdict::kTooLong) << c.refused;
      // An ASSERT, because the next line dereferences tooLong. A failure here ends the test and
      // skips the remaining rows.
      ASSERT_NE(read.tooLong, nullptr) << c.refused;
      EXPECT_STREQ(read.tooLong->name, c.refused);
    }
  }
  // The length check also covers text from the environment, so a build with otherwise valid
  // long-form arguments is refused.
  setenv("LANG", long128.c_str(), 1);
  ReadArguments read = Read(LongForm({"0", "0", "0"}));
  ASSERT_EQ(read.verdict, ArgumentsVerdict::kTooLong);
  EXPECT_STREQ(read.tooLong->name, "LANG");
}

// Uses plain TEST because the function works on its argument alone. The mixed paths show that
// whichever separator comes last decides: "/x/y\a.bas" is cut at the backslash, "d\e/f.bas" at the
// slash.
TEST(ModuleBaseNamesTest, CutsEachPathAfterItsLastSlashOrBackslash) {
  EXPECT_EQ(ModuleBaseNames({"c:\\src\\a.bas", "b.bas"}), "a.bas|b.bas");
  EXPECT_EQ(ModuleBaseNames({"/x/y\\a.bas", "d\\e/f.bas"}), "a.bas|f.bas");
  EXPECT_EQ(ModuleBaseNames({}), "");
}

}  // namespace
