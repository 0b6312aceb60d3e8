/*
 * Drives the build service in the test's own process and checks what a build leaves behind. A test
 * fills request_ with fields and source files, CallBuildService runs it, and the checks cover the
 * reply's code and message, the files in target_ and, where asked for, the catalog rows. Files
 * pair with the names in the modules field by position, so the order of the AddFile calls matters.
 * Environment variables, the locale, the error log name and FakeWorker() outlive a single call, so
 * tests that change them take care of when they are set and put back. Two tests call the chunk
 * filter and the reply writer directly, without a build.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <elf.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "buildsvc/buildreply.h"
#include "buildsvc/sourcechunks.h"
#include "dbclient/cliconnect.h"
#include "foundation/zuerrlog.h"
#include "tests/buildsvc/buildservice_fixture.h"

namespace {

// One empty Sub named other, used either as a module of its own or joined to kMainSource so that a
// single module defines two entries.
constexpr char kSecondSource[] = "Sub other(a As String, b As Long, ind() As Integer, ca As Ca)\nEnd Sub\n";

TEST_F(BuildServiceTest, BuildsTheLibraryAndTakesLibraryIncludesFromTheIncludeDirectory) {
  // The three files below answer to these three names in turn, so the dropped text is the one for
  // tq5rvn.bas.
  request_.Set(kRequestModules, "a.bas|tq5rvn.bas|b.bas");
  request_.Set(kRequestEntries, "main other");
  request_.AddFile(kMainSource);
  request_.AddFile("this text is dropped: the include comes from the server\n");
  request_.AddFile(kSecondSource);
  BuildAnswer answer = CallBuildService(request_);
  EXPECT_EQ(answer.code, 0) << answer.message;
  EXPECT_EQ(answer.message, "Server Library Build is successful!");
  // The whole listing is compared: tq5rvn.bas must not be written to the target, and no temporary
  // file may remain.
  EXPECT_EQ(Listing(target_),
            (std::vector<std::string>{"a.bas", "b.bas", "libmylib.so", "mylib.bof"}));
  EXPECT_EQ(ReadFile(target_ + "/a.bas"), kMainSource);
  EXPECT_EQ(ReadFile(target_ + "/b.bas"), kSecondSource);
  // Each entry's block names the target, the entry and the compile list.
  std::string library = ReadFile(target_ + "/libmylib.so");
  for (const char* entry : {"main", "other"}) {
    // The compile list drops the .bas endings and puts the library include in capitals, so
    // a.bas|tq5rvn.bas|b.bas becomes a|TQ5RVN|b.
    std::string part = "~0" + target_ + "#" + entry + "#a|TQ5RVN|b\n#mylib";
    EXPECT_NE(library.find(part), std::string::npos) << entry;
  }
}

TEST_F(BuildServiceTest, AMissingLibraryIncludeStopsTheBuild) {
  setenv("SPSERVER", directory_.c_str(), 1);  // a server directory without INCLUDE
  request_.Set(kRequestModules, "tq5rvn.bas|a.bas");
  // The include still needs a file in its position, even an empty one; without it kMainSource
  // would be taken for tq5rvn.bas.
  request_.AddFile("");
  request_.AddFile(kMainSource);
  BuildAnswer answer = CallBuildService(request_);
  EXPECT_EQ(answer.code, 1631);
  EXPECT_EQ(answer.message, "(ferrox18): Required file " + directory_ +
                                "/INCLUDE/TQ5RVN.BAS, created during installation, was not found.\n");
  // Not even a.bas is left in the target, although its text arrived whole.
  EXPECT_TRUE(Listing(target_).empty());
}

TEST_F(BuildServiceTest, DropsEndOfFileMarksAndKeepsLongFilesWhole) {
  // The leading quote makes the long line a Basic comment. It takes 5003 bytes with its line end,
  // so the first chunk of 4096 ends inside the run of x and the file has to be joined again from
  // its chunks.
  std::string source = "' " + std::string(5000, 'x') + "\n" + kMainSource + "\x1a\x1a";
  request_.AddFile(source, 4096);
  BuildAnswer answer = CallBuildService(request_);
  EXPECT_EQ(answer.code, 0) << answer.message;
  // Just the two end-of-file bytes at the end are missing; the rest is the same text, byte for
  // byte.
  EXPECT_EQ(ReadFile(target_ + "/a.bas"), source.substr(0, source.size() - 2));
}

TEST(FilterSourceChunk, DropsTheControlBytesInPlace) {
  // The literal is split because b, c and d are hexadecimal digits and would otherwise be read as
  // part of the escape before them. Eight bytes go in and four are kept.
  std::string text = "a\x1a" "b\x1c" "c\x7f" "d\x1a";
  size_t kept = FilterSourceChunk(text.data(), text.size());
  EXPECT_EQ(text.substr(0, kept), "abcd");
}

TEST(BuildReply, IsCutOnAWholeCharacter) {
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  std::string saved = before != nullptr ? before : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  char message[kBuildReplyMessageBytes];
  int32_t code = 0;
  // A sqlda ends in a variable number of entries, so it is laid over a zeroed byte array of the
  // computed size, aligned for the type. Entry 1 is not filled in and stays zero, which
  // IsReplyArea accepts.
  alignas(sqlda) char bytes[SqldaSize(kBuildReplyVariables)] = {};
  sqlda* reply = reinterpret_cast<sqlda*>(bytes);
  reply->sqln = reply->sqld = kBuildReplyVariables;
  reply->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof message, message, nullptr, {}};
  reply->sqlvar[2] = sqlvar{kSqlTypeInteger, 4, reinterpret_cast<char*>(&code), nullptr, {}};
  ASSERT_TRUE(IsReplyArea(reply));
  // The two-byte character would bring the text to 128 bytes, leaving no room for the NUL, so the
  // whole character goes and 126 bytes remain.
  SetBuildReply(reply, 1563, std::string(126, 'x') + "\xc3\xa9" + "tail");
  EXPECT_EQ(std::string(message), std::string(126, 'x'));
  EXPECT_EQ(code, 1563);
  // One x fewer and the character ends at byte 127, the last place before the NUL, so it stays and
  // just the tail is cut.
  SetBuildReply(reply, 0, std::string(125, 'x') + "\xc3\xa9" + "tail");
  EXPECT_EQ(std::string(message), std::string(125, 'x') + "\xc3\xa9");
  // A text too long keeps its first line, the reason, whole, then its last
  // line when that fits whole; the code's text between is cut after a word
  // when half of it fits, else left out.
  struct Case {
    std::string message, fitted;
  };
  // 62 bytes: 60 letters and one character of two bytes. The cases below count on this length.
  const std::string reason = std::string(60, 'r') + "\xc3\xa9";
  const Case cases[] = {
      {reason + "\nErrors detected from SQL precompiler services\nBuild of Server Library not completed",
       reason + "\nErrors detected from SQL\nBuild of Server Library not completed"},
      {reason + std::string(30, 'r') + "\nErrors detected from SQL precompiler services\nBuild of Server Library not completed",
       reason + std::string(30, 'r') + "\nErrors detected from SQL"},
      {reason + "\nErrors" + std::string(70, 'e') + "\nBuild of Server Library not completed",
       reason + "\nBuild of Server Library not completed"},
      {std::string(112, 'x') + "\xc3\xa9" + "tail\nthe last line", std::string(112, 'x') + "\xc3\xa9" + "tail"},
      {"bad.bas: line: 2, column: 7: unexpected '='\nEntry name(s) not found or syntax error found\n"
       "Build of Server Library not completed\nBuild log: /tmp/RVNBm6Wyff",
       "bad.bas: line: 2, column: 7: unexpected '='\nEntry name(s) not found or syntax error found\n"
       "Build log: /tmp/RVNBm6Wyff"},
  };
  // The fourth case's first line takes 118 bytes, and its last line is dropped whole although "the
  // last" would fit the other 9. In the fifth, 43, 46 and 27 bytes are kept, which leaves 11; the
  // line about the library not completed could get in just 9 of its 38, less than half, so it is
  // left out.
  for (const Case& c : cases) {
    SetBuildReply(reply, 1560, c.message);
    EXPECT_EQ(std::string(message), c.fitted);
  }
  // The locale belongs to the whole process, so the saved one is put back for the tests that
  // follow.
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST_F(BuildServiceTest, ASyntaxErrorGivesTheNoteAndWritesNoLibrary) {
  request_.AddFile("Sub main(n As Long)\n  n = = 1\nEnd Sub\n");
  BuildAnswer answer = CallBuildService(request_);
  EXPECT_EQ(answer.code, 1560);
  EXPECT_NE(answer.message.find("\nEntry name(s) not found or syntax error found"), std::string::npos)
      << answer.message;
  // The module is written before it is compiled, so it stays in the target when the compile fails;
  // neither the library nor the object file appears.
  EXPECT_EQ(Listing(target_), std::vector<std::string>{"a.bas"});
}

// A syntax error's reply names the first error's place and ends with its
// last line, the code's text before it cut after a word to make room.
TEST_F(BuildServiceTest, ASyntaxErrorsReplyNamesThePlaceAndEndsWithItsLastLine) {
  request_.AddFile("Sub main(n As Long)\n  n = = 1\nEnd Sub\n");
  BuildAnswer answer = CallBuildService(request_);
  EXPECT_EQ(answer.code, 1560);
  // Searching backwards from position 0 can match just at the start, so this asks whether the
  // message begins with the place of the error.
  EXPECT_EQ(answer.message.rfind("a.bas: line: 2, column: ", 0), 0u) << answer.message;
  const std::string last = "\nBuild of Server Library not completed";
  // Guards the subtraction below: for a shorter message the unsigned difference would wrap and
  // substr would throw.
  ASSERT_GE(answer.message.size(), last.size());
  EXPECT_EQ(answer.message.substr(answer.message.size() - last.size()), last) << answer.message;
  EXPECT_NE(answer.message.find("\nEntry name(s) not found"), std::string::npos) << answer.message;
  // One byte of the reply's message field is kept for the NUL.
  EXPECT_LE(answer.message.size(), kBuildReplyMessageBytes - 1);
}

// Every failure of the build entry replies its own reason first, in the
// reply and the build log: the compiler's or precompiler's first message,
// the entries none of which is defined, a parameter that no call fills.
TEST_F(BuildServiceTest, EachFailureOfTheBuildEntryRepliesItsOwnReason) {
  std::string many = "Sub main(";
  // Parameters p0 to p90 make 91, one more than the limit of 90.
  for (int i = 0; i < 91; ++i) many += (i > 0 ? ", p" : "p") + std::to_string(i) + " As Long";
  many += ")\nEnd Sub\n";
  std::ifstream include(SQLCA_INCLUDE);
  const std::string sqlca(std::istreambuf_iterator<char>(include), {});
  struct Failure {
    const char* what;
    std::string source;
    const char* entries;
    int32_t code;
    const char* reason;
  };
  const Failure failures[] = {
      {"syntax error", "Sub main(n As Long)\n  n = = 1\nEnd Sub\n", "main", 1560, "a.bas: line: 2, column: "},
      {"more than 90 parameters", many, "main", 1563,
       "Build request refused: main has more than 90 parameters"},
      {"no entry defined", kMainSource, "nope absent", 1560,
       "No entry of the request is defined in its modules: nope absent"},
      {"no SQLCA parameter", "Sub main(n As Long, ind() As Integer, ca As Long)\nEnd Sub\n", "main", 1563,
       "Build request refused: parameter 3 (ca) of main does not take the SQLCA"},
      {"a variable-length host variable",
       sqlca + "Sub main(item As String, ind() As Integer, ca As SqlcaRecord)\n"
               "  EXEC SQL INSERT INTO items VALUES (:item);\nEnd Sub\n",
       "main", 1562, "a.bas: line: 24, column: 39: Var Len String not supported as Host Variable"},
      {"a database that cannot be reached",
       sqlca + "Sub main(n As Long, ind() As Integer, ca As SqlcaRecord)\n"
               "  EXEC SQL SELECT COUNT(*) INTO :n FROM items;\nEnd Sub\n",
       "main", 1562, "SQL"},
  };
  // The driver's path does not exist, so connecting to this source fails; just the last case of
  // the table uses it.
  AddDataSource("downdb", "Driver=/nonexistent/libtq5down.so\n");
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.what);
    // A fresh copy in each round, so the source and entries of one case do not pile up on the
    // next.
    RequestBuilder request = request_;
    // Two cases give 1562, so the expected reason tells them apart: the host variable case keeps
    // the request's own database, and the other gets the one that cannot be reached.
    if (failure.code == 1562 && failure.reason == std::string("SQL")) request.Set(kRequestDatabase, "downdb");
    request.Set(kRequestEntries, failure.entries);
    request.Set(kRequestLog, "ON1");
    request.AddFile(failure.source);
    BuildAnswer answer = CallBuildService(request);
    EXPECT_EQ(answer.code, failure.code) << answer.message;
    EXPECT_EQ(answer.message.find(failure.reason), 0u) << answer.message;
    // The reason is a line of its own, never a bare code's text.
    EXPECT_GT(answer.message.find('\n'), 10u) << answer.message;
    EXPECT_EQ(answer.message.find("%s"), std::string::npos) << answer.message;
    // The log's path ends a reply that has room for it.
    if (answer.message.find('\n') < 60) {
      EXPECT_NE(answer.message.find("\nBuild log: /"), std::string::npos) << answer.message;
    }
    // Each round writes a.bas anew, and no failed case adds a library, an object file or a
    // temporary file.
    EXPECT_EQ(Listing(target_), std::vector<std::string>{"a.bas"});
  }
}

// An entry the sources do not define is left out, and the reply says so
// before the success line.
TEST_F(BuildServiceTest, TheReplyNamesTheEntriesLeftOut) {
  // The known entry stands between two unknown ones: the reply must list the unknown ones in
  // request order and spelled as given.
  request_.Set(kRequestEntries, "Nope main Absent");
  request_.AddFile(kMainSource);
  BuildAnswer answer = CallBuildService(request_);
  EXPECT_EQ(answer.code, 0) << answer.message;
  EXPECT_EQ(answer.message,
            "Entries not found, left out of the library: Nope Absent\nServer Library Build is successful!");
}

// A build that fails once the sources are compiled (no linker, a template
// cut inside its section headers) changes neither file of the earlier
// build and leaves no temporary file behind.
TEST_F(BuildServiceTest, AFailureAfterTheCompileLeavesTheEarlierLibraryAndObjectFile) {
  request_.AddFile(kMainSource);
  // A good build comes first, so that there is an earlier library and object file for the failures
  // to leave alone.
  ASSERT_EQ(CallBuildService(request_).code, 0);
  const std::vector<std::string> files = {"a.bas", "libmylib.so", "mylib.bof"};
  ASSERT_EQ(Listing(target_), files);
  const std::string object = ReadFile(target_ + "/mylib.bof");
  const std::string library = ReadFile(target_ + "/libmylib.so");

  // A server directory whose template is cut inside its section headers.
  const std::string server = directory_ + "/server";
  std::filesystem::create_directories(server + "/bin");
  const std::string whole = ReadFile(KAVROMIN_TEMPLATE);
  // Copied out instead of cast, because the string's bytes need not be aligned for the header
  // type.
  Elf64_Ehdr header;
  std::memcpy(&header, whole.data(), sizeof header);
  ASSERT_GT(header.e_shoff, 0u);
  // Keeps the bytes up to the section headers and half of what follows. With headers at 600 in a
  // file of 1000 bytes, 800 would remain, so the ELF header points at a table that is there just
  // in part.
  std::ofstream(server + "/bin/libkavromin.so", std::ios::binary)
      << whole.substr(0, header.e_shoff + (whole.size() - header.e_shoff) / 2);

  // The environment is the process's own, so each case brings the step that undoes its change.
  struct Failure {
    const char* what;
    std::function<void()> set, reset;
    int32_t code;
  };
  const Failure failures[] = {
      {"a missing linker", [] { setenv("USELINKER", "/nonexistent/linker", 1); }, [] { unsetenv("USELINKER"); },
       1570},
      {"a cut template", [&] { setenv("SPSERVER", server.c_str(), 1); },
       [] { setenv("SPSERVER", SERVER_DIRECTORY, 1); }, 1573},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.what);
    RequestBuilder request = request_;
    failure.set();
    BuildAnswer answer = CallBuildService(request);
    // Undone before the checks, so a failing check cannot leave the changed environment to the
    // next case.
    failure.reset();
    EXPECT_EQ(answer.code, failure.code) << answer.message;
    EXPECT_NE(answer.message.find("Build of Server Library not completed"), std::string::npos) << answer.message;
    EXPECT_EQ(Listing(target_), files);
    EXPECT_EQ(ReadFile(target_ + "/mylib.bof"), object);
    EXPECT_EQ(ReadFile(target_ + "/libmylib.so"), library);
  }
}

// A library's rebuild replaces its own catalog rows, never the row of
// another library's entry of the same name.
TEST_F(BuildServiceTest, AnotherLibrarysEntryOfTheSameNameKeepsItsRow) {
  request_.Set(kRequestCatalog, "ON");
  request_.AddFile(kMainSource);
  ASSERT_EQ(CallBuildService(request_).code, 0);
  // Copied after AddFile, so the second library is built from the same source, with the same entry
  // name and target; just the library name differs.
  RequestBuilder other = request_;
  other.Set(kRequestLibrary, "h2lib");
  // The second round is a rebuild: it must replace the row of h2lib!main rather than add another,
  // and leave mylib!main alone.
  for (int round = 0; round < 2; ++round) ASSERT_EQ(CallBuildService(other).code, 0);
  std::vector<std::string> rows = CatalogRows("main");
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"BUILDER1|" + target_ + "/h2lib!main|BUILDER1",
                                            "BUILDER1|" + target_ + "/mylib!main|BUILDER1"}));
}

TEST_F(BuildServiceTest, AUserFunctionBlockStartsWithItsParameters) {
  request_.Set(kRequestEntries, "triple");
  request_.AddFile("Function triple(a As String, b As Long, c As Long) As Long\n  triple = b * 3\nEnd Function\n");
  BuildAnswer answer = CallBuildService(request_, true);
  ASSERT_EQ(answer.code, 0) << answer.message;
  // In a function's block the parameter fields come before the ~0 at which the procedure blocks of
  // the first test are looked up.
  EXPECT_NE(ReadFile(target_ + "/libmylib.so").find("3#100#~0" + target_ + "#triple#"), std::string::npos);
}

TEST_F(BuildServiceTest, CatalogsEachEntryOnceUnderTheCallersName) {
  request_.Set(kRequestEntries, "main absent");
  ExpectMainCatalogedOnce("testdb");
  // An entry the build did not find is left out of the library and the
  // catalog.
  EXPECT_TRUE(CatalogRows("absent").empty());
  std::string library = ReadFile(target_ + "/libmylib.so");
  // The marks on both sides make this match a whole field of the block, not a part of some longer
  // name.
  EXPECT_NE(library.find("#main#"), std::string::npos);
  EXPECT_EQ(library.find("#absent#"), std::string::npos);
}

// A rebuild replaces all of its library's rows: an entry it no longer
// builds loses its row; another library's row stays.
TEST_F(BuildServiceTest, ARebuildDropsTheRowsOfEntriesItNoLongerBuilds) {
  request_.Set(kRequestCatalog, "ON");
  request_.Set(kRequestEntries, "main other");
  request_.AddFile(std::string(kMainSource) + kSecondSource);
  RequestBuilder other = request_;
  other.Set(kRequestLibrary, "h2lib");
  ASSERT_EQ(CallBuildService(other).code, 0);
  ASSERT_EQ(CallBuildService(request_).code, 0);
  // One row from each library, which shows that both builds cataloged the entry before it is
  // dropped from one of them.
  EXPECT_EQ(CatalogRows("other").size(), 2u);
  // The source still defines other; leaving it off the entries list is enough to take its row
  // away.
  request_.Set(kRequestEntries, "main");
  ASSERT_EQ(CallBuildService(request_).code, 0);
  EXPECT_EQ(CatalogRows("other"), std::vector<std::string>{"BUILDER1|" + target_ + "/h2lib!other|BUILDER1"});
  EXPECT_EQ(CatalogRows("main").size(), 2u);
}

// A catalog that refuses the library's rows leaves the earlier library,
// object file and rows in place, and the reply says the build was not
// completed.
TEST_F(BuildServiceTest, ACatalogFailureLeavesTheEarlierLibraryInPlace) {
  request_.Set(kRequestCatalog, "ON");
  // Copied before AddFile, so that it can carry a changed source of its own under the same library
  // name.
  RequestBuilder changed = request_;
  request_.AddFile(kMainSource);
  ASSERT_EQ(CallBuildService(request_).code, 0);
  const std::string object = ReadFile(target_ + "/mylib.bof");
  const std::string library = ReadFile(target_ + "/libmylib.so");
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "testdb"), nullptr);
  // The trigger aborts each insert into the procedures table, so the catalog step fails on the new
  // rows while the compile before it succeeds.
  EXPECT_NE(QueryText(connection, "CREATE TRIGGER tq5cli.refused BEFORE INSERT ON procedures"
                                  " BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            "<error>");
  DisconnectDatabase(environment, connection);
  std::string source = kMainSource;
  // The changed sum makes the new build differ from the earlier one, so a replaced file would
  // show. It relies on kMainSource containing "n + 1"; without it replace would throw.
  source.replace(source.find("n + 1"), 5, "n + 2");
  changed.AddFile(source);
  BuildAnswer answer = CallBuildService(changed);
  EXPECT_EQ(answer.code, 1569) << answer.message;
  // The database's reason comes first.
  EXPECT_NE(answer.message.substr(0, answer.message.find('\n')).find("refused"), std::string::npos)
      << answer.message;
  EXPECT_NE(answer.message.find("Build of Server Library not completed"), std::string::npos) << answer.message;
  // Compared inside EXPECT_TRUE so that a failure prints the short note, not two binary files.
  EXPECT_TRUE(ReadFile(target_ + "/mylib.bof") == object) << "the object file changed";
  EXPECT_TRUE(ReadFile(target_ + "/libmylib.so") == library) << "the library changed";
  EXPECT_EQ(CatalogRows("main"), std::vector<std::string>{"BUILDER1|" + target_ + "/mylib!main|BUILDER1"});
}

// Another writer of the client's store while the build writes its rows
// (a precompile storing its package, another build): the catalog waits
// for it instead of failing on a snapshot that writer made stale.
TEST_F(BuildServiceTest, TheCatalogWaitsForAnotherWriterOfTheStore) {
  request_.Set(kRequestCatalog, "ON");
  request_.AddFile(kMainSource);
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "testdb"), nullptr);
  // BEGIN IMMEDIATE takes the write lock at once, not at the first write, and it is held until the
  // thread below commits.
  ASSERT_NE(QueryText(connection, "BEGIN IMMEDIATE"), "<error>");
  ASSERT_NE(QueryText(connection, "INSERT INTO tq5cli.procedures (procschema, procname, proc_location)"
                                  " VALUES ('OTHER', 'other', 'elsewhere/olib!other')"),
            "<error>");
  // The commit comes 1.5 seconds later from another thread, because this one is busy in
  // CallBuildService meanwhile. The connection is left to the thread until the join.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    QueryText(connection, "COMMIT");
  });
  setenv("TQ5DBWAIT", "60", 1);
  BuildAnswer answer = CallBuildService(request_);
  unsetenv("TQ5DBWAIT");
  // Joined before the disconnect, since the thread still uses the connection for its COMMIT.
  writer.join();
  DisconnectDatabase(environment, connection);
  EXPECT_EQ(answer.code, 0) << answer.message;
  EXPECT_EQ(CatalogRows("main"), std::vector<std::string>{"BUILDER1|" + target_ + "/mylib!main|BUILDER1"});
}

// The catalog on the PostgreSQL server of the database client's fixture;
// skipped without it.
class BuildServicePostgres : public BuildServiceTest {
protected:
  // The skip returns before BuildServiceTest::SetUp, so without a cluster no part of the base
  // fixture is set up, though gtest still calls TearDown afterwards.
  void SetUp() override {
    std::string port;
    std::string cluster = PostgresClusterDirectory(&port);
    if (cluster.empty()) GTEST_SKIP() << "no PostgreSQL server: this test runs under the ctest fixture";
    BuildServiceTest::SetUp();
    AddDataSource("tq5pg", PostgresDataSource(cluster, port, kClusterAdministrator));
  }
};

TEST_F(BuildServicePostgres, CatalogsEachEntryOnce) { ExpectMainCatalogedOnce("tq5pg"); }

TEST_F(BuildServiceTest, CatalogsATargetWithAnApostrophe) {
  // The apostrophe would end a quoted SQL string early. The row checked below must hold the path
  // with its one apostrophe, neither cut nor doubled.
  std::string target = root_ + "/o'brien";
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  request_.Set(kRequestTarget, target);
  request_.Set(kRequestCatalog, "ON");
  request_.AddFile(kMainSource);
  BuildAnswer answer = CallBuildService(request_);
  ASSERT_EQ(answer.code, 0) << answer.message;
  EXPECT_EQ(CatalogRows("main"), std::vector<std::string>{"BUILDER1|" + target + "/mylib!main|BUILDER1"});
}

// A module that cannot be written is never compiled from the text it
// held, whatever its name.
TEST_F(BuildServiceTest, AModuleThatCannotBeWrittenFailsTheBuild) {
  // A directory under a module's name: its file cannot be put in place.
  ASSERT_EQ(mkdir((target_ + "/sqlca.bas").c_str(), 0755), 0);
  request_.Set(kRequestModules, "a.bas|sqlca.bas");
  request_.AddFile(kMainSource);
  request_.AddFile("' the communication area\n");
  BuildAnswer answer = CallBuildService(request_);
  EXPECT_EQ(answer.code, 1553) << answer.message;
  EXPECT_EQ(answer.message.rfind("sqlca.bas: ", 0), 0u) << answer.message;
  // Modules are written in order, so a.bas is already in place when the second one fails; what
  // matters is that the build stops there.
  EXPECT_EQ(ReadFile(target_ + "/a.bas"), kMainSource);

  ASSERT_EQ(mkdir((target_ + "/b.bas").c_str(), 0755), 0);
  // The copy brings both source files along, so just the module names change and the second text
  // now belongs to b.bas.
  RequestBuilder other = request_;
  other.Set(kRequestModules, "a.bas|b.bas");
  answer = CallBuildService(other);
  EXPECT_EQ(answer.code, 1553);
  // Why the module could not be written comes first.
  EXPECT_EQ(answer.message.rfind("b.bas: ", 0), 0u) << answer.message;
  EXPECT_NE(answer.message.find("\nTarget Path invalid or files are write protected"), std::string::npos)
      << answer.message;
}

TEST_F(BuildServiceTest, PutsBackTheTargetPathAndTheErrorLogAfterEveryCall) {
  // Gives both settings a value from before the call, so that the checks can tell a restored value
  // from one merely cleared.
  setenv("RVNTARGETPATH", "/earlier", 1);
  std::string log = directory_ + "/earlier.log";
  ASSERT_EQ(record_filename(log.c_str()), 0);
  request_.Set(kRequestLog, "ON3");
  request_.AddFile(kMainSource);
  EXPECT_EQ(CallBuildService(request_).code, 0);
  EXPECT_STREQ(std::getenv("RVNTARGETPATH"), "/earlier");
  EXPECT_EQ(std::string(ErrorLogFileName()), log);
  record_filename("");
  unsetenv("RVNTARGETPATH");
}

// A request the service refuses: the change that breaks a rule, the code
// and a text the reply holds. Nothing is written anywhere.
struct Refusal {
  const char* name;
  // Gets a copy of the request and the build root. A case may change the request, the fake worker
  // or the directories, but it has to do so here, before Expect records what is on disk.
  std::function<void(BuildServiceTest&, RequestBuilder&, const std::string& root)> breakIt;
  int32_t code;
  const char* says;
};

class RefusedRequestTest : public BuildServiceTest {
protected:
  // Runs one refusal from start to end: break the request, record the listings, call the service,
  // then compare the reply and the disk.
  void Expect(const Refusal& refusal) {
    SCOPED_TRACE(refusal.name);
    RequestBuilder request = request_;
    refusal.breakIt(*this, request, root_);
    // A case that added no variable of its own gets a proper source file, so that the rule it
    // breaks is the one reason left to refuse. Cases that add chunks themselves are left as they
    // are.
    if (request.Area()->sqld == 1) request.AddFile(kMainSource);
    // Recorded after breakIt, since a case may itself create a directory under the root.
    auto before = Listing(target_);
    auto rootBefore = Listing(root_);
    BuildAnswer answer = CallBuildService(request);
    EXPECT_EQ(answer.code, refusal.code) << answer.message;
    EXPECT_NE(answer.message.find(refusal.says), std::string::npos) << answer.message;
    EXPECT_EQ(Listing(target_), before);
    EXPECT_EQ(Listing(root_), rootBefore);
    // The planted links point at this file, so a write that followed one would show here even
    // though the listings stay the same.
    EXPECT_EQ(ReadFile(root_ + "/victim"), "kept");
  }
};

// Puts a link to the root's victim file into the target under a name of the caller's choice. A
// failed ASSERT leaves just this helper.
void Planted(const std::string& target, const std::string& name, const std::string& root) {
  ASSERT_EQ(symlink((root + "/victim").c_str(), (target + "/" + name).c_str()), 0);
}

TEST_F(RefusedRequestTest, WritesNothing) {
  // Must be there before the first case, because Expect reads it after each one.
  std::ofstream(root_ + "/victim") << "kept";
  const std::string target = target_;
  // The limits are tried one step too far: ten entry names against 9, a library name of nine
  // characters, a chunk of 4097 bytes against 4096. FerroX in mixed case shows that the reserved
  // name is refused whatever its capitals.
  const Refusal refusals[] = {
      {"caller not a builder", [](auto&, auto&, auto&) { FakeWorker().caller = "intruder"; }, 1563,
       "the caller intruder is not on the builders list"},
      {"no verified caller", [](auto&, auto&, auto&) { FakeWorker().caller.clear(); }, 1563,
       "no verified caller"},
      {"target outside the roots",
       [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestTarget, "/tmp"); }, 1553, "/tmp lies outside the build roots"},
      {"relative target", [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestTarget, "../x"); }, 1553,
       "Target Path invalid"},
      {"target with a blank",
       [](auto&, RequestBuilder& r, const std::string& root) {
         // The directory really exists, so the refusal must come from the blank in its name and
         // not from a missing path.
         ASSERT_EQ(mkdir((root + "/a b").c_str(), 0755), 0);
         r.Set(kRequestTarget, root + "/a b");
       },
       1553, "/a b is longer than 127 bytes or holds"},
      {"module with a path", [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestModules, "../a.bas"); },
       1563, "../a.bas"},
      {"module with a blank", [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestModules, "a b.bas"); },
       1563, "a b.bas"},
      {"tenth entry",
       [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestEntries, "e1 e2 e3 e4 e5 e6 e7 e8 e9 e10"); },
       1563, "more than 9 entry names"},
      {"entry named twice", [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestEntries, "main main"); },
       1563, "named twice"},
      {"module named twice", [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestModules, "a.bas|a.bas"); },
       1563, "the module a.bas is named twice"},
      {"target a build root",
       [](auto&, RequestBuilder& r, const std::string& root) { r.Set(kRequestTarget, root); }, 1553,
       " is a build root"},
      {"library named ferrox", [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestLibrary, "FerroX"); },
       1565, "DLL/shared library name too long or invalid"},
      {"library of 9 characters",
       [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestLibrary, "ninechars"); }, 1565,
       "DLL/shared library name too long"},
      {"display with a #", [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestDisplay, "a#b"); }, 1563,
       "display text"},
      {"database as a path", [](auto&, RequestBuilder& r, auto&) { r.Set(kRequestDatabase, "/tmp/db"); },
       1563, "database name"},
      {"field without its NUL", [](auto&, RequestBuilder& r, auto&) { r.Fill(kRequestLibrary, 'a'); }, 1563,
       "library field holds no NUL"},
      {"chunk over 4096 bytes",
       [](auto&, RequestBuilder& r, auto&) { r.AddFile(std::string(4097, 'x'), 4097); }, 1563,
       "more than 4096 bytes"},
      {"chunk lengths disagree",
       [](auto&, RequestBuilder& r, auto&) { r.AddVariable(kSourceChunkType, 3, 10, "abc"); },
       1563, "lengths disagree"},
      {"chunk of another type",
       [](auto&, RequestBuilder& r, auto&) { r.AddVariable(kSqlTypeChar, 5, 5, "abc"); }, 1563,
       "not a source chunk"},
      {"more files than modules",
       [](auto&, RequestBuilder& r, auto&) {
         // Two files for the one module a.bas. With these added, Expect does not add a third.
         r.AddFile(kMainSource);
         r.AddFile(kMainSource);
       },
       1563, "more files"},
  };
  for (const Refusal& refusal : refusals) {
    // The first two cases change the caller, so the worker is set anew in each round. Both lists
    // end in a null pointer, and the root is borrowed from root_, which must outlive the calls.
    FakeWorker() = FakeWorkerCall{"builder1", {"builder1", nullptr}, {root_.c_str(), nullptr}};
    Expect(refusal);
  }
  for (const char* name : {"a.bas", "libmylib.so", "mylib.bof", "x12345.bnd"}) {
    Planted(target, name, root_);
    // The request itself is left unbroken, so the link alone must cause the refusal.
    Expect(Refusal{name, [](auto&, auto&, auto&) {}, 1563, "a link stands in the target"});
    // Removed at once, so that the next name is tried with no other link in the target.
    ASSERT_EQ(unlink((target + "/" + name).c_str()), 0);
  }
}

TEST_F(BuildServiceTest, ANestedCallIsRefusedUnlessTheServersUserBuilds) {
  struct passwd* self = getpwuid(geteuid());
  ASSERT_NE(self, nullptr);
  // The caller becomes the user this process runs as, who is not put on the builders list, so the
  // refusal must also explain where that name comes from.
  FakeWorker().caller = self->pw_name;
  request_.AddFile(kMainSource);
  BuildAnswer answer = CallBuildService(request_);
  EXPECT_EQ(answer.code, 1563);
  EXPECT_NE(answer.message.find("a nested call runs as the server's user"), std::string::npos)
      << answer.message;
  EXPECT_TRUE(Listing(target_).empty());
}

}  // namespace
