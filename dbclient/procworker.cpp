#include "dbclient/procworker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "dbclient/procsocket.h"
#include "dbclient/procwire.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlrun.h"
#include "dbclient/sqleproc.h"
#include "platform/dynlib.h"

namespace {

// The longest entry name.
constexpr size_t kEntryNameMax = 63;
// How long a worker waits for a request to arrive whole.
constexpr time_t kRequestPatienceSeconds = 30;

std::string currentCaller;
std::string currentDatabase;
int16_t holdFlag = 0;

// A loaded procedure library and the file it was loaded from.
struct LoadedLibrary {
  void* handle;
  dev_t device;
  ino_t inode;
  struct timespec modified;
};
std::map<std::string, LoadedLibrary> loaded;

void Unload(const std::string& path) {
  auto found = loaded.find(path);
  if (found == loaded.end()) return;
  dlclose(found->second.handle);
  loaded.erase(found);
}

// Loads a private copy of the file under a name of its own, for a library
// whose earlier version stays mapped (one marked not to be unloaded): the
// dynamic loader would hand back that old object for the path. The copy is
// unlinked at once; its mapping stays.
void* LoadPrivateCopy(const std::string& path, std::string* reason) {
  char name[] = "/tmp/tq5srv-XXXXXX";
  int copy = mkstemp(name);
  int original = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool copied = copy >= 0 && original >= 0;
  char buffer[65536];
  for (ssize_t got; copied && (got = read(original, buffer, sizeof buffer)) != 0;) {
    copied = got > 0 && write(copy, buffer, static_cast<size_t>(got)) == got;
  }
  if (original >= 0) close(original);
  if (copy >= 0) close(copy);
  void* handle = copied ? dlopen(name, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (handle == nullptr) {
    const char* text = copied ? dlerror() : nullptr;
    *reason = text != nullptr ? text : path + ": cannot be copied";
  }
  unlink(name);
  return handle;
}

// The library, loaded again when its file changed since it was loaded: the
// dynamic loader would hand back the old object for a path still loaded, so
// the old one is closed first.
void* Load(const std::string& path, std::string* reason) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    *reason = path + ": " + std::strerror(errno);
    return nullptr;
  }
  bool replaced = false;
  auto found = loaded.find(path);
  if (found != loaded.end()) {
    const LoadedLibrary& library = found->second;
    if (library.device == status.st_dev && library.inode == status.st_ino &&
        library.modified.tv_sec == status.st_mtim.tv_sec &&
        library.modified.tv_nsec == status.st_mtim.tv_nsec) {
      return library.handle;
    }
    Unload(path);
    replaced = true;
  }
  void* handle = nullptr;
  if (replaced) {
    if (void* old = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(old);
      handle = LoadPrivateCopy(path, reason);
      if (handle == nullptr) return nullptr;
    }
  }
  if (handle == nullptr) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    *reason = text != nullptr ? text : path;
    return nullptr;
  }
  loaded[path] = LoadedLibrary{handle, status.st_dev, status.st_ino, status.st_mtim};
  return handle;
}

