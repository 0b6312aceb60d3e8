#include "dbclient/proclistener.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dbclient/database.h"
#include "dbclient/procsocket.h"

namespace {

// The process id the lock's holder wrote into the lock file, or 0.
long LockHolder(int fd) {
  char text[32] = {};
  ssize_t got = pread(fd, text, sizeof text - 1, 0);
  return got > 0 ? std::strtol(text, nullptr, 10) : 0;
}

}  // namespace

ServerListener::~ServerListener() {
  Close();
  if (lock_ >= 0) close(lock_);
}

bool ServerListener::Lock(const std::string& lockPath, std::string* error) {
  lock_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (lock_ < 0) {
    *error = lockPath + ": " + std::strerror(errno);
    return false;
  }
  if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    int failure = errno;
    if (failure == EWOULDBLOCK) {
      long holder = LockHolder(lock_);
      *error = "another server already serves " + DatabaseDirectory() +
               (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string{}) + ": " + lockPath +
               " is held";
    } else {
      *error = lockPath + ": " + std::strerror(failure);
    }
    close(lock_);
    lock_ = -1;
    return false;
  }
  // Who holds the lock, for the message of a server refused.
  // The lock holds without the note when it cannot be written.
  std::string pid = std::to_string(getpid()) + "\n";
  [[maybe_unused]] bool noted =
      ftruncate(lock_, 0) == 0 && pwrite(lock_, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
  return true;
}

// The socket is bound and listening under a name of its own, then renamed
// into place: a caller that finds the socket can connect at once.
bool ServerListener::Bind(std::string* error) {
  const std::string bindPath = path_ + ".new";
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (bindPath.size() >= sizeof address.sun_path) {
    *error = "the socket path is too long: " + path_;
    return false;
  }
  std::memcpy(address.sun_path, bindPath.c_str(), bindPath.size() + 1);
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  unlink(bindPath.c_str());
  // The socket is made with no access and opened to everyone once it is
  // there: whom the server serves, the peers' credentials decide.
  mode_t mask = umask(0777);
  bool bound = listener_ >= 0 && bind(listener_, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0;
  umask(mask);
  struct stat status;
  if (!bound || chmod(bindPath.c_str(), 0666) != 0 || listen(listener_, SOMAXCONN) != 0 ||
      lstat(bindPath.c_str(), &status) != 0 || rename(bindPath.c_str(), path_.c_str()) != 0) {
    *error = path_ + ": " + std::strerror(errno);
    unlink(bindPath.c_str());
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    return false;
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
  return true;
}

bool ServerListener::Open(std::string* error) {
  if (!PrepareRunDirectory(error)) return false;
  path_ = ProcedureServerSocketPath();
  const std::string run = path_.substr(0, path_.rfind('/'));
  return Lock(run + "/tq5srv.lock", error) && Bind(error);
}

void ServerListener::Withdraw() {
  if (listener_ < 0) return;
  struct stat status;
  if (lstat(path_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_)
    unlink(path_.c_str());
}

void ServerListener::Close() {
  if (listener_ < 0) return;
  Withdraw();
  close(listener_);
  listener_ = -1;
}
