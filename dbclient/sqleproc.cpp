// The remote procedure call: the client's side of the procedure server
// (sqleproc_api and sqleproc_set_database, C programs' calls).
#include "dbclient/tq5sqleproc.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "dbclient/envseconds.h"
#include "dbclient/proccallwire.h"
#include "dbclient/proccaller.h"
#include "dbclient/procsocket.h"
#include "dbclient/procwait.h"
#include "dbclient/procwire.h"
#include "dbclient/sqlcodes.h"

namespace {

// Room in a reply beside the output values.
constexpr uint32_t kReplyOverhead = 4096;
// How long a call waits for its answer: TQ5CALLWAIT seconds (at most a
// week), else an hour. The server's own limits (call_timeout) are not
// known here; this one only keeps a caller from waiting for ever on a
// server that stopped answering.
constexpr SecondsVariable kCallWait = {"TQ5CALLWAIT", 1, 7 * 86400, 3600};

int Fail(sqlca* ca, int32_t code, const std::string& token) {
  SqlcaSetClientError(ca, code, token.c_str());
  return code;
}

int Connect(const std::string& path) {
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Forks of the process, counted in each child, so that a connection can
// tell that it was made before one; where the count cannot be kept, the
// process id is asked for at every call instead.
std::atomic<uint64_t> forks{0};
const bool forksCounted = pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1); }) == 0;

uint64_t ProcessGeneration() { return forksCounted ? forks.load() : static_cast<uint64_t>(getpid()); }

// The calling thread's connection to the server, kept from one call to
// the next. The server verified the credentials of the process that
// connected: a forked child or a process under another user connects
// anew, as does a caller whose server closed the connection.
class ServerConnection {
public:
  ~ServerConnection() { Drop(); }

  // The connection to the socket at the path, or -1.
  int Open(const std::string& path) {
    kept_ = fd_ >= 0 && path == path_ && ProcessGeneration() == process_ && geteuid() == user_;
    if (!kept_) Drop();
    if (fd_ < 0) {
      fd_ = Connect(path);
      path_ = path;
      process_ = ProcessGeneration();
      user_ = geteuid();
    }
    return fd_;
  }
  // Whether the connection that Open gave was kept from an earlier call.
  bool Kept() const { return kept_; }
  // Waits for the reply to a request written on the connection; false
  // when the deadline passed first.
  bool AwaitReply(ShortWait::Deadline deadline) {
    struct pollfd watched = {fd_, POLLIN | POLLRDHUP, 0};
    return reply_.Poll(&watched, 1, deadline) != 0;
  }
  // After a call whose frames did not cross whole: nothing more is read
  // or written on it.
  void Drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

private:
  int fd_ = -1;
  bool kept_ = false;
  std::string path_;
  uint64_t process_ = 0;
  uid_t user_ = 0;
  ShortWait reply_;
};

thread_local ServerConnection server;

bool ClosesTheConnection(int32_t sqlcode) {
  return sqlcode == kSqlcodeServerBusy || sqlcode == kSqlcodeCallerRefused;
}

}  // namespace

int sqleproc_api(const char* procedure, sqlchar* data, sqlda* input, sqlda* output, sqlca* ca) {
  sqlca scratch;
  if (ca == nullptr) ca = &scratch;
  SqlcaClear(ca);
  if (procedure == nullptr || std::strlen(procedure) > kWireProcedureMax) {
    return Fail(ca, kSqlcodeRequestRefused, "procedure name");
  }
  // A catalog lookup that found no location gave its failure's text in
  // place of one: there is nothing to call.
  if (const char* reason = FailedProcedureLookup(procedure)) return Fail(ca, kSqlcodeProcedureNotFound, reason);
  const char* database = ProcedureCallDatabase();
  if (std::strlen(database) > kWireDatabaseMax) return Fail(ca, kSqlcodeRequestRefused, "database name");
  if (data != nullptr && data->length < 0) return Fail(ca, kSqlcodeRequestRefused, "data length");
  // The request and reply buffers keep their room from call to call.
  thread_local WireWriter request;
  thread_local std::string bytes;
  request.Clear();
  WriteCallRequest(request, procedure, database, data != nullptr ? data->data : nullptr,
                   data != nullptr ? static_cast<uint32_t>(data->length) : 0, input, output);
  if (request.Bytes().size() > kDefaultRequestLimit) return Fail(ca, kSqlcodeRequestRefused, "too large");

  uint64_t replyLimit = kReplyOverhead;
  for (int i = 0; output != nullptr && i < output->sqld; ++i) {
    long capacity = SqlvarCapacity(output, i);
    replyLimit += 16 + static_cast<uint64_t>(capacity < 0 ? 0 : capacity);
  }
  if (replyLimit > kDefaultRequestLimit) replyLimit = kDefaultRequestLimit;

  const std::optional<long> callWait = EnvironmentSeconds(kCallWait);
  if (!callWait) return Fail(ca, kSqlcodeRequestRefused, SecondsRefusal(kCallWait));
  const long waitSeconds = *callWait;
  std::string path = ProcedureServerSocketPath();
  const ShortWait::Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  FrameStatus status;
  bool written;
  for (;;) {
    int fd = server.Open(path);
    if (fd < 0) return Fail(ca, kSqlcodeServerNotStarted, "no server listens on " + path);
    // A refusal may come before the whole request is taken: the reply is
    // read whatever the write did.
    written = WriteFrame(fd, request.Bytes(), std::chrono::seconds(waitSeconds));
    if (written && !server.AwaitReply(deadline)) {
      server.Drop();
      return Fail(ca, kSqlcodeProcedureAbended,
                  "no answer within TQ5CALLWAIT (" + std::to_string(waitSeconds) + " s)");
    }
    status = ReadFrame(fd, &bytes, static_cast<uint32_t>(replyLimit), nullptr, deadline);
    if (written && status == FrameStatus::kRead) break;
    server.Drop();
    // A kept connection that the server ended since the last call (after
    // answering a call whose worker ended, say) took no request and gave
    // no answer: the call goes again on a new one. A request that was
    // taken whole is never sent twice.
    if (written || status == FrameStatus::kRead || !server.Kept()) break;
  }
  if (status != FrameStatus::kRead) return Fail(ca, kSqlcodeProcedureAbended, procedure);

  WireReader reply(bytes.data(), bytes.size());
  int32_t result;
  sqlca answered;
  bool hasOutput;
  if (!ReadCallReplyHead(reply, &result, &answered, &hasOutput)) {
    server.Drop();
    return Fail(ca, kSqlcodeProcedureAbended, "malformed reply");
  }
  if (hasOutput && (output == nullptr || !ReadSqldaValues(reply, output))) {
    server.Drop();
    return Fail(ca, kSqlcodeProcedureAbended, "malformed reply");
  }
  // The server closes the connection after its own answers: the next call
  // connects anew. A worker's answers leave it open, a failed run's too
  // (the worker serves on).
  if (result == kServerOwnReply || ClosesTheConnection(answered.sqlcode)) server.Drop();
  *ca = answered;
  return ca->sqlcode;
}

void sqleproc_set_database(const char* database) { SetProcedureCallDatabase(database); }
