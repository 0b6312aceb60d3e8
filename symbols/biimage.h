#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "symbols/bisym.h"
#include "symbols/chunkstream.h"

// Module and program images: the bytes in which a compiled module is saved
// and restored in another process without compiling again. An image is a
// list of byte buffers, each one chunk of a ChunkStream; every symbol keeps
// its object number, and the reader places each record at that number, so
// p-code that names objects by number runs unchanged.
//
// Header blob, at offset 0 of every header chunk (a blob: its 32-bit length
// 8 + n, then these bytes):
//   u16 pointer width in bits (64 here)   u16 1   u16 1   u16 1
//   n bytes: the engine's code-page charset name (CodePageCharsetName), no NUL
// A reader refuses an image of another pointer width or code page, since
// in-memory layouts and narrow text depend on both.
//
// Module image: buffer 1 holds the header blob, the module name (string),
// the module type and the attribute word (int32 each); the buffers after it
// are the chunks of the symbol part (none for a module saved without its
// symbols). Program image: buffer 1 holds the header blob, the program name,
// the module count and, per module, the number of buffers of its image; the
// module images follow in module order.
//
// Symbol part: the module's own record (full form); the class-object table
// (count, then per entry the namespace name, the class-library object's name
// and the entry's number, 1 to n); the globals (count, records); the module's
// symbols (count, full records). A record is written once per save pass, so
// a type written inside the record that first refers to it is not written
// again among the module's symbols.
//
// Record: form byte (0 full, 1 reference); name; object number; registry
// owner (class-object number, 0 for none); has-parent byte; kind, type code
// and size; full form: scope level, storage class, suffix type and value
// word; the type symbol (byte 0, or byte 1, its number and a byte 1 when its
// record follows inline); the dimensions of kinds 3, 5 and 9 (byte 0, or
// byte 1, a count and per dimension lower bound, element count and stride);
// the flags (full form: line and column as int16, then flag bits 0 to 7,
// bits 8-9 as one field, bits 10 to 31 and class-flag bits 1 to 4 as bit
// fields; reference form: flag bits 2, 5 and 11); then the payload of the
// kind. Within that format this system's choices are:
// - a variable of storage class 4 holds its frame offset twice, and the
//   reader checks that both agree;
// - a code block (kind 8) holds its directive kind as the byte and its
//   letter mask as the int32;
// - a Variant constant is stored in the fixed form of the code words: four
//   int32 holding the 16-byte VARIANT with no pointer bytes (the value words
//   are 0 for a BSTR); a BSTR then follows as a blob of its UTF-16 bytes.
// No pointer ever enters an image: pointer-sized words go through
// ChunkStream::PutPointer, which takes 32-bit values only.
//
// The reader distrusts every byte. A damaged or hostile image makes it fail
// with a message, never crash, exit or allocate without bound; a failed read
// leaves nothing of itself behind.

// Object numbers an image may carry: above those of the predefined symbols,
// and no higher than this, so no corrupt number grows the object table.
inline constexpr int32_t kMaxImageObjectNumber = 1 << 20;
// The most module-variable storage one read allocates, in bytes.
inline constexpr int64_t kMaxImageStorageBytes = int64_t{1} << 26;

enum RecordForm : uint8_t {
  kRecordFull = 0,
  kRecordReference = 1,
};

// Save passes: a process-wide counter, 0 at start. A save bumps it first;
// the writer stamps every symbol it writes with the current pass and writes
// a symbol stamped with it by number only.
void BumpSavePass();
int32_t CurrentSavePass();

// Headers.

void WriteImageHeader(ChunkStream& stream);
// Reads the header blob and checks it; a blob of another layout, pointer
// width or code page throws ZuReadFailure with the reason.
void CheckImageHeader(ChunkStream& stream);

struct ModuleImageHeader {
  std::string name;
  int32_t moduleType;
  int32_t attributes;
};

struct ProgramImageHeader {
  std::string name;
  std::vector<int32_t> moduleBufferCounts;  // one per module, each at least 1
};

void WriteModuleHeader(ChunkStream& stream, const ModuleImageHeader& header);
void WriteProgramHeader(ChunkStream& stream, const ProgramImageHeader& header);
// Each checks the header blob first; a damaged header throws ZuReadFailure.
ModuleImageHeader ReadModuleHeader(ChunkStream& stream);
ProgramImageHeader ReadProgramHeader(ChunkStream& stream);

// Writing. Running out of memory is fatal error 7; a symbol that no image
// can hold (a kind, type code or Variant type outside the format, a registry
// owner without a class-object entry) is internal error -1.

// The symbol part of the module into a stream that has no chunk yet; a NULL
// module gives one empty chunk. Class-object numbers are given out afresh.
void WriteModuleSymbols(BiSymbol* module, ChunkStream& stream);
// One record with its nested records, stamped with the current save pass.
void WriteSymbol(BiSymbol* symbol, ChunkStream& stream, RecordForm form);
// A constant value (16 bytes as a constant keeps it) by its type code.
void WriteConstantValue(ChunkStream& stream, int32_t typeCode, const void* value);

// Reading.

// Rebuilds a module's symbols from the stream, positioned after the module
// header: the module symbol (named moduleName, or as stored when it is
// NULL) joins the program of that name, made when there is none, and goes
// to *module. Every record takes its stored number, which must be free: a
// global that an earlier image of the program restored under the same
// number, name, kind and type is shared instead. A private variable stays
// private; an external symbol belongs to the program, not the module. The
// declaration hook hears of the restored symbols once the whole module is
// read, and the scope state is then as before. 0 on success; -1 when the
// image is damaged, a module of that name exists, or a registry name or
// native service cannot be found: then every symbol and storage block the
// read made is gone again, *module is NULL, and *failure (when given) says
// why. Every code block the read made passes the load-time check first;
// when uncheckedCode is given, the code blocks are added to it instead, for
// a check once the modules they call into are read too (FirstLoadCheckFailure).
int32_t ReadModuleSymbols(const char* programName, const char* moduleName, ChunkStream& stream,
                          ZiDecl* moduleDecl, ZiDecl* programDecl, BiSymbol** module,
                          std::string* failure,
                          std::vector<const BiSymbol*>* uncheckedCode = nullptr);

// Why the first of the code blocks fails the load-time check; empty when
// every one passes.
std::string FirstLoadCheckFailure(const std::vector<const BiSymbol*>& code);

// A constant value by its type code into 16 bytes that hold nothing yet;
// on a damaged value it throws ZuReadFailure and leaves the 16 bytes zero.
void ReadConstantValue(ChunkStream& stream, int32_t typeCode, void* value);
