/*
 * Checks what a new broker takes from pelland.ini, namely adapters, log file and level mask, and
 * what it reports about lines it cannot use. Tests pass the file's text to Configure, which leaves
 * the new broker in broker_, or construct the broker directly when the file is missing or special;
 * then they compare the adapters, the log settings or the lines logged. The log's file and mask
 * belong to the process and not to the broker, so some tests set or clear them around it. The last
 * test drops the fixture's broker first, because Acquire is to make the process's own.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "broker/zynlibrary.h"
#include "foundation/zuengine.h"
#include "tests/broker/broker_fixture.h"

namespace {

using Adapters = std::vector<std::pair<std::string, std::string>>;

// Flattens the adapters into name and library pairs in the broker's order. The vectors compare
// element by element, so a case that expects A then B fails on B then A.
Adapters Configured(const ZynBroker& broker) {
  Adapters adapters;
  for (const ZynConfiguredAdapter& adapter : broker.ConfiguredAdapters())
    adapters.emplace_back(adapter.name->Text(), adapter.library.Text());
  return adapters;
}

class BrokerConfigurationTest : public BrokerTest {};

// An adapter line counts only with the lower-case keyword and exactly three fields: in the third
// case the lines for A, B and C are passed over and D alone remains. An empty line is skipped,
// while a line of blanks ends the reading, so a reader must keep the two apart.
TEST_F(BrokerConfigurationTest, ConfigurationTable) {
  struct Case {
    const char* name;
    std::string text;
    Adapters adapters;
    std::string logPath;
    // The file gives the mask in hexadecimal: the text 700 means 0x700, which is 1792 in decimal.
    // A mask that does not parse gives 0 but keeps the path of its line.
    uint32_t mask;
  } cases[] = {
      {"adapters in file order", "adapter A liba.dll\nadapter B libb.dll\n",
       {{"A", "liba.dll"}, {"B", "libb.dll"}}, "", 0},
      {"the later line of one name wins", "adapter A one.dll\nadapter A two.dll\n",
       {{"A", "two.dll"}}, "", 0},
      {"keywords are case-sensitive, fields must be three",
       "Adapter A liba.dll\nadapter B\nadapter C libc.dll extra\nadapter D libd.dll\n",
       {{"D", "libd.dll"}}, "", 0},
      {"comments and empty lines", "# adapter X x.dll\n! adapter Y y.dll\n\nadapter Z z.dll\n",
       {{"Z", "z.dll"}}, "", 0},
      {"quoted fields and escaped blanks",
       "adapter \"My Adapter\" my\\ lib.dll\n", {{"My Adapter", "my lib.dll"}}, "", 0},
      {"a line of blanks ends the reading", "adapter A a.dll\n   \nadapter B b.dll\n",
       {{"A", "a.dll"}}, "", 0},
      {"the log line, mask in hexadecimal", "log " + Path("a.log") + " 700\n", {},
       Path("a.log"), 0x700},
      {"a later log line replaces an earlier",
       "log " + Path("a.log") + " 1\nlog " + Path("b.log") + " 7\n", {}, Path("b.log"), 7},
      {"a mask that does not parse is 0", "log " + Path("c.log") + " zz\n", {}, Path("c.log"),
       0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZynBroker* broker = Configure(c.text);
    EXPECT_EQ(Configured(*broker), c.adapters);
    EXPECT_STREQ(broker->LogPath().Text(), c.logPath.c_str());
    EXPECT_EQ(broker->LogMask(), c.mask);
    // Log file and mask outlive a broker, so they are reset here; otherwise one case's settings
    // would carry over into the next.
    ZuLogCloseFile();
    ZuLogSetLevelMask(0);
  }
}

// Without pelland.ini neither the mask nor PXLOG's file is touched. A file that merely lacks a log
// line behaves differently: it sets the mask to 0 and opens the file PXLOG names, as
// PxlogAloneOpensTheFileButLogsNothing shows.
TEST_F(BrokerConfigurationTest, MissingFileConfiguresNothingAndLeavesTheLogAlone) {
  ZuLogSetLevelMask(0x3);
  setenv("PXLOG", Path("pxlog.log").c_str(), 1);
  broker_.reset(new ZynBroker);
  EXPECT_TRUE(broker_->ConfiguredAdapters().empty());
  EXPECT_EQ(ZuLogLevelMask(), 0x3u);
  EXPECT_FALSE(std::filesystem::exists(Path("pxlog.log")));
}

TEST_F(BrokerConfigurationTest, RepeatedAdapterIsReportedAndTheFileIsNeverRewritten) {
  // The log line stands after the repeated adapter, yet the warning must reach broker.log, so a
  // report has to wait until the log is set up. The comment line counts too, which makes the
  // second adapter line number 3.
  const std::string text = "# my adapters\nadapter A one.dll\nadapter A two.dll\nlog " +
                           Path("broker.log") + " 3\n";
  Configure(text);
  EXPECT_EQ(Configured(*broker_), (Adapters{{"A", "two.dll"}}));
  EXPECT_EQ(ReadFile(Path("pelland.ini")), text);
  std::vector<std::string> lines = Lines(Path("broker.log"));
  ASSERT_EQ(lines.size(), 1u);  // the time stamp is INFO, outside the mask
  EXPECT_EQ(lines[0],
            "WARNING: pelland.ini: adapter A configured again at line 3; library two.dll "
            "replaces one.dll");
}

TEST_F(BrokerConfigurationTest, BlankLineThatStopsTheReadingIsReported) {
  Configure("log " + Path("broker.log") + " 2\n \t \nadapter A a.dll\n");
  EXPECT_TRUE(broker_->ConfiguredAdapters().empty());
  EXPECT_EQ(Lines(Path("broker.log")),
            std::vector<std::string>{"WARNING: pelland.ini: reading stopped at line 2, a line "
                                     "of blanks; the lines after it are ignored"});
}

TEST_F(BrokerConfigurationTest, LinesAreCutAtTheirLimitAndTheCutIsReported) {
  Configure("log " + Path("broker.log") + " 2\nadapter A " + std::string(100000, 'x') +
            "\nadapter B b.dll\n");
  // The 255 characters kept include the 10 of "adapter A ", which leaves 245 for the library name.
  // B is still found because the rest of the long line is skipped and not read as a further line.
  EXPECT_EQ(Configured(*broker_), (Adapters{{"A", std::string(255 - 10, 'x')}, {"B", "b.dll"}}));
  EXPECT_EQ(Lines(Path("broker.log")),
            std::vector<std::string>{"WARNING: pelland.ini: line 2 is longer than 255 "
                                     "characters; the rest of it is skipped"});
}

TEST_F(BrokerConfigurationTest, AFileThatIsNoRegularFileIsNotRead) {
  // /dev/zero never reaches an end of file, so a broker that read through the link would not come
  // back from its constructor.
  std::filesystem::create_symlink("/dev/zero", Path("pelland.ini"));
  broker_.reset(new ZynBroker);
  EXPECT_TRUE(broker_->ConfiguredAdapters().empty());
}

TEST_F(BrokerConfigurationTest, ALibraryRegistersOnceAndAMissingNameIsReportedOnce) {
  // Both names point to one library, which does not register Clac. Mask 1 admits ERROR only, so
  // the log can be searched for that one report.
  Configure("adapter Calc zyntestadapter.dll\nadapter Clac zyntestadapter.dll\nlog " +
            Path("broker.log") + " 1\n");
  const int32_t first = broker_->Adapters(0).Count();
  EXPECT_GT(first, 0);
  EXPECT_EQ(broker_->Adapters(0).Count(), first);
  EXPECT_EQ(broker_->Adapters(0).Count(), first);
  // The lookup by the missing name must answer null without registering the library again or
  // repeating the error, hence the unchanged count and the single log line.
  ZynAdapter* missing = broker_->FindAdapter(ZuIntern("Clac"), 0, 0);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(broker_->Adapters(0).Count(), first);
  EXPECT_EQ(CountLines(Lines(Path("broker.log")),
                       "ERROR: pelland.ini: adapter Clac is not registered by library "
                       "zyntestadapter.dll"),
            1);
}

TEST_F(BrokerConfigurationTest, TheLogStartsWithTheTime) {
  Configure("log " + Path("broker.log") + " 4\n");
  std::vector<std::string> lines = Lines(Path("broker.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("INFO: ", 0), 0u);
  // The time differs on every run, so only the prefix and the length are compared: 6 characters of
  // prefix and 24 of time make 30.
  EXPECT_EQ(lines[0].size(), std::string("INFO: Tue Dec 15 03:49:18 2026").size());
}

// Removes the log file and logs one more line: a log opened for every line
// makes the file again; a log kept open writes into the removed file.
bool ReopensEachLine(const std::string& path) {
  std::filesystem::remove(path);
  ZuLog(ZU_LOG_ERROR, "one more line");
  return std::filesystem::exists(path);
}

TEST_F(BrokerConfigurationTest, MasksWithBitsEightToFifteenKeepTheLogOpen) {
  Configure("log " + Path("broker.log") + " 700\n");
  EXPECT_EQ(ZuLogLevelMask(), 0x700u);
  EXPECT_FALSE(ReopensEachLine(Path("broker.log")));

  // 7 sets bits 0 to 2 only, so this second configuration must also undo the kept-open state that
  // 0x700 brought about.
  Configure("log " + Path("broker.log") + " 7\n");
  EXPECT_EQ(ZuLogLevelMask(), 7u);
  EXPECT_TRUE(ReopensEachLine(Path("broker.log")));
}

TEST_F(BrokerConfigurationTest, PxlogNamesTheFileAndTheLineTheMask) {
  setenv("PXLOG", Path("pxlog.log").c_str(), 1);
  Configure("log " + Path("broker.log") + " 1\n");
  EXPECT_EQ(ZuLogLevelMask(), 1u);
  // LogPath still answers the path written in the file, although PXLOG decides where lines go. A
  // caller cannot take it for the file in use.
  EXPECT_STREQ(broker_->LogPath().Text(), Path("broker.log").c_str());
  ZuLog(ZU_LOG_ERROR, "to the file PXLOG names");
  EXPECT_EQ(Lines(Path("pxlog.log")), std::vector<std::string>{"ERROR: to the file PXLOG names"});
  EXPECT_FALSE(std::filesystem::exists(Path("broker.log")));
}

TEST_F(BrokerConfigurationTest, PxlogAloneOpensTheFileButLogsNothing) {
  setenv("PXLOG", Path("pxlog.log").c_str(), 1);
  // All twelve low bits are set beforehand, so the 0 expected below can only come from configuring
  // without a log line.
  ZuLogSetLevelMask(0xFFF);
  Configure("adapter A a.dll\n");
  EXPECT_EQ(ZuLogLevelMask(), 0u);
  ZuLog(ZU_LOG_ERROR, "not written");
  EXPECT_TRUE(std::filesystem::exists(Path("pxlog.log")));
  EXPECT_EQ(ReadFile(Path("pxlog.log")), "");
}

}  // namespace

namespace {

TEST_F(BrokerConfigurationTest, TheProcessBrokerIsMadeOnceAndReleasesObjectsForTheSymbols) {
  Configure("adapter A a.dll\n");
  // Deleting the fixture's broker leaves pelland.ini in place, so the broker that Acquire makes
  // reads adapter A from the same file.
  broker_.reset();
  ASSERT_EQ(ZynBroker::Current(), nullptr);
  ZynBroker* broker = ZynBroker::Acquire();
  EXPECT_EQ(ZynBroker::Acquire(), broker);
  EXPECT_EQ(ZynBroker::Current(), broker);
  EXPECT_EQ(Configured(*broker), (Adapters{{"A", "a.dll"}}));

  // A new object starts with no references. Two AddRef calls make 2, the engine's release service
  // takes one away, and the remaining 1 keeps the object alive for the check before the last
  // Release.
  auto* object = new ZynLibraryMember(ZuIntern("held"), ZynKindClass, 0, 0, 0);
  object->AddRef();
  object->AddRef();
  ASSERT_NE(ZuGetEngineServices().releaseBrokerObject, nullptr);
  ZuGetEngineServices().releaseBrokerObject(object);
  EXPECT_EQ(object->References(), 1);
  object->Release();

  broker_.reset(broker);  // the fixture deletes it; the process has none again
}

}  // namespace
