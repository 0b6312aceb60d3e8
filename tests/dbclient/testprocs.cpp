// A procedure library for the procedure server's tests. Its entry "probe"
// takes a command in input variable 0 and answers in output variable 0
// (and the count of input variables in output variable 1).
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dbclient/executesql.h"
#include "dbclient/proccaller.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlda.h"
#include "dbclient/tq5sqleproc.h"
#include "dbclient/sqlrun.h"
#include "dbclient/sqlruntime.h"
#include "dbclient/sqltasks.h"
#include "foundation/zuexport.h"

namespace {

std::string Text(const sqlvar& var) {
  if (var.sqldata == nullptr) return {};
  return std::string(var.sqldata, strnlen(var.sqldata, static_cast<uint16_t>(var.sqllen)));
}

bool StdinIsNull() {
  struct stat in, null;
  return fstat(0, &in) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(in.st_mode) &&
         in.st_rdev == null.st_rdev;
}

std::string Nested(const std::string& procedure) {
  char command[200] = "pid";
  char answer[200] = {};
  int32_t count = 0;
  alignas(sqlda) char inBytes[SqldaSize(1)] = {};
  alignas(sqlda) char outBytes[SqldaSize(2)] = {};
  sqlda* in = reinterpret_cast<sqlda*>(inBytes);
  sqlda* out = reinterpret_cast<sqlda*>(outBytes);
  std::memcpy(in->sqldaid, "SQLDA   ", 8);
  in->sqln = in->sqld = 1;
  in->sqlvar[0] = sqlvar{kSqlTypeChar, 200, command, nullptr, {}};
  std::memcpy(out->sqldaid, "SQLDA   ", 8);
  out->sqln = out->sqld = 2;
  out->sqlvar[0] = sqlvar{kSqlTypeChar, 200, answer, nullptr, {}};
  out->sqlvar[1] = sqlvar{kSqlTypeInteger, 4, reinterpret_cast<char*>(&count), nullptr, {}};
  sqlca ca;
  int code = sqleproc_api(procedure.c_str(), nullptr, in, out, &ca);
  if (code != 0) return "failed " + std::to_string(code);
  return std::string(answer, strnlen(answer, sizeof answer)) + "/" + std::to_string(getpid());
}

// The probes of a worker's limits and of its end with the run.

// Stops the server (SIGTERM to the worker's parent) as the run ends,
// before its work is committed: the stop's SIGTERM is kept waiting until
// it reached the worker (or half a minute), then handed to the worker.
void StopServerAtRunEnd() {
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigprocmask(SIG_BLOCK, &stop, &before);
  kill(getppid(), SIGTERM);
  for (int waited = 0; waited < 30000; ++waited) {
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGTERM)) break;
    usleep(1000);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Cuts the run's connection to a PostgreSQL database as the run ends,
// before its rollback: its backend, the one that ran an INSERT into
// cutitems and waits in its transaction, is terminated.
void CutRunConnectionAtRunEnd() {
  int16_t result = 0;
  ExecuteSQL("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE state = 'idle in transaction'"
             " AND query LIKE '%cutitems%'",
             &result, ProcedureCallDatabase());
}

// Uses the processor for as many milliseconds.
void Spin(long milliseconds) {
  auto used = [] {
    struct timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000;
  };
  for (long until = used() + milliseconds; used() < until;) {
  }
}

std::string Run(const std::string& command, const char* data, sqlca* ca) {
  if (command.rfind("echo:", 0) == 0) {
    std::string text = command.substr(5);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }
  if (command.rfind("env:", 0) == 0) {
    const char* value = std::getenv(command.substr(4).c_str());
    return value != nullptr ? value : "<unset>";
  }
  if (command.rfind("nested:", 0) == 0) return Nested(command.substr(7));
  if (command.rfind("sql:", 0) == 0) {
    int16_t result = 0;
    char* failure = ExecuteSQL(command.substr(4).c_str(), &result, ProcedureCallDatabase());
    return failure == nullptr ? "ok" : "failed " + std::to_string(result) + " " + failure;
  }
  if (command == "caller") return ProcedureCaller() != nullptr ? ProcedureCaller() : "<none>";
  if (command == "database") return ProcedureCallDatabase();
  if (command == "pid") return std::to_string(getpid());
  if (command == "stdin") return StdinIsNull() ? "null" : "other";
  if (command == "version") return std::to_string(TESTPROCS_VERSION);
  if (command == "data") return data != nullptr ? std::string(data + 2) : "<none>";
  if (command == "crash") raise(SIGSEGV);
  if (command == "loop") {
    for (;;) asm volatile("");
  }
  if (command.rfind("sleep:", 0) == 0) {
    usleep(static_cast<useconds_t>(std::atoi(command.c_str() + 6)) * 1000);
    return "slept";
  }
  // Allocates and touches memory until there is none (and then writes
  // through the null pointer).
  if (command == "hog") {
    for (;;) {
      constexpr size_t kChunk = 1 << 20;
      auto* chunk = static_cast<char*>(std::malloc(kChunk));
      for (size_t k = 0; k < kChunk; k += 4096) static_cast<volatile char*>(chunk)[k] = 1;
    }
  }
  if (command == "abend") {
    ca->sqlcode = kSqlcodeProcedureAbended;
    return "abended";
  }
  if (command == "abend-warning") {
    ca->sqlcode = kSqlcodeRunAbended;
    return "abended";
  }
  // "embedded:ID:N" runs section N of the package with program id ID, as
  // compiled embedded SQL does; "embedded-fail:..." does so and then fails.
  if (command.rfind("embedded:", 0) == 0 || command.rfind("embedded-fail:", 0) == 0) {
    const size_t start = command.find(':') + 1;
    const std::string programId = command.substr(start, kSqlaProgramIdLength);
    const int16_t section = static_cast<int16_t>(std::atoi(command.c_str() + start + kSqlaProgramIdLength + 1));
    sqlca statement{};
    sqlastrt(programId.c_str(), 0, &statement);
    sqlacall(kSqlaCallExecute, section, 0, 0, 0);
    sqlastop(0);
    if (command.rfind("embedded-fail:", 0) == 0) ca->sqlcode = kSqlcodeDatabaseFailure;
    return std::to_string(statement.sqlcode);
  }
  // Allocates and touches memory until there is none, keeps it, and
  // returns normally.
  if (command == "exhaust") {
    static std::vector<void*> kept;
    for (;;) {
      constexpr size_t kChunk = 1 << 20;
      auto* chunk = static_cast<char*>(std::malloc(kChunk));
      if (chunk == nullptr) break;
      for (size_t k = 0; k < kChunk; k += 4096) static_cast<volatile char*>(chunk)[k] = 1;
      kept.push_back(chunk);
    }
    return "exhausted";
  }
  // "squeeze:KB": takes the worker's address space until there is none,
  // and gives back as many KiB.
  if (command.rfind("squeeze:", 0) == 0) {
    constexpr size_t kPiece = 64 << 10;
    std::vector<void*> pieces;
    for (void* piece; (piece = mmap(nullptr, kPiece, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) != MAP_FAILED;)
      pieces.push_back(piece);
    size_t back = (static_cast<size_t>(std::atoi(command.c_str() + 8)) << 10) / kPiece;
    for (size_t k = 0; k < back && !pieces.empty(); ++k) {
      munmap(pieces.back(), kPiece);
      pieces.pop_back();
    }
    return "squeezed";
  }
  // Allocates with new until there is no memory, and lets the failure
  // go.
  if (command == "new-until-none") {
    static std::vector<char*> kept;
    for (;;) kept.push_back(new char[1 << 20]);
  }
  // Starts "sleep 300" and leaves it running: its process id. With
  // "spawn-sleep-holding" the program holds copies of all the worker's
  // descriptors, close-on-exec or not.
  if (command == "spawn-sleep" || command == "spawn-sleep-holding") {
    for (int fd = 3; command == "spawn-sleep-holding" && fd < 64; ++fd) fcntl(fd, F_DUPFD, 64 + fd);
    char sleep[] = "sleep", seconds[] = "300";
    char* argv[] = {sleep, seconds, nullptr};
    pid_t child = -1;
    if (posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ) != 0) return "failed";
    return std::to_string(child);
  }
  // "fd:N": whether descriptor N is open, and whether a program it starts
  // would inherit it.
  if (command.rfind("fd:", 0) == 0) {
    int flags = fcntl(std::atoi(command.c_str() + 3), F_GETFD);
    return flags < 0 ? "closed" : (flags & FD_CLOEXEC) != 0 ? "cloexec" : "inherited";
  }
  // "stubborn:PATH": writes the worker's process id to PATH, and then
  // waits for ever, deaf to SIGTERM.
  if (command.rfind("stubborn:", 0) == 0) {
    signal(SIGTERM, SIG_IGN);
    std::ofstream(command.substr(9)) << getpid() << std::endl;
    for (;;) pause();
  }
  // "no-parent-death:PATH": clears the worker's parent-death signal, writes
  // the worker's process id to PATH, and loops for ever.
  if (command.rfind("no-parent-death:", 0) == 0) {
    prctl(PR_SET_PDEATHSIG, 0);
    std::ofstream(command.substr(16)) << getpid() << std::endl;
    for (;;) asm volatile("");
  }
  // "leave-group:PATH": writes the worker's process id to PATH, moves the
  // worker into the server's process group, and loops for ever.
  if (command.rfind("leave-group:", 0) == 0) {
    std::ofstream(command.substr(12)) << getpid() << std::endl;
    setpgid(0, getpgid(getppid()));
    for (;;) asm volatile("");
  }
  // "await:PATH": writes the worker's process id to PATH.started, and then
  // waits until PATH exists (a minute at most): a call that holds its
  // worker until the test lets it go.
  if (command.rfind("await:", 0) == 0) {
    const std::string release = command.substr(6);
    std::ofstream(release + ".started") << getpid() << std::endl;
    for (int waited = 0; waited < 6000; ++waited) {
      if (access(release.c_str(), F_OK) == 0) return "released";
      usleep(10 * 1000);
    }
    return "not released";
  }
  // "print:TEXT": prints the text and a second line on standard output.
  if (command.rfind("print:", 0) == 0) {
    std::printf("%s\nsecond line\n", command.c_str() + 6);
    std::fflush(stdout);
    return "printed";
  }
  // "stop-at-end:CMD": runs the command, and the server is stopped as the
  // run ends.
  if (command.rfind("stop-at-end:", 0) == 0) {
    SqlRunAtEnd(StopServerAtRunEnd);
    return Run(command.substr(12), data, ca);
  }
  // "cut:ID:N": runs section N of the package ID (an INSERT into cutitems)
  // and fails with SQLCODE -438; its run's connection is cut before the
  // rollback.
  if (command.rfind("cut:", 0) == 0) {
    std::string answer = Run("embedded:" + command.substr(4), data, ca);
    SqlRunAtEnd(CutRunConnectionAtRunEnd);
    SqlcaSetClientError(ca, -438, "the procedure's own failure");
    return answer;
  }
  // "descriptors": opens /dev/null until no descriptor is left, and keeps
  // them open.
  if (command == "descriptors") {
    int opened = 0;
    while (open("/dev/null", O_RDONLY) >= 0) ++opened;
    return "opened " + std::to_string(opened) + ": " + std::strerror(errno);
  }
  // "spin:MS": uses the processor for MS milliseconds.
  if (command.rfind("spin:", 0) == 0) {
    Spin(std::atol(command.c_str() + 5));
    return "spun";
  }
  if (command == "hold") {
    int16_t hold = -1;
    sqlfupd item = {kSqlfHoldFlag, reinterpret_cast<char*>(&hold)};
    sqlfxsys(1, &item, nullptr);
    return std::to_string(hold);
  }
  return "unknown " + command;
}

}  // namespace

