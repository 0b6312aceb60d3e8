/*
 * Calls the build service inside the test process, with test data in place of the procedure
 * server's worker. RequestBuilder collects the block and the source chunks and lays them out as an
 * SQLDA, ReplyArea supplies the reply buffers, and CallBuildService passes both to vrmintp and
 * returns the code and message. SetUp gives FakeWorker and request_ values for an ordinary build,
 * which a test changes before the call. The SQLDAs only point into storage held on this side, so
 * builder and reply must stay alive and unchanged while the service runs.
 */
#include "tests/buildsvc/buildservice_fixture.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "buildsvc/buildservice.h"
#include "dbclient/cliconnect.h"
#include "foundation/zuexport.h"

// One record for the whole process, made on first use; the exported functions below read it at
// each call, so a change takes effect at once.
FakeWorkerCall& FakeWorker() {
  static FakeWorkerCall call;
  return call;
}

// The worker's exports, answered from FakeWorker().
extern "C" {
ZU_EXPORT const char* tq5srv_verified_caller() {
  // An empty name is reported as a null pointer, that is, as no caller.
  return FakeWorker().caller.empty() ? nullptr : FakeWorker().caller.c_str();
}
ZU_EXPORT const char* const* tq5srv_builders() { return FakeWorker().builders.data(); }
ZU_EXPORT const char* const* tq5srv_build_roots() { return FakeWorker().buildRoots.data(); }
}

RequestBuilder::RequestBuilder() : block_(kBuildRequestSize, '\0') {}

// Clearing the whole field first keeps the tail of a longer earlier text from showing behind a
// shorter one. As many characters are replaced as are inserted, so the block keeps its size and
// the other fields their offsets. A text as long as the field or longer fills it without a NUL.
void RequestBuilder::Set(BuildRequestField field, const std::string& text) {
  std::fill_n(block_.begin() + static_cast<long>(field.offset), field.width, '\0');
  block_.replace(field.offset, std::min(text.size(), field.width), text, 0, field.width);
}

void RequestBuilder::Fill(BuildRequestField field, char c) {
  std::fill_n(block_.begin() + static_cast<long>(field.offset), field.width, c);
}

// The SQLVAR's length and the one in front of the data are separate arguments, so a test can make
// them disagree with each other or with the text.
void RequestBuilder::AddVariable(int16_t type, int16_t length, int16_t declared, const std::string& text) {
  std::string bytes(reinterpret_cast<const char*>(&declared), sizeof declared);
  data_.push_back(bytes + text);
  types_.push_back(type);
  lengths_.push_back(length);
}

// A text of 10 bytes with a chunk of 4 gives variables of 4, 4 and 2 bytes. An empty text adds no
// chunk but still counts as a file, so the next one gets its marker. The chunk size must be above
// zero, or the loop would not advance, and must fit in 16 bits.
void RequestBuilder::AddFile(const std::string& text, size_t chunk) {
  if (anyFile_)
    AddVariable(kSourceChunkType, kNewFileMarkerLength, kNewFileMarkerLength,
                std::string(kNewFileMarker, sizeof kNewFileMarker));
  anyFile_ = true;
  for (size_t at = 0; at < text.size(); at += chunk) {
    std::string part = text.substr(at, chunk);
    int16_t length = static_cast<int16_t>(part.size());
    AddVariable(kSourceChunkType, length, length, part);
  }
}

// Built afresh at each call. The SQLVARs point into data_ and into the static head that all
// builders share, so use the area before adding a variable or calling Area on any builder again.
sqlda* RequestBuilder::Area() {
  const int count = 1 + static_cast<int>(data_.size());
  const int room = kRequestBaseVariables + count;
  area_.assign(SqldaSize(room), '\0');
  sqlda* area = reinterpret_cast<sqlda*>(area_.data());
  std::memcpy(area->sqldaid, "SQLDA   ", 8);
  area->sqldabc = static_cast<int32_t>(area_.size());
  area->sqln = static_cast<int16_t>(room);
  area->sqld = static_cast<int16_t>(count);
  static std::string head;
  int16_t size = kBuildRequestSize;
  head.assign(reinterpret_cast<const char*>(&size), sizeof size);
  head += block_;
  // As the builder sends it: a long character value whose length counts the
  // block only.
  area->sqlvar[0] = sqlvar{kSqlTypeLongVarchar, static_cast<int16_t>(kBuildRequestSize), head.data(), nullptr, {}};
  for (size_t i = 0; i < data_.size(); ++i)
    area->sqlvar[i + 1] = sqlvar{types_[i], lengths_[i], data_[i].data(), nullptr, {}};
  return area;
}

