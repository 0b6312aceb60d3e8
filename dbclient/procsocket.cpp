#include "dbclient/procsocket.h"

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dbclient/database.h"

namespace {

// The bytes of a frame's length.
constexpr size_t kFrameLengthSize = 4;

void PutFrameLength(size_t size, char* header) {
  for (size_t i = 0; i < kFrameLengthSize; ++i) header[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

// Writes all the bytes; with a patience, a write that makes no progress
// for that long fails.
bool WriteAll(int fd, const char* data, size_t size,
              const std::optional<std::chrono::milliseconds>& patience = {}) {
  while (size > 0) {
    ssize_t written = send(fd, data, size, MSG_NOSIGNAL | (patience ? MSG_DONTWAIT : 0));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && patience && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd watched = {fd, POLLOUT, 0};
      int ready = poll(&watched, 1, static_cast<int>(patience->count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      continue;
    }
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Waits until the descriptor has input, at most until the deadline; false
// when the deadline passes first.
bool InputBy(int fd, FrameDeadline deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    struct pollfd watched = {fd, POLLIN, 0};
    int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), INT32_MAX)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Reads at least minimum and at most size bytes; how many it read, or -1
// at the end of input (errno 0), an error or the deadline. With a deadline,
// what has arrived is taken at once, and the wait comes only when nothing
// has.
ssize_t ReadAtLeast(int fd, char* data, size_t minimum, size_t size,
                    const std::optional<FrameDeadline>& deadline = {}) {
  size_t done = 0;
  while (done < minimum) {
    ssize_t got = deadline ? recv(fd, data + done, size - done, MSG_DONTWAIT) : read(fd, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && deadline && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!InputBy(fd, *deadline)) return -1;
      continue;
    }
    if (got == 0) errno = 0;
    if (got <= 0) return -1;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool ReadAll(int fd, char* data, size_t size, const std::optional<FrameDeadline>& deadline = {}) {
  return ReadAtLeast(fd, data, size, size, deadline) >= 0;
}

// The name of a user id (empty when it has none): 0, or the error that
// kept the user database from being read.
int LookUpUserName(uid_t uid, std::string* name) {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  name->clear();
  int failure = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
  // Lookups report a user id that no entry has in several ways.
  if (failure == ENOENT || failure == ESRCH || failure == EBADF || failure == EPERM) failure = 0;
  if (failure == 0 && found != nullptr) *name = entry.pw_name;
  return failure;
}

}  // namespace

std::string ProcedureServerSocketPath() {
  std::string directory = DatabaseDirectoryName();
  return directory.empty() ? std::string{} : directory + "/run/tq5srv.sock";
}

bool PrepareRunDirectory(std::string* error) {
  std::string directory = DatabaseDirectory();
  if (directory.empty()) {
    *error = "the database directory cannot be made";
    return false;
  }
  std::string run = directory + "/run";
  if (mkdir(run.c_str(), 0755) != 0 && errno != EEXIST) {
    *error = run + ": " + std::strerror(errno);
    return false;
  }
  struct stat status;
  if (lstat(run.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
    *error = run + " is not a directory of this user";
    return false;
  }
  if ((status.st_mode & 07777) != 0755 && chmod(run.c_str(), 0755) != 0) {
    *error = run + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteFrame(int fd, const std::string& bytes, const std::optional<std::chrono::milliseconds>& patience) {
  char header[kFrameLengthSize];
  PutFrameLength(bytes.size(), header);
  // Length and bytes in one send where the socket takes them, so that the
  // reader wakes once; what it does not take goes as WriteAll sends it.
  struct iovec parts[2] = {{header, sizeof header}, {const_cast<char*>(bytes.data()), bytes.size()}};
  struct msghdr message = {};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  ssize_t sent;
  do {
    sent = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  size_t done = sent > 0 ? static_cast<size_t>(sent) : 0;
  if (done < sizeof header && !WriteAll(fd, header + done, sizeof header - done, patience)) return false;
  size_t body = done > sizeof header ? done - sizeof header : 0;
  return WriteAll(fd, bytes.data() + body, bytes.size() - body, patience);
}

std::string FrameOf(const std::string& bytes) {
  std::string frame(kFrameLengthSize, '\0');
  PutFrameLength(bytes.size(), frame.data());
  return frame + bytes;
}

FrameStatus ReadFrame(int fd, std::string* bytes, uint32_t limit, uint32_t* unread,
                      const std::optional<FrameDeadline>& deadline) {
  // A frame of a few kilobytes comes whole with its length in one read. The
  // peer sends nothing more before it has the answer, so whatever comes
  // beyond the frame breaks the exchange.
  char first[kFrameLengthSize + 4096];
  ssize_t got = ReadAtLeast(fd, first, 1, sizeof first, deadline);
  if (got < 0) return errno == 0 ? FrameStatus::kEnded : FrameStatus::kClosed;
  if (got < static_cast<ssize_t>(kFrameLengthSize)) {
    ssize_t more = ReadAtLeast(fd, first + got, kFrameLengthSize - got, sizeof first - got, deadline);
    if (more < 0) return FrameStatus::kClosed;
    got += more;
  }
  const auto* header = reinterpret_cast<const unsigned char*>(first);
  uint32_t size = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<uint32_t>(header[3]) << 24);
  size_t body = static_cast<size_t>(got) - kFrameLengthSize;
  if (size > limit) {
    if (unread != nullptr) *unread = body < size ? size - static_cast<uint32_t>(body) : 0;
    return FrameStatus::kTooLarge;
  }
  if (body > size) return FrameStatus::kClosed;
  bytes->assign(first + kFrameLengthSize, body);
  if (body == size) return FrameStatus::kRead;
  bytes->resize(size);
  return ReadAll(fd, bytes->data() + body, size - body, deadline) ? FrameStatus::kRead : FrameStatus::kClosed;
}

bool DiscardBytes(int fd, size_t count, const std::optional<FrameDeadline>& deadline) {
  char buffer[65536];
  while (count > 0) {
    size_t part = count < sizeof buffer ? count : sizeof buffer;
    if (!ReadAll(fd, buffer, part, deadline)) return false;
    count -= part;
  }
  return true;
}

bool SendDescriptor(int channel, int fd, const std::string& text) {
  struct iovec part = {const_cast<char*>(text.data()), text.size()};
  char control[CMSG_SPACE(sizeof(int))] = {};
  struct msghdr message = {};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  struct cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  ssize_t sent;
  do {
    sent = sendmsg(channel, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(text.size());
}

bool ReceiveMessage(int channel, std::string* text, int* fd) {
  char buffer[512];
  struct iovec part = {buffer, sizeof buffer};
  char control[CMSG_SPACE(sizeof(int))] = {};
  struct msghdr message = {};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do {
    got = recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  *fd = -1;
  struct cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (header != nullptr && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
    std::memcpy(fd, CMSG_DATA(header), sizeof *fd);
  text->assign(buffer, static_cast<size_t>(got));
  return true;
}

PeerLookup PeerUserName(int fd, std::string* name, std::string* reason) {
  struct ucred credentials;
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
    *reason = std::strerror(errno);
    return PeerLookup::kFailed;
  }
  int failure = LookUpUserName(credentials.uid, name);
  if (failure != 0) {
    *reason = std::strerror(failure);
    return PeerLookup::kFailed;
  }
  return name->empty() ? PeerLookup::kNoSuchUser : PeerLookup::kFound;
}

std::string UserName(uid_t uid) {
  std::string name;
  LookUpUserName(uid, &name);
  return name;
}
