// A procedure library as a build makes it (the build entry's object file and
// the stored-procedure template patched over it), called through a
// procedure server of the test's own: directly and through rvnproc. The
// procedure reads its arguments back through the helper library's
// addresses, so the helper library also runs inside a worker.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "dbclient/tq5sqleproc.h"
#include "helperlib/tq5rvn.h"
#include "tests/dbclient/procserver_fixture.h"

namespace {

constexpr const char* kProcedure = R"(Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Sub main(n As Long, d As Double, s As String, ind() As Integer, ca As Ca)
  n = dataLng(addr(n)) * 2
  d = dataDbl(addr(d)) / 4
  s = UCase$(dataStr(addrStr(s))) & "!"
End Sub
)";

class ProcedureLibraryTest : public ProcedureServerTest {
protected:
  // Builds main.bas, with the helper library's declarations, into the
  // library mylib of the procedure directory (entry main) and starts the
  // server, whose workers find the helper library where it was built.
  void BuildAndServe() {
    std::ofstream(procs_ + "/main.bas") << kProcedure;
    std::filesystem::copy_file(TQ5RVN_DECLARATIONS, procs_ + "/tq5rvn.bas");
    std::string output;
    ASSERT_TRUE(BuildWithDorvik(procs_, "mylib", "main", "tq5rvn.bas|main.bas", &output)) << output;
    ASSERT_TRUE(std::filesystem::exists(procs_ + "/mylib.bof"));
    setenv("SPSERVER", directory_.c_str(), 1);
    setenv("LD_LIBRARY_PATH", HELPER_LIBRARY_DIR, 1);
    StartServer("env = SPSERVER\nenv = LD_LIBRARY_PATH\nenv = LANG\nenv = LC_ALL\nenv = LC_CTYPE\n");
  }
};

// The three values in and out, as an SQLDA pair.
struct Values {
  int32_t n = 21, nOut = 0;
  double d = 10, dOut = 0;
  char s[12] = "abc", sOut[12] = {};
  alignas(sqlda) char inBytes[SqldaSize(3)] = {};
  alignas(sqlda) char outBytes[SqldaSize(3)] = {};

  Values() {
    Fill(in(), reinterpret_cast<char*>(&n), reinterpret_cast<char*>(&d), s);
    Fill(out(), reinterpret_cast<char*>(&nOut), reinterpret_cast<char*>(&dOut), sOut);
  }
  sqlda* in() { return reinterpret_cast<sqlda*>(inBytes); }
  sqlda* out() { return reinterpret_cast<sqlda*>(outBytes); }

  static void Fill(sqlda* area, char* number, char* real, char* text) {
    std::memcpy(area->sqldaid, "SQLDA   ", 8);
    area->sqln = area->sqld = 3;
    area->sqlvar[0] = sqlvar{kSqlTypeInteger, 4, number, nullptr, {}};
    area->sqlvar[1] = sqlvar{kSqlTypeFloat, 8, real, nullptr, {}};
    area->sqlvar[2] = sqlvar{kSqlTypeChar, sizeof s, text, nullptr, {}};
  }
};

TEST_F(ProcedureLibraryTest, APatchedLibraryAnswersInItsOutputAreaDirectlyAndThroughRvnproc) {
  BuildAndServe();
  const std::string location = procs_ + "/mylib!main";
  struct Road {
    const char* name;
    int32_t (*call)(const char*, void*, sqlda*, sqlda*, sqlca*);
  };
  const Road roads[] = {
      {"sqleproc_api",
       [](const char* procedure, void* data, sqlda* in, sqlda* out, sqlca* ca) {
         return sqleproc_api(procedure, static_cast<sqlchar*>(data), in, out, ca);
       }},
      {"rvnproc", rvnproc},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    Values values;
    sqlca ca{};
    ASSERT_EQ(road.call(location.c_str(), nullptr, values.in(), values.out(), &ca), 0)
        << std::string(ca.sqlerrmc, strnlen(ca.sqlerrmc, sizeof ca.sqlerrmc)) << ServerLog();
    EXPECT_EQ(ca.sqlcode, 0);
    EXPECT_EQ(values.nOut, 42);
    EXPECT_EQ(values.dOut, 2.5);
    EXPECT_STREQ(values.sOut, "ABC!");
    // What went in stays as it was.
    EXPECT_EQ(values.n, 21);
    EXPECT_STREQ(values.s, "abc");
  }
}

}  // namespace
