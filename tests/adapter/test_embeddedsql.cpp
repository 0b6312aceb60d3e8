// Embedded SQL through the build entry: the capture of each statement, its
// precompile into the module's package in the embedded database, and the
// object file, whose modules read back with their services bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "adapter/biobjectfile.h"
#include "compiler/bidisasm.h"
#include "adapter/spsql.h"
#include "dbclient/cliconnect.h"
#include "dbclient/executesql.h"
#include "engine/zidecl.h"
#include "engine/ziprogram.h"
#include "symbols/bisym.h"
#include "tests/adapter/procedure_fixture.h"
#include "tests/dbclient/dbfixture.h"

namespace {

// The SQL communication area as programs take it, ahead of their own code.
std::string ReadSqlca() {
  std::ifstream file(SQLCA_INCLUDE);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
const std::string kSqlca = ReadSqlca();

const std::string kFill = kSqlca +
                          "Sub Fill(n As Long)\n"
                          "  Dim id As Long\n  Dim note As String * 20\n  Dim noteNull As Integer\n"
                          "  id = n\n"
                          "  EXEC SQL WHENEVER SQLERROR GOTO failed;\n"
                          "  EXEC SQL INSERT INTO items (id, note)\n"
                          "    VALUES (:id, :note :noteNull);\n"
                          "  EXEC SQL SELECT note INTO :note FROM items WHERE id = :id END-EXEC\n"
                          "  EXEC SQL COMMIT;\n"
                          "  Exit Sub\n"
                          "failed:\n"
                          "End Sub\n";

class EmbeddedSqlTest : public ProcedureTest {
protected:
  void SetUp() override {
    ProcedureTest::SetUp();
    setenv("TQ5DBDIR", directory_.c_str(), 1);
    unsetenv("TQ5DBDFT");
    unsetenv("BINDFILE");
    unsetenv("PKGEPREFIX");
    // The build service names the library before each build.
    initDLL("mylib");
  }
  void TearDown() override {
    initDLL(nullptr);
    ProcedureTest::TearDown();
  }

  // The first column of the first row of a query on the build's database.
  std::string Query(const std::string& query) {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    if (ConnectDatabase(&environment, &connection, "db") != nullptr) return "<no connection>";
    std::string answer = QueryText(connection, query);
    DisconnectDatabase(environment, connection);
    return answer;
  }

  // What a package belongs to: the library and the module's resolved path.
  std::string OwnerOf(const std::string& library, const std::string& module) const {
    return library + "/" + std::filesystem::canonical(Path(module)).string();
  }

  void Execute(const std::string& statement) {
    int16_t result = 0;
    ASSERT_EQ(ExecuteSQL(statement.c_str(), &result, "db"), nullptr) << statement;
  }

  // The sections' SQL texts of the library's package, blanks collapsed.
  std::string Sections(const std::string& package) {
    std::string text = Query("SELECT GROUP_CONCAT(sqltext, '|') FROM (SELECT sqltext FROM tq5cli.sections"
                             " WHERE pkgname = '" + package + "' ORDER BY sectno)");
    std::string collapsed;
    for (char c : text)
      if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' ')) collapsed += c;
    return collapsed;
  }

  // The procedure "Fill" of the library's object file "mylib.bof", read
  // back into a program of its own; none, with a failure noted, when the
  // file or the procedure cannot be read.
  ZiProcedureDecl* ReadBackFill() {
    ZuPtrArray images;
    if (!ReadObjectFileImages(Path("mylib.bof").c_str(), &images, nullptr)) {
      ADD_FAILURE() << "mylib.bof cannot be read";
      return nullptr;
    }
    std::string failure;
    ZiProgramDecl* read = Interp()->CreateProgram({ZuString("Copy"), nullptr, images}, &failure);
    DeleteImages(&images);
    if (read == nullptr) {
      ADD_FAILURE() << failure;
      return nullptr;
    }
    ZiProcedureDecl* procedure = nullptr;
    if (!read->FindProcedure(ZuString("Fill"), &procedure)) procedure = nullptr;
    if (procedure == nullptr) ADD_FAILURE() << "no procedure Fill";
    return procedure;
  }
};

