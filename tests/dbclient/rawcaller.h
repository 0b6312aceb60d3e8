#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "dbclient/procsocket.h"
#include "dbclient/procwire.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqleproc.h"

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

// The request frame of a call of the procedure with the areas.
inline std::string CallRequest(const std::string& procedure, sqlda* input, sqlda* output) {
  WireWriter request;
  request.Raw(kRequestMagic, sizeof kRequestMagic);
  request.U8(kWireVersion);
  request.Text(procedure);
  request.Text("");
  request.U8(0);
  WriteSqlda(request, input);
  WriteSqlda(request, output);
  uint32_t size = static_cast<uint32_t>(request.Bytes().size());
  return std::string(reinterpret_cast<const char*>(&size), 4) + request.Bytes();
}

// Reads the reply on the connection (waiting at most the time given): its
// SQLCA, or false when none came whole.
inline bool ReadCallReply(int fd, sqlca* ca, std::chrono::seconds patience = std::chrono::seconds(20)) {
  std::string bytes;
  if (ReadFrame(fd, &bytes, 1u << 20, nullptr, std::chrono::steady_clock::now() + patience) !=
      FrameStatus::kRead)
    return false;
  WireReader reply(bytes.data(), bytes.size());
  char magic[4];
  int32_t result;
  return reply.Raw(magic, sizeof magic) && std::memcmp(magic, kReplyMagic, sizeof magic) == 0 &&
         reply.I32(&result) && ReadSqlca(reply, ca);
}
