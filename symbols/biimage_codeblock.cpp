/*
 * Stores a code block in an image and rebuilds it from there. The writer puts three counts first,
 * then two blobs; the reader takes them in the same order and checks each blob's size against its
 * count and the line records against the code before it allocates the block. Until then ImageBlock
 * holders own the blobs, so a read that fails frees them.
 */
#include <cstdint>

#include "foundation/zualloc.h"
#include "symbols/biimage_internal.h"

namespace {

// Takes a blob that must hold count items of itemSize bytes.
ImageBlock ReadCountedBlob(ChunkStream& stream, int32_t count, uint32_t itemSize,
                           const char* what) {
  uint32_t bytes = 0;
  ImageBlock blob(static_cast<char*>(stream.GetBlob(&bytes)));
  // The product is taken in 64 bits: 1073741824 words of 4 bytes would wrap to 0 in 32 bits and
  // match an empty blob.
  if (uint64_t{bytes} != uint64_t(count) * itemSize)
    ImageReadFail("a code block counts %d %s in %u bytes", count, what, bytes);
  return blob;
}

bool LinesInOrder(const LineRecord* lines, int32_t lineCount, int32_t wordCount) {
  for (int32_t i = 0; i < lineCount; ++i) {
    const int32_t index = lines[i].codeIndex;
    // With 10 words, the indexes 0, 4, 9 pass; 0, 4, 4 fails on the repeat, and 10 lies past the
    // code.
    if (index < 0 || index >= wordCount || (i > 0 && index <= lines[i - 1].codeIndex)) return false;
  }
  return true;
}

}  // namespace

void WriteStoredCodeBlock(ChunkStream& stream, const CodeBlock& code) {
  stream.PutInt32(code.wordCount);
  stream.PutInt32(code.stackDepth);
  stream.PutInt32(code.lineCount);
  stream.PutBlob(code.code, static_cast<uint32_t>(code.wordCount) * sizeof(int32_t));
  stream.PutBlob(code.lines, static_cast<uint32_t>(code.lineCount) * sizeof(LineRecord));
}

CodeBlock* ReadStoredCodeBlock(ChunkStream& stream) {
  const int32_t wordCount = stream.GetInt32();
  const int32_t stackDepth = stream.GetInt32();
  const int32_t lineCount = stream.GetInt32();
  // Checked before the blobs are read, because the size check converts the count to unsigned.
  if (wordCount < 0 || lineCount < 0 || stackDepth < 0)
    ImageReadFail("a code block counts %d words, %d lines and depth %d", wordCount, lineCount,
                  stackDepth);
  ImageBlock words = ReadCountedBlob(stream, wordCount, sizeof(int32_t), "words");
  ImageBlock lines = ReadCountedBlob(stream, lineCount, sizeof(LineRecord), "line records");
  if (!LinesInOrder(reinterpret_cast<const LineRecord*>(lines.get()), lineCount, wordCount))
    ImageReadFail("the line records of a code block are out of order");
  auto* code = static_cast<CodeBlock*>(ZuCalloc(1, sizeof(CodeBlock)));
  if (!code) ImageReadFail("no memory for a code block");
  // Nothing from here on can fail, so the holders can give up their blobs to the block.
  code->code = reinterpret_cast<int32_t*>(words.release());
  code->wordCount = wordCount;
  code->stackDepth = stackDepth;
  code->lines = reinterpret_cast<LineRecord*>(lines.release());
  code->lineCount = lineCount;
  return code;
}
