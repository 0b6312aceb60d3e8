#pragma once
#include <sys/types.h>

#include <string>

// The procedure server's listening socket, and the lock that makes it one
// server's: a server holds run/tq5srv.lock of the database directory
// (flock) for its whole life, so a second server on the same directory is
// refused before it touches the socket, and the socket it leaves is
// removed only while it is still the one this server bound.
class ServerListener {
public:
  ServerListener() = default;
  ServerListener(const ServerListener&) = delete;
  ServerListener& operator=(const ServerListener&) = delete;
  ~ServerListener();

  // Takes the lock, then binds and listens on the socket (made with no
  // access, opened to everyone once it is in place). False with the
  // reason, for the server's standard error, otherwise.
  bool Open(std::string* error);
  int Descriptor() const { return listener_; }
  const std::string& Path() const { return path_; }
  // Removes the socket while it is still this server's: no caller reaches
  // the server any more (those that connected before can still be taken).
  void Withdraw();
  // Stops listening (the lock is held until the server ends).
  void Close();

private:
  bool Lock(const std::string& lockPath, std::string* error);
  bool Bind(std::string* error);

  int lock_ = -1;
  int listener_ = -1;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};