TEST_F(EmbeddedSqlTest, AModuleWithEmbeddedSqlBuildsItsPackageAndReadsBackBound) {
  std::string printed;
  ASSERT_EQ(Build({{"m.bas", kFill}}, {"Fill"}, "mylib", nullptr, &printed), 0) << printed;
  // One package for the module, named after the library, owned by it.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM tq5cli.packages"), "1");
  const std::string package = Query("SELECT pkgname FROM tq5cli.packages");
  EXPECT_EQ(package.substr(0, 3), "_MY") << package;
  EXPECT_EQ(package.size(), 8u);
  EXPECT_EQ(Query("SELECT owner FROM tq5cli.packages"), OwnerOf("mylib", "m.bas"));
  // A section per statement that reaches the database; the host variables
  // are markers, never text.
  EXPECT_EQ(Sections(package),
            "INSERT INTO items (id, note) VALUES (? , ? )|SELECT note FROM items WHERE id = ?");

  // The object file's module reads back with the services it calls bound.
  EXPECT_NE(ReadBackFill(), nullptr);
}

TEST_F(EmbeddedSqlTest, PackageNamesStayPerLibraryAndModuleAndAreNeverTakenOver) {
  const std::string source = kSqlca + "Sub Go()\n  EXEC SQL DELETE FROM items;\nEnd Sub\n";
  ASSERT_EQ(Build({{"m.bas", source}}, {"Go"}, "mylib"), 0);
  const std::string owner = OwnerOf("mylib", "m.bas");
  const std::string first = Query("SELECT pkgname FROM tq5cli.packages WHERE owner = '" + owner + "'");
  // The same module of the same library builds into the same package.
  ASSERT_EQ(Build({{"m.bas", source}}, {"Go"}, "mylib"), 0);
  EXPECT_EQ(Query("SELECT pkgname FROM tq5cli.packages WHERE owner = '" + owner + "'"), first);
  // Another library, or another module, gets a package of its own.
  initDLL("other");
  ASSERT_EQ(Build({{"m.bas", source}}, {"Go"}, "other"), 0);
  initDLL("mylib");
  ASSERT_EQ(Build({{"n.bas", source}}, {"Go"}, "mylib"), 0);
  EXPECT_EQ(Query("SELECT COUNT(DISTINCT pkgname) FROM tq5cli.packages"), "3")
      << Query("SELECT GROUP_CONCAT(pkgname || ' ' || owner, ', ') FROM tq5cli.packages");
  // A package of that name that belongs to someone else is not replaced:
  // the module takes the next name of the same form, and keeps it.
  Execute("UPDATE tq5cli.packages SET owner = 'someone/else.bas' WHERE owner = '" + owner + "'");
  for (int build = 0; build < 2; ++build) {
    std::string printed;
    ASSERT_EQ(Build({{"m.bas", source}}, {"Go"}, "mylib", nullptr, &printed), 0) << printed;
    EXPECT_EQ(Query("SELECT owner FROM tq5cli.packages WHERE pkgname = '" + first + "'"), "someone/else.bas");
    const std::string next = Query("SELECT pkgname FROM tq5cli.packages WHERE owner = '" + owner + "'");
    EXPECT_NE(next, first);
    EXPECT_TRUE(std::regex_match(next, std::regex("_MY[0-9A-F]{5}"))) << next;
    EXPECT_EQ(Query("SELECT COUNT(*) FROM tq5cli.packages"), "4");
  }
}

TEST_F(EmbeddedSqlTest, TheCaptureDropsCommentsAndEndsAtEachTerminator) {
  const std::string source = kSqlca +
                             "Sub Go()\n  Dim n As Long\n"
                             "  EXEC SQL SELECT COUNT(*) INTO :n -- how many\n"
                             "    FROM items WHERE note <> ';'\n    END-EXEC\n"
                             "  EXEC SQL DELETE FROM items WHERE id = :n End-Exec\n"
                             "  EXEC SQL DELETE FROM items WHERE id = :n ENDEXEC\n"
                             "  EXEC SQL DELETE FROM items WHERE id = :n;\n"
                             "End Sub\n";
  std::string printed;
  ASSERT_EQ(Build({{"m.bas", source}}, {"Go"}, "mylib", nullptr, &printed), 0) << printed;
  const std::string package = Query("SELECT pkgname FROM tq5cli.packages");
  EXPECT_EQ(Sections(package),
            "SELECT COUNT(*) FROM items WHERE note <> ';'|DELETE FROM items WHERE id = ?|"
            "DELETE FROM items WHERE id = ?|DELETE FROM items WHERE id = ?");
}

