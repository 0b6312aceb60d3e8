// The location of a stored procedure from the procedure catalog of the
// run's database, as _getSPPath gives it to compiled code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "adapter/spsql.h"
#include "dbclient/executesql.h"
#include "dbclient/sqlrun.h"

namespace {

class ProcedureLocationTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tq5locationXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    setenv("TQ5DBDIR", directory_.c_str(), 1);
    unsetenv("TQ5DBDFT");
    SqlRunBegin("lookups");
  }
  void TearDown() override {
    SqlRunEnd(false, nullptr);
    std::filesystem::remove_all(directory_);
  }

  void Catalog(const std::string& schema, const std::string& location) {
    int16_t result = 0;
    const std::string insert = "INSERT INTO tq5cli.procedures (procschema, procname, proc_location) VALUES ('" +
                               schema + "', 'P', '" + location + "')";
    ASSERT_EQ(ExecuteSQL(insert.c_str(), &result, "lookups"), nullptr) << insert;
  }

  // The location as compiled code receives it: a String * 250.
  std::string PathOf(const char* name) {
    char destination[256];
    std::memset(destination, '#', sizeof destination);
    testing::internal::CaptureStderr();
    _getSPPath(destination, name);
    reported_ = testing::internal::GetCapturedStderr();
    EXPECT_EQ(destination[250], '#') << "written past the String * 250";
    std::string text(destination, 250);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  std::string directory_;
  std::string reported_;
};

TEST_F(ProcedureLocationTest, TheCatalogGivesTheOneLocationThatMatches) {
  Catalog("U", "/u/lib/P!entry");
  Catalog("U", "/u/lib/Two!e1");
  Catalog("U", "/u/lib/Two!e2");
  Catalog("S", "/s/lib/R!E");
  Catalog("T", "/t/lib/R!E");
  Catalog("U", "c:\\dir\\W.DLL!go");
  const struct {
    const char* name;
    const char* location;
    const char* report;  // a part of what is reported, "" for nothing
  } cases[] = {
      {"P", "/u/lib/P!entry", ""},
      {"P!entry", "/u/lib/P!entry", ""},
      {"Two", "FAILURE", "Two matches more than one entry in the tq5cli.procedures"},
      {"Two!e2", "/u/lib/Two!e2", ""},
      {"s.R!E", "/s/lib/R!E", ""},
      {"W!go", "c:\\dir\\W.DLL!go", ""},
      {"Missing", "FAILURE", "Missing not found in the tq5cli.procedures"},
      // The name is data: LIKE's wildcards and a quote match only themselves.
      {"_", "FAILURE", "not found"},
      {"%", "FAILURE", "not found"},
      {"P' OR '1' = '1", "FAILURE", "not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PathOf(c.name), c.location);
    if (*c.report) {
      EXPECT_NE(reported_.find(c.report), std::string::npos) << reported_;
    } else {
      EXPECT_EQ(reported_, "");
    }
  }
}

TEST_F(ProcedureLocationTest, AProcedureFoundUnderNeitherFormIsNoDataFound) {
  Catalog("U", "/u/lib/P!entry");
  testing::internal::CaptureStdout();
  EXPECT_EQ(PathOf("Missing"), "FAILURE");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("No Data Found"), std::string::npos) << printed;
  EXPECT_NE(reported_.find("Missing not found in the tq5cli.procedures"), std::string::npos) << reported_;
  // A lookup that finds it prints nothing.
  testing::internal::CaptureStdout();
  EXPECT_EQ(PathOf("P"), "/u/lib/P!entry");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A run's lookups share one connection, made by its first lookup: later
// ones need no database directory. A new run connects again.
TEST_F(ProcedureLocationTest, ARunsLookupsShareTheConnectionOfItsFirst) {
  Catalog("U", "/u/lib/P!entry");
  EXPECT_EQ(PathOf("P"), "/u/lib/P!entry");
  setenv("TQ5DBDIR", "/dev/null/none", 1);
  EXPECT_EQ(PathOf("P"), "/u/lib/P!entry");
  // Rows cataloged after the run's first lookup are found.
  setenv("TQ5DBDIR", directory_.c_str(), 1);
  Catalog("U", "/u/lib/Q!entry");
  setenv("TQ5DBDIR", "/dev/null/none", 1);
  EXPECT_EQ(PathOf("Q"), "/u/lib/Q!entry");
  SqlRunEnd(true, nullptr);
  SqlRunBegin("lookups");
  EXPECT_EQ(PathOf("P"), "FAILURE");
  setenv("TQ5DBDIR", directory_.c_str(), 1);
  EXPECT_EQ(PathOf("P"), "/u/lib/P!entry");
}

TEST_F(ProcedureLocationTest, ALocationLongerThanTheDestinationIsAFailure) {
  const std::string location = "/" + std::string(245, 'd') + "/L!e";  // 250 characters
  Catalog("U", location);
  EXPECT_EQ(PathOf("L!e"), location);
  Catalog("U", "/" + std::string(246, 'd') + "/M!e");  // 251
  EXPECT_EQ(PathOf("M!e"), "FAILURE");
}

}  // namespace