#ifdef TESTPROCS_BALLAST
// Data that only makes the library large to map.
extern "C" ZU_EXPORT char ballast[TESTPROCS_BALLAST];
char ballast[TESTPROCS_BALLAST];
#endif

extern "C" ZU_EXPORT int probe(void* data, sqlda* in, sqlda* out, sqlca* ca) {
  std::string answer = Run(in != nullptr && in->sqld > 0 ? Text(in->sqlvar[0]) : "",
                           static_cast<const char*>(data), ca);
  if (out != nullptr && out->sqld > 0 && out->sqlvar[0].sqldata != nullptr) {
    std::snprintf(out->sqlvar[0].sqldata, static_cast<uint16_t>(out->sqlvar[0].sqllen), "%s", answer.c_str());
    if (out->sqlvar[0].sqlind != nullptr) *out->sqlvar[0].sqlind = 0;
  }
  if (out != nullptr && out->sqld > 1 && out->sqlvar[1].sqldata != nullptr) {
    int32_t count = in != nullptr ? in->sqld : -1;
    std::memcpy(out->sqlvar[1].sqldata, &count, sizeof count);
  }
  return 2;
}

// Answers each argument changed in its output variable: an INTEGER
// doubled, a character value upper-cased, the bytes of a BLOB reversed; a
// null INTEGER comes back as 7, no longer null.
extern "C" ZU_EXPORT int transform(void*, sqlda* in, sqlda* out, sqlca* ca) {
  for (int i = 0; in != nullptr && out != nullptr && i < in->sqld && i < out->sqld; ++i) {
    const sqlvar& from = in->sqlvar[i];
    sqlvar& to = out->sqlvar[i];
    const bool null = (from.sqltype & 1) != 0 && from.sqlind != nullptr && *from.sqlind < 0;
    if (to.sqlind != nullptr) *to.sqlind = 0;
    switch (from.sqltype & ~1) {
      case kSqlTypeInteger: {
        int32_t value = 7;
        if (!null) std::memcpy(&value, from.sqldata, sizeof value), value *= 2;
        std::memcpy(to.sqldata, &value, sizeof value);
        break;
      }
      case kSqlTypeChar:
        for (int k = 0; k < static_cast<uint16_t>(from.sqllen) && k < static_cast<uint16_t>(to.sqllen); ++k)
          to.sqldata[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(from.sqldata[k])));
        break;
      case kSqlTypeBlob: {
        uint32_t length = 0, room = 0;
        std::memcpy(&length, from.sqldata, sizeof length);
        std::memcpy(&room, &out->sqlvar[out->sqld + i], sizeof room);
        if (length > room) length = room;
        std::memcpy(to.sqldata, &length, sizeof length);
        for (uint32_t k = 0; k < length; ++k) to.sqldata[4 + k] = from.sqldata[4 + length - 1 - k];
        break;
      }
      default: break;
    }
  }
  if (ca != nullptr) ca->sqlcode = 0;
  return 2;
}
