/*
 * Writes formatted pieces, each a text with optional padding, to a bounded memory buffer or
 * through a block buffer to a stdio stream, and inserts separators into digit strings. In both
 * writers a positive pad goes before the text and a negative one after it. The memory writer cuts
 * what does not fit but still counts it, while the stream writer reports failure. Streamed text
 * stays in the sink until the buffer fills or ZuFormatFlush runs, so a flush must follow the last
 * piece.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/zuformatinternal.h"

namespace {

// Stores the part that fits. Once room is 0 later calls store nothing, so the buffer holds an
// unbroken beginning of the output.
void StoreText(ZuFormatSink* sink, const char* text, size_t length) {
  size_t stored = std::min(length, sink->room);
  if (stored == 0) return;
  std::memcpy(sink->next, text, stored);
  sink->next += stored;
  sink->room -= stored;
}

void StorePad(ZuFormatSink* sink, size_t count, char padCharacter) {
  size_t stored = std::min(count, sink->room);
  if (stored == 0) return;
  std::memset(sink->next, padCharacter, stored);
  sink->next += stored;
  sink->room -= stored;
}

// Appends to the stream buffer, writing it out each time it fills.
bool PutText(ZuFormatSink* sink, const char* text, size_t length) {
  while (length > 0) {
    size_t part = std::min(length, static_cast<size_t>(kZuStreamBufferSize - sink->fill));
    std::memcpy(sink->streamBuffer + sink->fill, text, part);
    sink->fill += static_cast<int>(part);
    text += part;
    length -= part;
    // Flushing as soon as the buffer is full leaves space at the top of the loop, so part is at
    // least 1 and the loop advances.
    if (sink->fill == kZuStreamBufferSize && !ZuFormatFlush(sink)) return false;
  }
  return true;
}

bool PutPad(ZuFormatSink* sink, size_t count, char padCharacter) {
  while (count > 0) {
    size_t part = std::min(count, static_cast<size_t>(kZuStreamBufferSize - sink->fill));
    std::memset(sink->streamBuffer + sink->fill, padCharacter, part);
    sink->fill += static_cast<int>(part);
    count -= part;
    if (sink->fill == kZuStreamBufferSize && !ZuFormatFlush(sink)) return false;
  }
  return true;
}

// Widening before the negation keeps the most negative int from overflowing; -5 gives 5.
size_t PadCount(int pad) { return pad < 0 ? static_cast<size_t>(-static_cast<long long>(pad)) : pad; }

// The end-of-grouping mark: 255 as the grouping text spells it, or CHAR_MAX
// as localeconv does where char is signed.
bool EndsGrouping(unsigned char size) { return size == 255 || size == CHAR_MAX; }

}  // namespace

int ZuFormatToBuffer(ZuFormatSink* sink, const char* text, int length, int pad, char padCharacter) {
  if (pad > 0) StorePad(sink, PadCount(pad), padCharacter);
  StoreText(sink, text, length);
  if (pad < 0) StorePad(sink, PadCount(pad), padCharacter);
  // Counts the whole piece, stored or not: length 3 and pad -5 with room 4 store the text and one
  // pad character, yet return 8.
  return length + static_cast<int>(PadCount(pad));
}

int ZuFormatToFile(ZuFormatSink* sink, const char* text, int length, int pad, char padCharacter) {
  bool written = (pad <= 0 || PutPad(sink, PadCount(pad), padCharacter)) &&
                 PutText(sink, text, length) &&
                 (pad >= 0 || PutPad(sink, PadCount(pad), padCharacter));
  return written ? length + static_cast<int>(PadCount(pad)) : -6;
}

bool ZuFormatFlush(ZuFormatSink* sink) {
  if (sink->fill == 0) return true;
  size_t size = static_cast<size_t>(sink->fill);
  // Cleared before the write, so a block that fails is not written again by a later flush.
  sink->fill = 0;
  // A short block write loses text, so it fails like one that writes nothing.
  return std::fwrite(sink->streamBuffer, 1, size, sink->stream) == size;
}

// Fills the area from its end backwards, so the result starts at area + areaSize minus the
// returned length; -1 means it does not fit. With sizes 3, 2, 0 and a comma, 1234567 becomes
// 12,34,567 and 9 is returned.
int ZuFormatGroupDigits(const char* digits, int count, char* area, int areaSize,
                        const ZuDigitGrouping& convention) {
  const char* separator = convention.separator ? convention.separator : "";
  const int separatorLength = static_cast<int>(std::strlen(separator));
  const auto* grouping = reinterpret_cast<const unsigned char*>(convention.grouping);
  char* out = area + areaSize;
  if (separatorLength == 0 || grouping == nullptr || grouping[0] == 0 || EndsGrouping(grouping[0])) {
    if (count > areaSize) return -1;
    std::memcpy(out - count, digits, count);
    return count;
  }
  int groupSize = grouping[0];  // 0 once grouping has ended
  const unsigned char* nextSize = grouping + 1;
  int inGroup = 0;
  for (int i = count - 1; i >= 0; --i) {
    // Checked only when another digit follows, so 123 in groups of 3 gets no leading separator.
    if (groupSize > 0 && inGroup == groupSize) {
      if (out - area < separatorLength) return -1;
      out -= separatorLength;
      std::memcpy(out, separator, separatorLength);
      inGroup = 0;
      if (*nextSize != 0) {  // at the terminating 0 the last size repeats
        // Size 0 turns the test above off for the remaining digits: sizes 3, 255 make 1234567 into
        // 1234,567.
        groupSize = EndsGrouping(*nextSize) ? 0 : *nextSize;
        ++nextSize;
      }
    }
    if (out == area) return -1;
    *--out = digits[i];
    ++inGroup;
  }
  return static_cast<int>(area + areaSize - out);
}
