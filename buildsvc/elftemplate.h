#pragma once
#include <elf.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Where an ELF file's names, symbols and writable bytes lie: what the
// placeholders of a stub template (a shared object) or of a stub object (a
// relocatable object) are found and written in.
struct ElfLayout {
  uint64_t stringsOffset = 0;  // file offset of the string table of the symbols
  uint64_t stringsSize = 0;
  uint64_t symbolsOffset = 0;  // file offset of the symbols
  uint32_t symbolCount = 0;
  // Every string offset something in the file refers to: symbol names,
  // dynamic entries, version records, section names sharing the table.
  std::vector<uint64_t> stringReferences;
  // File ranges [first, second) of the writable loaded bytes.
  std::vector<std::pair<uint64_t, uint64_t>> writableRanges;
};

// A stub template read as an ELF shared object: its layout (the dynamic
// strings and symbols; the symbol count is the hash table's chain count),
// its SysV hash table and the names it carries. Only the shape the
// templates are linked to is accepted: a 64-bit little-endian shared object
// of the build's machine, with a dynamic section, DT_STRTAB, DT_STRSZ,
// DT_SYMTAB, DT_SYMENT 24 and DT_HASH, no DT_GNU_HASH, and every address
// inside a loaded segment of the file.
struct ElfTemplate : ElfLayout {
  uint64_t hashOffset = 0;  // file offset of the SysV hash table
  uint32_t bucketCount = 0;
  std::vector<uint64_t> needed;  // string offsets of DT_NEEDED
  int64_t soname = -1;           // string offset, -1 without one
  int64_t runpath = -1;
};

// Copies a record out of the file when it lies wholly inside.
template <typename Record>
bool ElfRecordAt(const std::vector<uint8_t>& file, uint64_t offset, Record* record) {
  if (offset > file.size() || file.size() - offset < sizeof(Record)) return false;
  std::memcpy(record, file.data() + offset, sizeof(Record));
  return true;
}

// The file's ELF header when it is a 64-bit little-endian ELF file of the
// build's machine and of the type (ET_DYN, ET_REL); false with the reason.
bool ReadElfHeader(const std::vector<uint8_t>& file, uint16_t type, Elf64_Ehdr* header,
                   std::string* why);

// Reads the template; false with the reason when it is not of that shape,
// or its section header table or a section lies outside the file.
bool ReadElfTemplate(const std::vector<uint8_t>& file, ElfTemplate* elf, std::string* why);

// The dynamic string at an offset, or NULL when it has no NUL inside the
// string table.
const char* ElfStringAt(const std::vector<uint8_t>& file, const ElfLayout& elf,
                        uint64_t offset);

// A symbol's name offset and section index.
struct ElfSymbolName {
  uint32_t name;
  uint16_t section;
};
ElfSymbolName ElfSymbolAt(const std::vector<uint8_t>& file, const ElfLayout& elf,
                          uint32_t index);

// The SysV hash of a name, as the dynamic loader computes it.
uint32_t ElfHash(const char* name);

// The index of the symbol the dynamic loader finds for the name through the
// hash table, or -1.
int64_t ElfLookUp(const std::vector<uint8_t>& file, const ElfTemplate& elf, const char* name);

// Enters every symbol from 1 up whose name is not empty into the hash
// table, which is first cleared; the bucket and chain counts stay.
void ElfRebuildHash(std::vector<uint8_t>& file, const ElfTemplate& elf);
