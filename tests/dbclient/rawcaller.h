#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "dbclient/proccallwire.h"
#include "dbclient/procsocket.h"
#include "dbclient/procwire.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"

// A caller of the procedure server that speaks the wire by hand.

// A connection to the server's socket, or -1.
inline int ConnectToServer() {
  std::string path = ProcedureServerSocketPath();
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The request frame of a call of the procedure with the areas, on the
// database (the default one unless named).
inline std::string CallRequest(const std::string& procedure, sqlda* input, sqlda* output,
                               const std::string& database = "") {
  WireWriter request;
  WriteCallRequest(request, procedure, database, nullptr, 0, input, output);
  return FrameOf(request.Bytes());
}

// The request frame of a call of the probe with the command in a CHAR
// input variable, and no output area.
inline std::string CommandRequest(const std::string& procedure, const std::string& command) {
  char text[200] = {};
  std::memcpy(text, command.data(), std::min(command.size(), sizeof text));
  alignas(sqlda) char inBytes[SqldaSize(1)] = {};
  sqlda* in = reinterpret_cast<sqlda*>(inBytes);
  std::memcpy(in->sqldaid, "SQLDA   ", 8);
  in->sqln = in->sqld = 1;
  in->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof text, text, nullptr, {}};
  return CallRequest(procedure, in, nullptr);
}

// Reads the reply on the connection (waiting at most the time given): its
// SQLCA, and the values of the output area when one is given; false when
// none came whole.
inline bool ReadCallReply(int fd, sqlca* ca, std::chrono::seconds patience = std::chrono::seconds(20),
                          sqlda* output = nullptr) {
  std::string bytes;
  if (ReadFrame(fd, &bytes, 1u << 20, nullptr, std::chrono::steady_clock::now() + patience) !=
      FrameStatus::kRead)
    return false;
  WireReader reply(bytes.data(), bytes.size());
  int32_t result;
  bool hasOutput = false;
  return ReadCallReplyHead(reply, &result, ca, &hasOutput) &&
         (output == nullptr || (hasOutput && ReadSqldaValues(reply, output)));
}