bool IsEntryName(const std::string& name) {
  if (name.empty() || name.size() > kEntryNameMax) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

using ProcedureEntry = int (*)(void* data, sqlda* input, sqlda* output, sqlca* ca);

struct CallReply {
  int32_t result = 0;
  sqlca ca;
  sqlda* output = nullptr;
};

bool Answer(int fd, const CallReply& reply) {
  WireWriter out;
  out.Raw(kReplyMagic, sizeof kReplyMagic);
  out.I32(reply.result);
  WriteSqlca(out, reply.ca);
  out.U8(reply.output != nullptr ? 1 : 0);
  if (reply.output != nullptr) WriteSqldaValues(out, reply.output);
  return WriteFrame(fd, out.Bytes());
}

// Tells the server that this worker takes calls again. It is told before
// the caller gets the answer, so that the caller's next call finds the
// worker idle.
bool ReportIdle(int control) { return write(control, "d", 1) == 1; }

// Answers a call that did not run; false when the server can no longer be
// told that the worker is idle.
bool AnswerError(int fd, int control, int32_t code, const std::string& token) {
  if (!ReportIdle(control)) return false;
  CallReply reply;
  SqlcaClear(&reply.ca);
  SqlcaSetClientError(&reply.ca, code, token.c_str());
  Answer(fd, reply);
  return true;
}

// Serves one call on the connection; true when the worker must end after
// it.
bool ServeCall(int fd, int control, const ServerConfig& config) {
  // A caller that connects and sends nothing does not hold the worker.
  struct timeval patience = {kRequestPatienceSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  std::string bytes;
  uint32_t declared = 0;
  FrameStatus status = ReadFrame(fd, &bytes, config.requestLimit, &declared);
  if (status == FrameStatus::kTooLarge) {
    bool idle = AnswerError(fd, control, kSqlcodeRequestRefused,
                            "larger than " + std::to_string(config.requestLimit) + " bytes");
    // The caller's request is read and dropped (as much as a client sends
    // at most), so that closing does not reset the connection before the
    // caller has read the answer.
    if (declared <= kDefaultRequestLimit) DiscardBytes(fd, declared);
    return !idle;
  }
  if (status != FrameStatus::kRead) return !ReportIdle(control);

  WireReader in(bytes.data(), bytes.size());
  char magic[4];
  uint8_t version = 0, hasData = 0;
  std::string procedure, database, data;
  size_t budget = config.requestLimit;
  OwnedSqlda input, output;
  bool ok = in.Raw(magic, sizeof magic) && std::memcmp(magic, kRequestMagic, sizeof magic) == 0 &&
            in.U8(&version) && version == kWireVersion && in.Blob(&procedure, kWireProcedureMax) &&
            in.Blob(&database, kWireDatabaseMax) && in.U8(&hasData) &&
            (hasData == 0 || in.Blob(&data, INT16_MAX)) && input.Read(in, &budget) &&
            output.Read(in, &budget) && in.AtEnd();
  if (!ok) {
    return !AnswerError(fd, control, kSqlcodeRequestRefused, "malformed request");
  }

  size_t bang = procedure.rfind('!');
  std::string entryName = bang == std::string::npos ? std::string{} : procedure.substr(bang + 1);
  if (bang == std::string::npos || !IsEntryName(entryName)) {
    return !AnswerError(fd, control, kSqlcodeProcedureNotFound, procedure);
  }
  std::string path, reason;
  int32_t code = 0;
  if (!ResolveProcedureLibrary(procedure.substr(0, bang), config.procedureDirs, &path, &code, &reason)) {
    return !AnswerError(fd, control, code, reason);
  }
  void* library = Load(path, &reason);
  void* entry = library != nullptr ? dlsym(library, entryName.c_str()) : nullptr;
  if (entry == nullptr) {
    return !AnswerError(fd, control, kSqlcodeProcedureNotFound, library == nullptr ? reason : procedure);
  }

  // The data argument as the procedure takes it: a 16-bit length, the bytes.
  std::string dataArgument;
  if (hasData != 0) {
    int16_t length = static_cast<int16_t>(data.size());
    dataArgument.assign(reinterpret_cast<const char*>(&length), sizeof length);
    dataArgument += data;
    dataArgument.push_back('\0');
  }
  CallReply reply;
  SqlcaClear(&reply.ca);
  reply.output = output.Area();
  currentDatabase = database;
  // The procedure's embedded SQL runs on one connection to the caller's
  // database, committed when the procedure succeeded and rolled back
  // otherwise; a commit that fails is the caller's error.
  SqlRunBegin(database.c_str());
  reply.result = reinterpret_cast<ProcedureEntry>(entry)(
      hasData != 0 ? dataArgument.data() : nullptr, input.Area(), output.Area(), &reply.ca);
  // A run cut short by a signal leaves the engine untrusted: the adapter
  // answers -1131 (older procedures +1131), and this worker ends.
  bool end = reply.ca.sqlcode == kSqlcodeProcedureAbended || reply.ca.sqlcode == kSqlcodeRunAbended;
  sqlca ended;
  if (SqlRunEnd(reply.ca.sqlcode >= 0 && !end, &ended) != 0) reply.ca = ended;
  currentDatabase.clear();
  // 1: the library may be unloaded; 2: keep it.
  if (reply.result == 1) Unload(path);
  if (!end && !ReportIdle(control)) end = true;
  Answer(fd, reply);
  return end;
}

}  // namespace

bool ResolveProcedureLibrary(const std::string& path, const std::vector<std::string>& directories,
                             std::string* resolved, int32_t* code, std::string* reason) {
  std::string file = path;
  for (char& c : file) {
    if (c == '\\') c = '/';
  }
  if (file.empty()) {
    *code = kSqlcodeProcedureNotFound;
    *reason = "no library named";
    return false;
  }
  if (file.find('/') == std::string::npos) {
    const char* server = std::getenv("SPSERVER");
    if (server == nullptr || server[0] == '\0') {
      *code = kSqlcodeProcedureNotFound;
      *reason = file + ": SPSERVER is not set";
      return false;
    }
    file = std::string(server) + "/function/" + file;
  }
  bool named = file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".dll") == 0;
  file = PlatformLibraryFileName(named ? file : file + ".dll");
  char buffer[PATH_MAX];
  if (realpath(file.c_str(), buffer) == nullptr) {
    *code = kSqlcodeProcedureNotFound;
    *reason = file;
    return false;
  }
  if (!PathInside(buffer, directories)) {
    *code = kSqlcodeProcedurePathRefused;
    *reason = buffer;
    return false;
  }
  *resolved = buffer;
  return true;
}

const char* WorkerCaller() { return currentCaller.empty() ? nullptr : currentCaller.c_str(); }
const char* WorkerCallDatabase() { return currentDatabase.c_str(); }
int16_t WorkerHoldFlag() { return holdFlag; }

int RunWorker(int control, const ServerConfig& config) {
  holdFlag = config.hold;
  for (;;) {
    std::string caller;
    int fd = ReceiveDescriptor(control, &caller);
    if (fd < 0) return 0;
    currentCaller = caller;
    bool end = ServeCall(fd, control, config);
    close(fd);
    currentCaller.clear();
    if (end) return 0;
  }
}
