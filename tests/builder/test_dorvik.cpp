/*
 * Each test hands Run an argument list, some with environment settings or console input, and
 * compares the exit status and printed text that come back in an Outcome. Where a call has to
 * succeed, StartServer comes first, and LastReceived then gives the request as the server saw it,
 * so the same run is checked from both ends. Tests without a server show how far the program gets
 * before it needs one. Printed text is mostly compared through AfterBanner, which drops the echo
 * of the parameters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbclient/buildrequest.h"
#include "foundation/zuexitstatus.h"
#include "tests/builder/dorvik_fixture.h"

namespace {

constexpr char kUsageFirstLine[] = "Parameter 1........Name to invoke       (e.g. TarnLib) \n";
// Both usage lines are arrays, not pointers, so sizeof gives the text length plus the NUL; the
// usage test takes 1 off for that NUL.
constexpr char kUsageLastLine[] =
    "Example :  dorvik TarnLib MyTarn e:\\sqllib\\dll sample \"remote.bas|remote2.bas\" 0 0 0\n";
const int kNoCodeStatus = ZuExitStatus(kBuildReplyNoCode);

// The output without its banner: what follows the rule.
std::string AfterBanner(const std::string& output) {
  // A missing rule gives back the whole output, so a failed comparison shows everything that was
  // printed.
  const std::string rule = "\n----------------------------------------------------\n\n";
  size_t at = output.find(rule);
  return at == std::string::npos ? output : output.substr(at + rule.size());
}

TEST_F(DorvikTest, UsageErrorsPrintTheUsageAndExitWithNoCode) {
  Outcome help = Run({"-?"});
  EXPECT_EQ(help.status, kNoCodeStatus);
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // test.
  EXPECT_EQ(help.output.rfind(kUsageFirstLine, 0), 0u) << help.output;
  // The distance from the last match to the end equals the line's own length only when nothing is
  // printed after it.
  EXPECT_EQ(help.output.size() - help.output.rfind(kUsageLastLine), sizeof kUsageLastLine - 1);
  EXPECT_EQ(std::count(help.output.begin(), help.output.end(), '\n'), 16);

  Outcome none = Run({});
  EXPECT_EQ(none.status, kNoCodeStatus);
  EXPECT_EQ(none.output, "Invalid number of parameters.\n" + help.output);

  // 128 characters is the shortest path that breaks the limit of 127.
  Outcome tooLong = Run({"mylib", "main", std::string(128, 't'), "testdb", "a.bas", "0", "0", "0"});
  EXPECT_EQ(tooLong.status, kNoCodeStatus);
  EXPECT_EQ(tooLong.output, "Target Path: longer than 127 bytes\n" + help.output);
}

TEST_F(DorvikTest, TheRequestReachesTheServiceWithBaseNamesAndOneMarker) {
  StartServer();
  WriteFile("c:\\src\\a.bas", "Sub Main\nEnd Sub\n");
  WriteFile("b.bas", "Sub Second\nEnd Sub\n");
  Outcome outcome =
      Run({"mylib", "main second", "/srv/lib", "testdb", "c:\\src\\a.bas|b.bas", "1", "3", "0", "host:0"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("_____Stored Procedure Build of Server Library____\n"), std::string::npos);
  EXPECT_NE(outcome.output.find("Module/File List.........c:\\src\\a.bas|b.bas \n"), std::string::npos);
  EXPECT_EQ(AfterBanner(outcome.output),
            "spclient04: Message from Server:\nServer Library Build is successful!\nReturn Code = 0\n");

  Received received = LastReceived();
  EXPECT_FALSE(received.hasData);
  // The block, the text of a.bas, the marker, the text of b.bas.
  ASSERT_EQ(received.variables.size(), 4u);
  // The directory is cut from the first module here, while the banner above still shows the path
  // as typed.
  EXPECT_EQ(received.Field(kRequestModules), "a.bas|b.bas");
  EXPECT_EQ(received.Field(kRequestCatalog), "ON");
  // The numbers 1, 3 and 0 on the command line differ, so ON, ON3 and NODEBUG could not pass with
  // the options mixed up.
  EXPECT_EQ(received.Field(kRequestLog), "ON3");
  EXPECT_EQ(received.Field(kRequestEntries), "main second");
  EXPECT_EQ(received.Field(kRequestLibrary), "mylib");
  EXPECT_EQ(received.Field(kRequestDatabase), "testdb");
  EXPECT_EQ(received.Field(kRequestTarget), "/srv/lib");
  EXPECT_EQ(received.Field(kRequestDisplay), "NODEBUG");
  EXPECT_EQ(received.variables[0].DataLength(), static_cast<int>(kBuildRequestSize));
  // The data starts with its own 16-bit length, hence the offset of 2.
  EXPECT_EQ(received.variables[1].bytes.substr(2, received.variables[1].DataLength()), "Sub Main\nEnd Sub\n");
  EXPECT_EQ(received.variables[2].length, 16);
  // The marker is 15 visible characters and a NUL; the explicit count keeps the NUL in the
  // comparison.
  EXPECT_EQ(received.variables[2].bytes.substr(2, 16), std::string("$$##NEWFILE##$$", 16));
  EXPECT_EQ(received.variables[3].bytes.substr(2, received.variables[3].DataLength()),
            "Sub Second\nEnd Sub\n");
}

TEST_F(DorvikTest, ALargeSourceArrivesWholeInChunks) {
  StartServer();
  std::string text(10000, '\0');
  // 251 does not divide 4096, so the chunks start with different values (0, 80 and 160) and a
  // swapped or repeated chunk would show. The pattern also holds NUL and newline bytes, which must
  // arrive unchanged.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i % 251);
  WriteFile("big.bas", text);
  Outcome outcome = Run({"big.bas", "main", "/srv/lib", "testdb"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  Received received = LastReceived();
  ASSERT_EQ(received.variables.size(), 4u);
  const int lengths[] = {4096, 4096, 1808};
  std::string arrived;
  for (int i = 0; i < 3; ++i) {
    const Variable& chunk = received.variables[1 + i];
    EXPECT_EQ(chunk.type, kSourceChunkType);
    EXPECT_EQ(chunk.length, lengths[i]);
    EXPECT_EQ(chunk.DataLength(), lengths[i]);
    arrived += chunk.bytes.substr(2, static_cast<size_t>(lengths[i]));
  }
  EXPECT_EQ(arrived, text);
  // This short form of the command names no library; the entry's name is used for it.
  EXPECT_EQ(received.Field(kRequestLibrary), "main");
}

TEST_F(DorvikTest, AUdfBuildSaysSoAndSendsUdfAsData) {
  StartServer();
  WriteFile("a.bas", "Function F()\nEnd Function\n");
  Outcome outcome = Run({"mylib", "F", "/srv/lib", "testdb", "a.bas", "0", "0", "0"}, {{"UDF", ""}});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output.rfind("_____UDF Build of Server Library__________________\n\n", 0), 0u);
  Received received = LastReceived();
  ASSERT_TRUE(received.hasData);
  // Four bytes: the terminating NUL is part of the data.
  EXPECT_EQ(received.data, std::string("UDF", 4));
}

// The exit status follows the reply's code, printed in full; a reply that
// sets none leaves the preset 99.
TEST_F(DorvikTest, TheReplyCodeIsPrintedInFullAndBecomesTheExitStatus) {
  StartServer();
  WriteFile("a.bas", "Sub Main\nEnd Sub\n");
  // Only the library name differs between the three runs, so it is what makes the test server pick
  // its answer.
  Outcome refused = Run({"code1565", "main", "/srv/lib", "testdb", "a.bas", "0", "0", "0"});
  EXPECT_EQ(refused.status, ZuExitStatus(1565));
  EXPECT_EQ(AfterBanner(refused.output), "spclient04: Message from Server:\nrefused\nReturn Code = 1565\n");
  // 70000 does not fit in 16 bits, so a code narrowed on its way would be printed as another
  // number.
  Outcome large = Run({"code70000", "main", "/srv/lib", "testdb", "a.bas", "0", "0", "0"});
  EXPECT_EQ(large.status, ZuExitStatus(70000));
  EXPECT_EQ(AfterBanner(large.output), "spclient04: Message from Server:\nrefused\nReturn Code = 70000\n");
  Outcome noCode = Run({"nocode", "main", "/srv/lib", "testdb", "a.bas", "0", "0", "0"});
  EXPECT_EQ(noCode.status, kNoCodeStatus);
  EXPECT_EQ(AfterBanner(noCode.output), "spclient04: Message from Server:\n\nReturn Code = 99\n");
}

// No server is started, so the call fails with -1032. The SQLCA message is expected twice, before
// the server message and again after the return code, and the status stays at the preset.
TEST_F(DorvikTest, AFailedCallPrintsTheSqlcaMessage) {
  WriteFile("a.bas", "Sub Main\nEnd Sub\n");
  Outcome outcome = Run({"mylib", "main", "/srv/lib", "testdb", "a.bas", "0", "0", "0"});
  EXPECT_EQ(outcome.status, kNoCodeStatus);
  std::string answer = AfterBanner(outcome.output);
  EXPECT_EQ(answer.rfind("NUVA procedure fails\nspclient06: \n-1032 SQL1032N", 0), 0u) << answer;
  EXPECT_NE(answer.find("spclient04: Message from Server:\nSQL1032N"), std::string::npos) << answer;
  EXPECT_NE(answer.find("Return Code = 99\nspclient06: \n-1032 SQL1032N"), std::string::npos) << answer;
}

TEST_F(DorvikTest, MissingSourceStopsTheBuild) {
  WriteFile("a.bas", "Sub Main\nEnd Sub\n");
  Outcome outcome = Run({"mylib", "main", "/srv/lib", "testdb", "a.bas|missing.bas", "0", "0", "0"});
  // No server runs here either, yet no SQL1032N appears: the sources are read before the call is
  // attempted.
  EXPECT_EQ(outcome.status, ZuExitStatus(1547));
  EXPECT_EQ(AfterBanner(outcome.output), "Cannot open source file\n");
}

// Prompting is off, as in every console program: with PROMPTPW set, the
// connect asks for a user id and password.
TEST_F(DorvikTest, PromptpwAsksForTheLogin) {
  WriteFile("a.bas", "Sub Main\nEnd Sub\n");
  Outcome outcome =
      Run({"mylib", "main", "/srv/lib", "testdb", "a.bas", "0", "0", "0"}, {{"PROMPTPW", "1"}}, "alice\nsecret\n");
  // The status is left unchecked, as there is no server to log in to; only the two prompts and
  // their order matter.
  EXPECT_NE(outcome.output.find(">Enter User id:\n>Enter password:\n"), std::string::npos) << outcome.output;
}

}  // namespace
