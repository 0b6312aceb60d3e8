/*
 * Rebuilds the source texts of a build request from its input variables. ReadSourceChunks walks
 * the variables in order, lets ReadChunk check and classify each one, and appends filtered text to
 * the current module until a marker moves on to the next. The order of the variables therefore
 * decides which module a chunk belongs to.
 */
#include "buildsvc/sourcechunks.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "buildsvc/buildrequestcheck.h"
#include "dbclient/buildrequest.h"

namespace {

bool IsDroppedByte(char c) { return c == 0x1A || c == 0x1C || c == 0x7F; }

enum class ChunkKind { kText, kMarker };

// One variable of the sources: its kind and, for text, the bytes after its
// 16-bit length.
bool ReadChunk(const sqlvar& variable, int index, ChunkKind* kind, char** text, size_t* size,
               std::string* why) {
  const std::string which = "input variable " + std::to_string(index);
  if (variable.sqltype != kSourceChunkType || variable.sqldata == nullptr || variable.sqllen < 0) {
    *why = which + " is not a source chunk";
    return false;
  }
  // The length is copied out because the data need not be aligned for a 16-bit read.
  int16_t length = 0;
  std::memcpy(&length, variable.sqldata, sizeof length);
  // sqllen is already known not to be negative, so equality also rules out a negative length
  // before it becomes a size.
  if (length != variable.sqllen) {
    *why = which + ": its two lengths disagree";
    return false;
  }
  *size = static_cast<size_t>(length);
  if (*size > kSourceChunkBytes) {
    *why = which + " carries more than " + std::to_string(kSourceChunkBytes) + " bytes";
    return false;
  }
  *text = variable.sqldata + 2;
  *kind = length == kNewFileMarkerLength &&
                  std::memcmp(*text, kNewFileMarker, sizeof kNewFileMarker) == 0
              ? ChunkKind::kMarker
              : ChunkKind::kText;
  return true;
}

}  // namespace

size_t FilterSourceChunk(char* text, size_t length) {
  std::mbstate_t state{};
  size_t kept = 0;
  for (size_t at = 0; at < length;) {
    size_t step = std::mbrlen(text + at, length - at, &state);
    // mbrlen reports an invalid or incomplete character as a huge size_t value, which the second
    // test catches along with the zero for a NUL.
    if (step == 0 || step > length - at) {
      // A NUL, a byte that starts no character, or a character cut at the
      // chunk's end: one byte at a time.
      step = 1;
      // After an invalid sequence the conversion state is unspecified, so it starts afresh for the
      // next byte.
      state = std::mbstate_t{};
    }
    if (!IsDroppedByte(text[at])) {
      // The kept text never gets ahead of the read position, but the two ranges can overlap, hence
      // memmove.
      std::memmove(text + kept, text + at, step);
      kept += step;
    }
    at += step;
  }
  return kept;
}

bool ReadSourceChunks(sqlda* input, const std::vector<std::string>& modules,
                      std::vector<std::string>* texts, std::string* why) {
  const int limit = kRequestBaseVariables + static_cast<int>(modules.size());
  if (input->sqld > limit) {
    *why = "the request holds " + std::to_string(input->sqld) + " variables, more than " +
           std::to_string(limit);
    return false;
  }
  texts->assign(modules.size(), std::string());
  size_t file = 0;
  // Variable 0 is the request block, so the chunks start at 1.
  for (int i = 1; i < input->sqld; ++i) {
    ChunkKind kind;
    char* text = nullptr;
    size_t size = 0;
    if (!ReadChunk(input->sqlvar[i], i, &kind, &text, &size, why)) return false;
    if (kind == ChunkKind::kMarker) {
      // With two modules the first marker moves to index 1 and a second is refused. Too few
      // markers are no error: the remaining texts stay empty.
      if (++file == modules.size()) {
        *why = "the request holds more files than its module list names";
        return false;
      }
    } else if (!IsLibraryInclude(modules[file])) {
      size = FilterSourceChunk(text, size);
      (*texts)[file].append(text, size);
    }
  }
  return true;
}
