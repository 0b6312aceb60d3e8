/*
 * Writes and reads the headers that open module and program images. Both kinds start with the same
 * blob, which ties an image to the pointer width and code page of the engine that wrote it. The
 * readers check that blob before they take anything else, so an image from an unlike engine is
 * refused before its contents are interpreted. After it come the name and the numbers, in the same
 * order on both sides.
 */
#include <cstring>

#include "foundation/zualloc.h"
#include "platform/codepage.h"
#include "symbols/biimage.h"
#include "symbols/biimage_internal.h"

namespace {

constexpr uint16_t kPointerBits = sizeof(void*) * 8;
constexpr uint16_t kHeaderWords[4] = {kPointerBits, 1, 1, 1};
constexpr uint32_t kHeaderWordBytes = sizeof kHeaderWords;

std::string ReadText(ChunkStream& stream) {
  // A missing text reads as an empty name. The string is a copy, as the block is freed on return.
  ImageBlock text(stream.GetString());
  return text ? std::string(text.get()) : std::string();
}

}  // namespace

void WriteImageHeader(ChunkStream& stream) {
  const char* charset = CodePageCharsetName();
  const size_t nameLength = std::strlen(charset);
  // The name is stored without a NUL, its length being what remains after the four words: for
  // "UTF-8" the blob has 8 + 5 = 13 bytes.
  std::string blob(kHeaderWordBytes + nameLength, '\0');
  std::memcpy(blob.data(), kHeaderWords, kHeaderWordBytes);
  std::memcpy(blob.data() + kHeaderWordBytes, charset, nameLength);
  stream.PutBlob(blob.data(), static_cast<uint32_t>(blob.size()));
}

void CheckImageHeader(ChunkStream& stream) {
  uint32_t length = 0;
  ImageBlock blob(static_cast<char*>(stream.GetBlob(&length)));
  uint16_t words[4];
  // Has to come before the copy below and the subtraction that gives the name's length, which
  // would wrap for a shorter blob.
  if (length < kHeaderWordBytes) ImageReadFail("the image header is damaged");
  std::memcpy(words, blob.get(), kHeaderWordBytes);
  // The three fixed words are tested before the pointer width, so a garbled header is called
  // damaged rather than a mismatch of widths.
  if (words[1] != 1 || words[2] != 1 || words[3] != 1) ImageReadFail("the image header is damaged");
  if (words[0] != kPointerBits)
    ImageReadFail("the image was written with %u-bit pointers; this engine uses %u-bit pointers",
                  words[0], kPointerBits);
  const std::string charset(blob.get() + kHeaderWordBytes, length - kHeaderWordBytes);
  // The comparison covers the whole stored length, so a name with extra bytes after a NUL does not
  // match.
  if (charset != CodePageCharsetName())
    ImageReadFail("the image was written in code page \"%s\"; this engine uses \"%s\"",
                  PrintableText(charset.c_str()), CodePageCharsetName());
}

void WriteModuleHeader(ChunkStream& stream, const ModuleImageHeader& header) {
  WriteImageHeader(stream);
  stream.PutString(header.name.c_str());
  stream.PutInt32(header.moduleType);
  stream.PutInt32(header.attributes);
}

void WriteProgramHeader(ChunkStream& stream, const ProgramImageHeader& header) {
  WriteImageHeader(stream);
  stream.PutString(header.name.c_str());
  // The count goes first so that the reader knows where the list ends: buffer counts of 2, 1 and 3
  // are stored as 3, 2, 1, 3.
  stream.PutInt32(static_cast<int32_t>(header.moduleBufferCounts.size()));
  for (int32_t count : header.moduleBufferCounts) stream.PutInt32(count);
}

ModuleImageHeader ReadModuleHeader(ChunkStream& stream) {
  CheckImageHeader(stream);
  ModuleImageHeader header;
  header.name = ReadText(stream);
  header.moduleType = stream.GetInt32();
  header.attributes = stream.GetInt32();
  return header;
}

// The counts are read one by one, so a corrupt module count runs out of
// bytes before it can ask for memory.
ProgramImageHeader ReadProgramHeader(ChunkStream& stream) {
  CheckImageHeader(stream);
  ProgramImageHeader header;
  header.name = ReadText(stream);
  const int32_t moduleCount = stream.GetInt32();
  // A count of 0 is accepted and leaves the list empty.
  if (moduleCount < 0) ImageReadFail("the program header counts %d modules", moduleCount);
  for (int32_t i = 0; i < moduleCount; ++i) {
    const int32_t buffers = stream.GetInt32();
    // Every module needs at least one buffer; the message numbers modules from 1.
    if (buffers < 1) ImageReadFail("module %d of the program has %d buffers", i + 1, buffers);
    header.moduleBufferCounts.push_back(buffers);
  }
  return header;
}
