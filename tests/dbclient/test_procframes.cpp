/*
 * Runs ReadFrame over a table of byte streams and checks the status, and the body or unread count
 * where the status has one. For each case a thread writes the pieces into one end of a fresh
 * socket pair while the test reads the other end under a ten-second deadline.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dbclient/procsocket.h"

namespace {

std::string Header(uint32_t size) {
  std::string header(4, '\0');
  // Lowest byte first, whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) header[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return header;
}

struct FrameCase {
  const char* what;
  std::vector<std::string> pieces;  // written one by one, a little apart
  uint32_t limit;
  FrameStatus status;
  std::string body;     // of a frame read
  // The announced length less what came with it: 100 announced and 20 sent leave 80.
  uint32_t unread = 0;  // of a frame too large
};

TEST(FrameTest, AFrameIsReadWholeAndNothingBeyondIt) {
  const std::string small(300, 's'), large(10000, 'l');
  const FrameCase cases[] = {
      {"length and bytes at once", {Header(300) + small}, 1000, FrameStatus::kRead, small},
      {"a frame larger than one read", {Header(10000) + large}, 20000, FrameStatus::kRead, large},
      {"a frame in pieces", {Header(300).substr(0, 1), Header(300).substr(1) + small.substr(0, 7), small.substr(7)},
       1000, FrameStatus::kRead, small},
      {"an empty frame", {Header(0)}, 1000, FrameStatus::kRead, ""},
      {"a frame made whole ahead", {FrameOf(small)}, 1000, FrameStatus::kRead, small},
      {"bytes beyond the frame", {Header(300) + small + "next"}, 1000, FrameStatus::kClosed, ""},
      {"no byte at all", {}, 1000, FrameStatus::kEnded, ""},
      {"half a length", {Header(300).substr(0, 2)}, 1000, FrameStatus::kClosed, ""},
      {"half the bytes", {Header(300) + small.substr(0, 150)}, 1000, FrameStatus::kClosed, ""},
      {"too large, partly sent", {Header(100) + std::string(20, 'x')}, 50, FrameStatus::kTooLarge, "", 80},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    std::thread writer([&c, &ends] {
      for (const std::string& piece : c.pieces) {
        EXPECT_EQ(write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        // A stream socket keeps no write boundaries; the pause lets the reader meet a piece before
        // the next one joins it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Ends the stream for the reader, so that the short cases finish without waiting for the
      // deadline.
      shutdown(ends[1], SHUT_WR);
    });
    std::string bytes;
    uint32_t unread = 0;
    FrameStatus status =
        ReadFrame(ends[0], &bytes, c.limit, &unread, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    // The thread uses c and ends by reference, so it must finish before the descriptors close and
    // the iteration ends.
    writer.join();
    EXPECT_EQ(status, c.status);
    if (c.status == FrameStatus::kRead) {
      EXPECT_EQ(bytes, c.body);
    }
    if (c.status == FrameStatus::kTooLarge) {
      EXPECT_EQ(unread, c.unread);
    }
    close(ends[0]);
    close(ends[1]);
  }
}

}  // namespace
