#pragma once
#include <memory>

#include "foundation/zualloc.h"
#include "symbols/bisym.h"
#include "symbols/chunkstream.h"
#include "symbols/codeblock.h"

// What the image writer and reader share besides biimage.h.

// Ends an image read: throws ZuReadFailure with the formatted reason. The reader's entry catches
// it. Texts from the image go in through PrintableText only.
[[noreturn]] void ImageReadFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A text from an image as a message may show it: at most 64 bytes, control
// characters and bytes above 126 as '?'. The result lives until the fourth
// call after.
const char* PrintableText(const char* text);

// Whether a value of the symbol's type has a layout a frame, a Type or an
// instance can hold it in (biimage_readframe.cpp).
bool HasSlotLayout(const BiSymbol* symbol);

// Whether an object reference (a variable, member or parameter of type
// Object) is declared of a type that holds objects (a class, Object),
// where its type is told: the load check takes that class for what the
// reference's members are (biimage_readvalue.cpp).
bool DeclaresObjectType(const BiSymbol* symbol);

// A ZuMalloc block the reader holds until it hands it on.
struct ZuBlockFree {
  void operator()(void* block) const { ZuFree(block); }
};
using ImageBlock = std::unique_ptr<char, ZuBlockFree>;

// A stored CodeBlock: word count, stack depth and line-record count (int32
// each), the code words and the line records as blobs. The call-plan cache
// and the local cleanup table are built in memory, never stored.
void WriteStoredCodeBlock(ChunkStream& stream, const CodeBlock& code);
// A new zero-filled block with the stored parts, owned by the caller. The
// blobs must hold exactly the counted words and records, and the line
// records name ascending code indexes inside the code.
CodeBlock* ReadStoredCodeBlock(ChunkStream& stream);
