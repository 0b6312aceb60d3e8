#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// The procedure server's socket and the frames that cross it. The socket
// lies in the directory run/ of the database directory (mode 0755; the
// socket itself 0666): anyone may connect, and the server takes a call only
// from a peer whose credentials name a configured user.

// The socket's path.
std::string ProcedureServerSocketPath();
// Makes the run directory when missing and makes sure it is a directory of
// this user with mode 0755. False with the reason otherwise.
bool PrepareRunDirectory(std::string* error);

// A frame: a 32-bit little-endian length, then the bytes. With a
// patience, writing fails once it makes no progress for that long.
bool WriteFrame(int fd, const std::string& bytes,
                const std::optional<std::chrono::milliseconds>& patience = {});
// A frame whole, its length and the bytes, for one write later.
std::string FrameOf(const std::string& bytes);
// kEnded: the input ended before a byte of the frame came; kClosed: it
// ended within the frame, failed, or the deadline passed.
enum class FrameStatus { kRead, kEnded, kClosed, kTooLarge };
using FrameDeadline = std::chrono::steady_clock::time_point;
// Reads one frame of at most limit bytes; of a larger one, what is still
// unread goes to unread when given. With a deadline, the whole frame must
// arrive by then (kClosed otherwise). Bytes beyond the frame, which a peer
// sends only out of turn, close it too.
FrameStatus ReadFrame(int fd, std::string* bytes, uint32_t limit, uint32_t* unread = nullptr,
                      const std::optional<FrameDeadline>& deadline = {});
// Reads and drops up to count bytes; false at the end of input, an error or
// the deadline.
bool DiscardBytes(int fd, size_t count, const std::optional<FrameDeadline>& deadline = {});

// Passes a short text with a descriptor over a local socket.
bool SendDescriptor(int channel, int fd, const std::string& text);
// Takes one message of a packet socket: its text, and the descriptor that
// came with it (-1 when none did). False at the end of input or an error.
bool ReceiveMessage(int channel, std::string* text, int* fd);

// The user name of the peer of a connected local socket, by its
// credentials: kFound with the name; kNoSuchUser when its user id has no
// name; kFailed with the reason when the credentials or the user could not
// be read (a process out of descriptors cannot open the user database).
enum class PeerLookup { kFound, kNoSuchUser, kFailed };
PeerLookup PeerUserName(int fd, std::string* name, std::string* reason);
// The name of a user id; empty when it has none.
std::string UserName(uid_t uid);