// The SQLVARs point at this object's own members, so a copy's area would still lead to the buffers
// of the original.
ReplyArea::ReplyArea() {
  sqlda* reply = Area();
  std::memcpy(reply->sqldaid, "SQLDA   ", 8);
  reply->sqldabc = sizeof bytes_;
  reply->sqln = reply->sqld = kBuildReplyVariables;
  reply->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof message_, message_, nullptr, {}};
  reply->sqlvar[1] = sqlvar{kSqlTypeChar, sizeof unused_, unused_, nullptr, {}};
  reply->sqlvar[2] = sqlvar{kSqlTypeInteger, sizeof code_, reinterpret_cast<char*>(&code_), nullptr, {}};
}

BuildAnswer ReplyArea::Answer() const {
  // strnlen stops at the end of the buffer when the message fills it without a NUL.
  return BuildAnswer{code_, std::string(message_, strnlen(message_, sizeof message_))};
}

BuildAnswer CallBuildService(RequestBuilder& request, bool udf) {
  ReplyArea reply;
  // The first two bytes are the length 3, low byte first. The second escape ends before the U
  // because that is not a hex digit.
  char udfData[] = "\x03\x00UDF";
  sqlca ca;
  // Filled with a non-zero pattern, so a zero sqlcode afterwards shows that the service set it.
  std::memset(&ca, 0x55, sizeof ca);
  EXPECT_EQ(vrmintp(udf ? udfData : nullptr, request.Area(), reply.Area(), &ca), 1);
  EXPECT_EQ(ca.sqlcode, 0);
  return reply.Answer();
}

void BuildServiceTest::SetUp() {
  DatabaseDirectoryTest::SetUp();
  root_ = directory_ + "/root";
  target_ = root_ + "/lib";
  ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(target_.c_str(), 0755), 0);
  char resolved[PATH_MAX];
  // Symbolic links are resolved so that paths compared later have one spelling; root_ is then cut
  // from the resolved target, turning ".../root/lib" into ".../root".
  ASSERT_NE(realpath(target_.c_str(), resolved), nullptr);
  target_ = resolved;
  root_ = target_.substr(0, target_.rfind('/'));
  // Replaces whatever an earlier test left. The record keeps root_'s own characters, so root_ must
  // not change after this.
  FakeWorker() = FakeWorkerCall{"builder1", {"builder1", nullptr}, {root_.c_str(), nullptr}};
  setenv("SPSERVER", SERVER_DIRECTORY, 1);
  setenv("TMP", directory_.c_str(), 1);
  request_.Set(kRequestDatabase, "testdb");
  request_.Set(kRequestTarget, target_);
  request_.Set(kRequestModules, "a.bas");
  request_.Set(kRequestEntries, "main");
  request_.Set(kRequestLibrary, "mylib");
  request_.Set(kRequestDisplay, "NODEBUG");
  request_.Set(kRequestCatalog, "OFF");
  request_.Set(kRequestLog, "OFF");
}

std::vector<std::string> BuildServiceTest::Listing(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* entries = opendir(directory.c_str())) {
    while (struct dirent* entry = readdir(entries)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(entries);
  }
  // readdir promises no order, so the names are sorted to make lists comparable. A directory that
  // cannot be opened gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string BuildServiceTest::ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> BuildServiceTest::CatalogRows(const std::string& entry, const char* database) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  std::vector<std::string> rows;
  EXPECT_EQ(ConnectDatabase(&environment, &connection, database), nullptr);
  if (connection == nullptr) return rows;
  SQLHSTMT statement = nullptr;
  SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
  std::string query = "SELECT procschema, proc_location, definer FROM tq5cli.procedures WHERE procname = '" +
                      entry + "'";
  if (SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)query.c_str(), SQL_NTS))) {
    while (SQL_SUCCEEDED(SQLFetch(statement))) {
      std::string row;
      for (SQLUSMALLINT column = 1; column <= 3; ++column) {
        // Cleared for each column, so one that delivers no text adds an empty part and the
        // separators stay in place.
        char text[300] = {};
        SQLLEN length = 0;
        SQLGetData(statement, column, SQL_C_CHAR, text, sizeof text, &length);
        row += (column > 1 ? "|" : "") + std::string(text);
      }
      rows.push_back(row);
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  DisconnectDatabase(environment, connection);
  return rows;
}

// The file is added once and the same request sent twice; the single row expected at the end shows
// that the second build did not add another.
void BuildServiceTest::ExpectMainCatalogedOnce(const char* database) {
  request_.Set(kRequestDatabase, database);
  request_.Set(kRequestCatalog, "ON");
  request_.AddFile(kMainSource);
  for (int round = 0; round < 2; ++round) {
    BuildAnswer answer = CallBuildService(request_);
    ASSERT_EQ(answer.code, 0) << answer.message;
  }
  EXPECT_EQ(CatalogRows("main", database),
            std::vector<std::string>{"BUILDER1|" + target_ + "/mylib!main|BUILDER1"});
}
