#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/buildsettings.h"
#include "dbclient/buildrequest.h"
#include "dbclient/sqlda.h"

// The input area of a build request: variable 0 the request block, then
// the source files in chunks, a marker between two files.

using BuildRequestBlock = std::array<char, kBuildRequestSize>;

// The block of the settings: each field's text, the rest zero. Every text
// must fit its field with its NUL (ReadBuildArguments checks).
BuildRequestBlock FillRequestBlock(const BuildSettings& settings);

class BuildRequestPacket {
public:
  // Room for kRequestBaseVariables variables and one per source file.
  explicit BuildRequestPacket(size_t files);
  BuildRequestPacket(const BuildRequestPacket&) = delete;
  BuildRequestPacket& operator=(const BuildRequestPacket&) = delete;

  sqlda* Area() { return reinterpret_cast<sqlda*>(area_.data()); }

  // Each adds a variable; false when the area has no room left (or the
  // chunk is longer than kSourceChunkBytes).
  bool AddBlock(const BuildRequestBlock& block);
  bool AddChunk(const char* bytes, size_t count);
  bool AddMarker();

private:
  // A variable of type 456 holding the bytes, whose 16-bit length and
  // SQLVAR length both count them.
  bool Add(const char* bytes, size_t count);

  std::vector<char> area_;
  std::vector<std::vector<char>> buffers_;
};

// Why packing stopped (0: it did not), with the source file concerned.
struct PackFailure {
  int32_t code = 0;  // kMsgCannotOpenSource, kMsgFileLimitExceeded, kMsgMallocError or
                     // kMsgOutOfMemory (a chunk)
  std::string path;
};

// Fills the packet: the block, then every source file in chunks of
// kSourceChunkBytes, a marker before each file but the first.
PackFailure PackBuildRequest(const BuildSettings& settings, BuildRequestPacket* packet);
