#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dbclient/buildrequest.h"
#include "dbclient/sqlda.h"
#include "tests/dbclient/dbfixture.h"

// What the procedure server's worker tells the build service about the
// call, as the test sets it (the test binary exports the worker's
// functions that the client layer looks up).
struct FakeWorkerCall {
  std::string caller;
  std::vector<const char*> builders;    // NULL-terminated
  std::vector<const char*> buildRoots;  // NULL-terminated
};
FakeWorkerCall& FakeWorker();

// A build request as the builder packs it: the request block in variable
// 0, then the source files' chunks with a marker between two files.
class RequestBuilder {
public:
  RequestBuilder();
  void Set(BuildRequestField field, const std::string& text);
  // Fills the field whole, without a NUL.
  void Fill(BuildRequestField field, char c);
  // A file's text in chunks of at most `chunk` bytes, after a marker when
  // it is not the first file.
  void AddFile(const std::string& text, size_t chunk = kSourceChunkBytes);
  // A variable of the type and length whose data is the declared 16-bit
  // length and the text.
  void AddVariable(int16_t type, int16_t length, int16_t declared, const std::string& text);
  sqlda* Area();

private:
  std::string block_;
  std::vector<std::string> data_;
  std::vector<int16_t> types_;
  std::vector<int16_t> lengths_;
  std::vector<char> area_;
  bool anyFile_ = false;
};

struct BuildAnswer {
  int32_t code;
  std::string message;
};

// The reply area as the builder prepares it, the code preset.
class ReplyArea {
public:
  ReplyArea();
  sqlda* Area() { return reinterpret_cast<sqlda*>(bytes_); }
  BuildAnswer Answer() const;

private:
  char message_[kBuildReplyMessageBytes] = {};
  char unused_[4] = {};
  int32_t code_ = kBuildReplyNoCode;
  alignas(sqlda) char bytes_[SqldaSize(kBuildReplyVariables)] = {};
};

// Calls the service in this process; `udf` passes the data argument.
BuildAnswer CallBuildService(RequestBuilder& request, bool udf = false);

// A build root with a target directory "lib" in the test's database
// directory, a verified caller on the builders list, the server directory
// of the build tree, and a request for the library mylib of the module
// a.bas with the entry main.
class BuildServiceTest : public DatabaseDirectoryTest {
protected:
  void SetUp() override;

  // The names in the directory, sorted.
  static std::vector<std::string> Listing(const std::string& directory);
  static std::string ReadFile(const std::string& path);

  // The catalog's rows for the entry: "schema|location|definer" each.
  std::vector<std::string> CatalogRows(const std::string& entry, const char* database = "testdb");
  // Builds the request twice with cataloging on the database: one row for
  // main, under the caller's name upper-cased.
  void ExpectMainCatalogedOnce(const char* database);

  std::string root_;
  std::string target_;
  RequestBuilder request_;
};

// A procedure that builds: main of one Long parameter, the indicator array
// and the SQLCA (a Type of its size) that every call hands it.
inline constexpr char kMainSource[] =
    "Type Ca\n  filler As String * 136\nEnd Type\n"
    "Sub main(n As Long, ind() As Integer, ca As Ca)\n  n = n + 1\nEnd Sub\n";
