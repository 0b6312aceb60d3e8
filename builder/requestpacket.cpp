/*
 * Builds the SQLDA that carries the settings and the source files to the build service.
 * PackBuildRequest adds the request block first, then reads the files in pieces, each piece
 * becoming one variable through Add. The room is fixed at construction, so a packet can fill up,
 * which is reported as the file limit. Two files of one chunk each take four variables: block,
 * chunk, marker, chunk.
 */
#include "builder/requestpacket.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/bimessagenumbers.h"

namespace {

struct FileCloser {
  // unique_ptr skips the deleter for a null pointer, so a failed fopen does not reach fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using SourceFile = std::unique_ptr<std::FILE, FileCloser>;

// Appends the file's chunks; 0 or the message number of the failure.
int32_t PackSource(const std::string& path, BuildRequestPacket* packet) {
  SourceFile file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) return kMsgCannotOpenSource;
  char chunk[kSourceChunkBytes];
  size_t count;
  // fread gives 0 at the end and on an error alike, which is why ferror decides after the loop. An
  // empty file adds no chunk and counts as success.
  while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    try {
      if (!packet->AddChunk(chunk, count)) return kMsgFileLimitExceeded;
    } catch (const std::bad_alloc&) {
      return kMsgOutOfMemory;
    }
  }
  return std::ferror(file.get()) ? kMsgCannotOpenSource : 0;
}

}  // namespace

BuildRequestBlock FillRequestBlock(const BuildSettings& settings) {
  BuildRequestBlock block{};
  for (const NamedRequestField& named : kNamedRequestFields) {
    const std::string& text = settings.*named.text;
    // The block starts zeroed and at most width - 1 bytes are copied, so each field keeps a NUL.
    std::memcpy(block.data() + named.field.offset, text.data(),
                text.size() < named.field.width ? text.size() : named.field.width - 1);
  }
  return block;
}

BuildRequestPacket::BuildRequestPacket(size_t files) {
  size_t room = kRequestBaseVariables + files;
  // Allocated once at full size and not resized later, so the pointer from Area stays valid.
  area_.assign(SqldaSize(static_cast<int>(room)), 0);
  sqlda* area = Area();
  std::memcpy(area->sqldaid, "SQLDA   ", sizeof area->sqldaid);
  area->sqldabc = static_cast<int32_t>(area_.size());
  area->sqln = static_cast<int16_t>(room);
  area->sqld = 0;
}

bool BuildRequestPacket::Add(const char* bytes, size_t count) {
  sqlda* area = Area();
  if (area->sqld >= area->sqln) return false;
  const int16_t length = static_cast<int16_t>(count);
  // The client sends the 16-bit length and as many bytes as it counts.
  std::vector<char> buffer(sizeof length + count);
  std::memcpy(buffer.data(), &length, sizeof length);
  std::memcpy(buffer.data() + sizeof length, bytes, count);
  // Moving a buffer keeps its heap block, so the sqldata pointers set earlier stay valid when
  // buffers_ grows. sqld goes up only after the allocations, so a bad_alloc leaves the count as it
  // was.
  buffers_.push_back(std::move(buffer));
  sqlvar& var = area->sqlvar[area->sqld++];
  var = sqlvar{};
  var.sqltype = kSourceChunkType;
  var.sqllen = length;
  var.sqldata = buffers_.back().data();
  return true;
}

bool BuildRequestPacket::AddBlock(const BuildRequestBlock& block) {
  return Add(block.data(), block.size());
}

bool BuildRequestPacket::AddChunk(const char* bytes, size_t count) {
  if (count > kSourceChunkBytes) return false;
  return Add(bytes, count);
}

bool BuildRequestPacket::AddMarker() {
  return Add(kNewFileMarker, sizeof kNewFileMarker);
}

PackFailure PackBuildRequest(const BuildSettings& settings, BuildRequestPacket* packet) {
  PackFailure failure;
  if (settings.sources.empty()) {
    failure.code = kMsgCannotOpenSource;
    return failure;
  }
  packet->AddBlock(FillRequestBlock(settings));
  for (size_t i = 0; i < settings.sources.size() && failure.code == 0; ++i) {
    const std::string& path = settings.sources[i];
    if (i > 0) {
      try {
        if (!packet->AddMarker()) failure.code = kMsgFileLimitExceeded;
      } catch (const std::bad_alloc&) {
        failure.code = kMsgMallocError;
      }
    }
    if (failure.code == 0) failure.code = PackSource(path, packet);
    // The first failure ends the loop; the path is that of the file being added, also when it was
    // its marker that failed.
    if (failure.code != 0) failure.path = path;
  }
  return failure;
}
