/*
 * Runs one build from the client side: reads the settings, prints the banner, connects, packs the
 * sources, calls the build service and prints its answer. Wrong arguments or a packing failure end
 * the run before the service is called, while a failed connect or disconnect is just printed. The
 * packet owns the bytes its SQLDA points at and the reply area owns the buffers to be filled, so
 * both have to live through the call.
 */
#include "builder/dorvik.h"

#include <sql.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "builder/buildreplyarea.h"
#include "builder/buildsettings.h"
#include "builder/dorvikprint.h"
#include "builder/requestpacket.h"
#include "dbclient/buildrequest.h"
#include "dbclient/clidiag.h"
#include "dbclient/cliconnect.h"
#include "dbclient/proccaller.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuexitstatus.h"

namespace {

// The client's message text of an SQLCA: its buffer and line width.
constexpr int16_t kSqlcaTextBytes = 512;
constexpr int16_t kSqlcaTextWidth = 78;

const char* Message(int32_t number) { return RVNVGetMsg(number, nullptr); }

// Serves the verdicts other than kBuild: kHelp prints the usage text alone, the other two put
// their reason first. The exit status is the same for all of them.
int UsageError(const ReadArguments& read) {
  if (read.verdict == ArgumentsVerdict::kWrongCount) std::printf("%s\n", Message(kMsgInvalidParameterCount));
  if (read.verdict == ArgumentsVerdict::kTooLong)
    std::printf("%s: longer than %zu bytes\n", read.tooLong->name, read.tooLong->field.width - 1);
  PrintDorvikUsage();
  return ZuExitStatus(kBuildReplyNoCode);
}

// The database connection of the build: a failure to connect or to
// disconnect is printed and the build goes on.
class BuildConnection {
public:
  explicit BuildConnection(const std::string& database) {
    if (ConnectClientDatabase(&environment_, &connection_, database.c_str()) != nullptr)
      std::printf(Message(kMsgNotConnected), "spclient02", kSqlcodeNoConnection);
  }
  ~BuildConnection() { Close(); }
  BuildConnection(const BuildConnection&) = delete;
  BuildConnection& operator=(const BuildConnection&) = delete;

  // Clearing the handles makes a second call do nothing, so the destructor can follow an explicit
  // Close and still covers the return after a packing failure.
  void Close() {
    if (connection_ != nullptr && DisconnectDatabase(environment_, connection_) != nullptr)
      std::printf(Message(kMsgTerminateError), "spclient12", kSqlcodeDatabaseFailure);
    environment_ = nullptr;
    connection_ = nullptr;
  }

private:
  SQLHENV environment_ = nullptr;
  SQLHDBC connection_ = nullptr;
};

// Running out of memory on a chunk exits with the status of a missing reply code; the other
// failures exit by their own message number.
int PackFailed(const PackFailure& failure) {
  if (failure.code == kMsgOutOfMemory) {
    std::printf("spclient03: %s\n", Message(kMsgOutOfMemory));
    return ZuExitStatus(kBuildReplyNoCode);
  }
  std::printf("%s\n", Message(failure.code));
  return ZuExitStatus(failure.code);
}

// The client's text of the SQLCA's code (empty for 0).
std::string SqlcaText(sqlca* ca) {
  char text[kSqlcaTextBytes] = {};
  // A positive result is the length of the text, so zero or less means that there is none to show.
  if (ca->sqlcode == 0 || sqlaintp_api(text, sizeof text, kSqlcaTextWidth, "tq5sql.mo", ca) <= 0) return {};
  return text;
}

void PrintSqlca(const sqlca& ca, const std::string& text) {
  std::printf("spclient06: \n%ld %s\n", static_cast<long>(ca.sqlcode), text.c_str());
}

// What the call of the build service gave.
struct ServiceAnswer {
  int result = 0;
  sqlca ca;
  std::string caText;  // the client's text of the SQLCA's code
};

// Sends the request into the reply area; prints a failed call and the
// SQLCA's message.
ServiceAnswer CallBuildService(const BuildSettings& settings, BuildRequestPacket* packet,
                               BuildReplyArea* reply) {
  // Laid out like a VARCHAR, a 16-bit length before the bytes. It is declared outside the
  // condition because it has to exist until sqleproc_api returns.
  struct {
    int16_t length;
    char text[sizeof kBuildUdfData];
  } udf = {static_cast<int16_t>(sizeof kBuildUdfData), {}};
  std::memcpy(udf.text, kBuildUdfData, sizeof kBuildUdfData);
  sqlchar* data = settings.udf ? reinterpret_cast<sqlchar*>(&udf) : nullptr;
  ServiceAnswer answer;
  answer.result = sqleproc_api(kBuildServiceProcedure, data, packet->Area(), reply->Area(), &answer.ca);
  if (answer.result != 0) std::printf("%s\n", Message(kMsgBuildCallFailed));
  answer.caText = SqlcaText(&answer.ca);
  if (answer.ca.sqlcode != 0) PrintSqlca(answer.ca, answer.caText);
  return answer;
}

void PrintAnswer(const BuildReplyArea& reply, const ServiceAnswer& answer) {
  std::string message = reply.Message();
  const std::string& caText = answer.caText;
  // The client's text is joined only when it starts with a printable character; the cast keeps
  // isprint defined for bytes above 0x7F. The texts "A" and "B" give "A. B".
  if (!caText.empty() && std::isprint(static_cast<unsigned char>(caText[0])))
    message += (message.empty() ? "" : ". ") + caText;
  std::printf("spclient04: %s\n", Message(kMsgMessageFromServer));
  std::printf("%s\n", message.c_str());
  std::printf(Message(kMsgReturnCode), reply.Code());
  if (answer.result != 0) PrintSqlca(answer.ca, caText);
}

}  // namespace

int RunDorvik(int argc, char** argv) {
  SetDatabasePrompting(false);
  ReadArguments read = ReadBuildArguments(argc, argv);
  if (read.verdict != ArgumentsVerdict::kBuild) return UsageError(read);
  const BuildSettings& settings = read.settings;
  PrintDorvikBanner(argc, argv, settings);
  // Empties the stdio buffer, so that the banner shows while the build is still running.
  std::fflush(stdout);

  BuildConnection connection(settings.database);
  SetProcedureCallDatabase(settings.database.c_str());
  BuildRequestPacket packet(settings.sources.size());
  PackFailure failure = PackBuildRequest(settings, &packet);
  if (failure.code != 0) return PackFailed(failure);
  BuildReplyArea reply;
  ServiceAnswer answer = CallBuildService(settings, &packet, &reply);
  // Closing here, not in the destructor, puts a disconnect error before the server's message.
  connection.Close();
  PrintAnswer(reply, answer);
  std::fflush(stdout);
  // The code is still kBuildReplyNoCode when the service wrote none into the area.
  return ZuExitStatus(reply.Code());
}