TEST_F(EmbeddedSqlTest, WhatTheDriverCannotTakeIsACompileErrorOfTheModule) {
  std::string manyVariables;
  for (int i = 0; i < 251; ++i) manyVariables += (i ? ", :v" : ":v");
  std::string elevenArrays;
  for (int i = 0; i < 11; ++i) elevenArrays += (i ? ", :a" : ":a");
  struct Case {
    const char* what;
    std::string source;
    int32_t number;
  };
  const Case cases[] = {
      {"a dynamic String", kSqlca + "Sub Go()\n  Dim s As String\n  EXEC SQL DELETE FROM t WHERE a = :s;\nEnd Sub\n",
       -5014},
      {"a Single", kSqlca + "Sub Go()\n  Dim s As Single\n  EXEC SQL DELETE FROM t WHERE a = :s;\nEnd Sub\n",
       -5015},
      {"no sqlca", "Sub Go()\n  EXEC SQL DELETE FROM t;\nEnd Sub\n", -5017},
      {"a short sqlca", "Type Small\n  code As Long\nEnd Type\nDim sqlca As Small\n"
                        "Sub Go()\n  EXEC SQL DELETE FROM t;\nEnd Sub\n",
       -5016},
      {"no terminator", kSqlca + "Sub Go()\n  EXEC SQL DELETE FROM t\nEnd Sub\n", -5018},
      {"251 host variables",
       kSqlca + "Sub Go()\n  Dim v As Long\n  EXEC SQL INSERT INTO t VALUES (" + manyVariables + ");\nEnd Sub\n",
       -5000},
      {"a statement the precompiler refuses", kSqlca + "Sub Go()\n  EXEC SQL WHENEVER SQLERROR;\nEnd Sub\n",
       -5000},
      {"an 11th array argument of a CALL",
       kSqlca + "Sub Go()\n  Dim a(3) As Long\n  EXEC SQL CALL P(" + elevenArrays + ");\nEnd Sub\n", -5023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string printed;
    EXPECT_EQ(Build({{"m.bas", c.source}}, {"Go"}, "mylib", nullptr, &printed), 1562);
    EXPECT_NE(printed.find("ERROR(" + std::to_string(c.number) + "):"), std::string::npos) << printed;
    EXPECT_FALSE(Exists("mylib.bof"));
  }
}

// The limit that the message of -5023 names is the one that holds.
TEST_F(EmbeddedSqlTest, ACallTakesAsManyArraysAsItsMessageSays) {
  for (int count : {10, 11}) {
    SCOPED_TRACE(count);
    std::string arrays;
    for (int i = 0; i < count; ++i) arrays += (i ? ", :a" : ":a");
    std::string printed;
    const int result = Build({{"m.bas", kSqlca + "Sub Go()\n  Dim a(3) As Long\n  EXEC SQL CALL P(" + arrays +
                                            ");\nEnd Sub\n"}},
                             {"Go"}, "mylib", nullptr, &printed);
    if (count == 10) {
      EXPECT_EQ(result, 0) << printed;
    } else {
      EXPECT_NE(printed.find("ERROR(-5023):   No more than 10 arrays allowed"), std::string::npos) << printed;
    }
  }
}

// A CALL of a procedure named in the statement calls through "_full_path_",
// which a look-up in the catalog fills at run time; the procedure's name is
// never statement text. Each array argument travels as a BLOB of its
// declared size and the 104 bytes of its record.
TEST_F(EmbeddedSqlTest, ACallOfANamedProcedureGoesThroughItsLocation) {
  const std::string source = kSqlca +
                             "Sub Go()\n  Dim n As Long\n  Dim ind As Integer\n"
                             "  Dim path As String * 40\n"
                             "  EXEC SQL CALL MYLIB!MYPROC(:n :ind);\n"
                             "  EXEC SQL CALL :path(:n);\n"
                             "End Sub\n";
  std::string printed;
  ASSERT_EQ(Build({{"m.bas", source}}, {"Go"}, "mylib", nullptr, &printed), 0) << printed;
  const std::string package = Query("SELECT pkgname FROM tq5cli.packages");
  EXPECT_EQ(Sections(package), "CALL ?|CALL ?");
  auto hostVariables = [&](int section) {
    return Query("SELECT hostvars FROM tq5cli.sections WHERE pkgname = '" + package +
                 "' AND sectno = " + std::to_string(section));
  };
  // The location the catalog gives comes first, then the arguments.
  EXPECT_EQ(hostVariables(1), "I452:250 B496:4 N500:2");
  EXPECT_EQ(hostVariables(2), "I452:40 B496:4");
}

// Each array argument of a CALL travels as a BLOB in a String temporary of
// the module: its length is the array's declared size (else MAXARRAYSIZE,
// else the largest BLOB) and the 104 bytes of the record, and the same
// temporaries serve the next CALL.
TEST_F(EmbeddedSqlTest, ArrayArgumentsOfACallTravelAsBlobTemporaries) {
  setenv("MAXARRAYSIZE", "64", 1);
  const std::string source = kSqlca +
                             "Sub Go()\n  Dim n As Long\n  Dim totals(1 To 4) As Long\n"
                             "  Dim rates(2) As Double\n  Dim grow() As Integer\n"
                             "  EXEC SQL CALL P(:n, :totals, :rates);\n"
                             "  EXEC SQL CALL P(:grow, :n);\n"
                             "End Sub\n";
  std::string printed;
  const int built = Build({{"m.bas", source}}, {"Go"}, "mylib", nullptr, &printed);
  unsetenv("MAXARRAYSIZE");
  ASSERT_EQ(built, 0) << printed;
  const std::string package = Query("SELECT pkgname FROM tq5cli.packages");
  EXPECT_EQ(Sections(package), "CALL ?|CALL ?");
  auto hostVariables = [&](int section) {
    return Query("SELECT hostvars FROM tq5cli.sections WHERE pkgname = '" + package +
                 "' AND sectno = " + std::to_string(section));
  };
  EXPECT_EQ(hostVariables(1), "I452:250 B496:4 B404:120 B404:128");
  EXPECT_EQ(hostVariables(2), "I452:250 B404:168 B496:4");
}

// A host variable without an indicator passes ByVal 0 for the indicator:
// a Long constant, whose cell the constant push clears whole, described to
// the call as an address, so the service receives a zero pointer word.
TEST_F(EmbeddedSqlTest, AMissingIndicatorIsPassedAsAZeroAddress) {
  ASSERT_EQ(Build({{"m.bas", kFill}}, {"Fill"}, "mylib"), 0);
  ZiProcedureDecl* procedure = ReadBackFill();
  ASSERT_NE(procedure, nullptr);
  const std::string listing = DisassembleBlock(procedure->Symbol()->kindWords.procedure.code, nullptr);
  // sqlastlv(2, 0, 496, 4, id, ByVal 0, 0), arguments pushed last first:
  // the indicator is the constant 0 pushed right after the last argument,
  // and its descriptor word is 12, an address.
  const std::regex setId(
      "\\d+: ConstantLong 0\n\\d+: ConstantLong 0\n\\d+: AddressFrame \\d+\n\\d+: ConstantLong 4\n"
      "\\d+: ConstantInteger 496\n\\d+: ConstantInteger 0\n\\d+: ConstantInteger 2\n"
      "\\d+: GeneralCall 7 registry:\\d+:\\d+ \\(6 12 0x86 6 4 4 4\\)");
  EXPECT_TRUE(std::regex_search(listing, setId)) << listing;
}

// A failed compile leaves none of its modules loaded, and another library
// that declares the same Global names (every library's SQLCA module does)
// is still read on its first call.
TEST_F(EmbeddedSqlTest, AFailedCompileLeavesNoModuleLoadedAndAnotherLibraryRuns) {
  struct Case {
    const char* what;
    std::string source;
    int32_t code;
  };
  const Case cases[] = {
      {"a syntax error", kSqlca + "Sub P()\n  n = = 1\nEnd Sub\n", 1560},
      {"a precompile error", kSqlca + "Sub P()\n  EXEC SQL WHENEVER SQLERROR;\nEnd Sub\n", 1562},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string good = "good" + std::to_string(c.code);
    initDLL(good.c_str());
    ASSERT_EQ(Build({{"g.bas", std::string(kSqlcaType) + kSqlca +
                                   "Sub P(ind() As Integer, ca As Ca)\n  ca.code = 7\nEnd Sub\n"}},
                    {"P"}, good),
              0);
    initDLL("broken");
    std::string printed;
    ASSERT_EQ(Build({{"b.bas", c.source}}, {"P"}, "broken", nullptr, &printed), c.code) << printed;
    ZiProgramDecl* left = Interp()->FindProgram(ZuString("P"), nullptr, false);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Module(ZuString("b.bas"), false, 0, 0), nullptr);
    Area in(0), out(0);
    sqlca ca;
    SqlcaClear(&ca);
    Call(Block("P", good, "g.bas"), in.area(), out.area(), &ca, &printed);
    EXPECT_EQ(ca.sqlcode, 7) << printed << ca.sqlerrmc;
  }
  initDLL("mylib");
}

}  // namespace
