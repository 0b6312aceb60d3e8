/*
 * Reads a linked stub template into file offsets and checks its shape, so that names in it can be
 * overwritten and its hash table filled anew. ReadElfTemplate checks the header and sections,
 * collects the loaded segments, and turns the addresses of the dynamic section into offsets
 * through Reader. The result is an ElfTemplate, which the lookup and rebuild functions take
 * together with the file bytes, relying on the bounds established there. After names in the string
 * table change, ElfRebuildHash has to run before ElfLookUp can find the new ones.
 */
#include "buildsvc/elftemplate.h"

#include <cstring>

namespace {

#if defined(__x86_64__)
constexpr uint16_t kBuildMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kBuildMachine = EM_AARCH64;
#else
#error "the stub templates are built for x86-64 or AArch64"
#endif

// Copies with memcpy because the offset need not be aligned for a 32-bit read. There is no bounds
// check here: the caller must have shown that all four bytes lie in the file.
uint32_t Word(const std::vector<uint8_t>& file, uint64_t offset) {
  uint32_t value;
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

void SetWord(std::vector<uint8_t>& file, uint64_t offset, uint32_t value) {
  std::memcpy(file.data() + offset, &value, sizeof value);
}

// State shared by the reading steps. FileOffset answers from loads, so the program headers must be
// collected before an address is resolved; Fail returns false so that a step can store its reason
// and leave in one statement.
struct Reader {
  const std::vector<uint8_t>& file;
  std::vector<Elf64_Phdr> loads;
  std::string* why;

  bool Fail(const char* reason) {
    *why = reason;
    return false;
  }

  // The file offset of an address range inside one loaded segment's bytes.
  bool FileOffset(uint64_t address, uint64_t size, uint64_t* offset) const {
    for (const Elf64_Phdr& load : loads) {
      // Both tests subtract only after the smaller side is known, so a huge address or size cannot
      // wrap around. With p_vaddr 0x2000, p_offset 0x1000 and p_filesz 0x500, address 0x2100 gives
      // within 0x100 and offset 0x1100; a size of 0x400 still fits and 0x401 does not. Bytes that
      // exist only in memory, beyond p_filesz, are never matched.
      if (address < load.p_vaddr || address - load.p_vaddr > load.p_filesz) continue;
      uint64_t within = address - load.p_vaddr;
      if (size > load.p_filesz - within) continue;
      *offset = load.p_offset + within;
      return true;
    }
    return false;
  }
};

// Dynamic entries by tag (the last of each tag; DT_NEEDED are all kept).
struct DynamicEntries {
  uint64_t strtab = 0, strsz = 0, symtab = 0, syment = 0, hash = 0;
  // Kept apart from the values, so that an absent entry differs from one whose value is 0.
  bool hasStrtab = false, hasStrsz = false, hasSymtab = false, hasSyment = false, hasHash = false;
  bool hasGnuHash = false;
  uint64_t verneed = 0, verneedCount = 0, verdef = 0, verdefCount = 0;
  std::vector<uint64_t> stringValues;  // every entry whose value is a string offset
};

// Walks the entries up to DT_NULL; running out of the segment without one is a failure. Addresses
// are only recorded here and resolved later by the caller, since entries may come in any order.
bool ReadDynamic(Reader& reader, uint64_t offset, uint64_t size, DynamicEntries* entries,
                 ElfTemplate* elf) {
  for (uint64_t at = offset; at + sizeof(Elf64_Dyn) <= offset + size; at += sizeof(Elf64_Dyn)) {
    Elf64_Dyn entry;
    if (!ElfRecordAt(reader.file, at, &entry)) return reader.Fail("the dynamic section lies outside the file");
    uint64_t value = entry.d_un.d_val;
    switch (entry.d_tag) {
      case DT_NULL: return true;
      case DT_STRTAB: entries->strtab = value; entries->hasStrtab = true; break;
      case DT_STRSZ: entries->strsz = value; entries->hasStrsz = true; break;
      case DT_SYMTAB: entries->symtab = value; entries->hasSymtab = true; break;
      case DT_SYMENT: entries->syment = value; entries->hasSyment = true; break;
      case DT_HASH: entries->hash = value; entries->hasHash = true; break;
      case DT_GNU_HASH: entries->hasGnuHash = true; break;
      case DT_VERNEED: entries->verneed = value; break;
      case DT_VERNEEDNUM: entries->verneedCount = value; break;
      case DT_VERDEF: entries->verdef = value; break;
      case DT_VERDEFNUM: entries->verdefCount = value; break;
      case DT_NEEDED: elf->needed.push_back(value); entries->stringValues.push_back(value); break;
      case DT_SONAME: elf->soname = static_cast<int64_t>(value); entries->stringValues.push_back(value); break;
      case DT_RUNPATH: elf->runpath = static_cast<int64_t>(value); entries->stringValues.push_back(value); break;
      // These have no field of their own, but their strings must still count as references, or a
      // placeholder sharing bytes with one would go unnoticed.
      case DT_RPATH: case DT_AUXILIARY: case DT_FILTER: entries->stringValues.push_back(value); break;
      default: break;
    }
  }
  return reader.Fail("the dynamic section has no end");
}

// The name offsets of the version records (needed versions and their
// files, defined versions).
bool ReadVersionNames(Reader& reader, const DynamicEntries& entries, ElfTemplate* elf) {
  uint64_t at = 0;
  if (entries.verneedCount > 0 && !reader.FileOffset(entries.verneed, sizeof(Elf64_Verneed), &at))
    return reader.Fail("the needed versions lie outside the file");
  // The walk ends at the recorded count or at a zero link, whichever comes first. Links are
  // relative to the record holding them: a record at 0x400 with vn_aux 16 has its first auxiliary
  // record at 0x410, and vna_next 16 there leads to 0x420. As links come from the file, each
  // record is bounds-checked again when it is copied.
  for (uint64_t i = 0; i < entries.verneedCount; ++i) {
    Elf64_Verneed need;
    if (!ElfRecordAt(reader.file, at, &need)) return reader.Fail("a needed version lies outside the file");
    elf->stringReferences.push_back(need.vn_file);
    uint64_t auxAt = at + need.vn_aux;
    for (uint16_t j = 0; j < need.vn_cnt; ++j) {
      Elf64_Vernaux aux;
      if (!ElfRecordAt(reader.file, auxAt, &aux)) return reader.Fail("a needed version lies outside the file");
      elf->stringReferences.push_back(aux.vna_name);
      if (aux.vna_next == 0) break;
      auxAt += aux.vna_next;
    }
    if (need.vn_next == 0) break;
    at += need.vn_next;
  }
  if (entries.verdefCount > 0 && !reader.FileOffset(entries.verdef, sizeof(Elf64_Verdef), &at))
    return reader.Fail("the defined versions lie outside the file");
  for (uint64_t i = 0; i < entries.verdefCount; ++i) {
    Elf64_Verdef def;
    if (!ElfRecordAt(reader.file, at, &def)) return reader.Fail("a defined version lies outside the file");
    // A defined version record holds no name offset itself; its names are in the auxiliary records
    // alone.
    uint64_t auxAt = at + def.vd_aux;
    for (uint16_t j = 0; j < def.vd_cnt; ++j) {
      Elf64_Verdaux aux;
      if (!ElfRecordAt(reader.file, auxAt, &aux)) return reader.Fail("a defined version lies outside the file");
      elf->stringReferences.push_back(aux.vda_name);
      if (aux.vda_next == 0) break;
      auxAt += aux.vda_next;
    }
    if (def.vd_next == 0) break;
    at += def.vd_next;
  }
  return true;
}

}  // namespace

bool ReadElfHeader(const std::vector<uint8_t>& file, uint16_t type, Elf64_Ehdr* header,
                   std::string* why) {
  // The copy comes first in the condition, so the magic is compared only once the header has been
  // filled; a file shorter than a header is reported as not ELF.
  if (!ElfRecordAt(file, 0, header) || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0) {
    *why = "not an ELF file";
  } else if (header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB) {
    *why = "not a 64-bit little-endian ELF file";
  } else if (header->e_type != type || header->e_machine != kBuildMachine) {
    *why = type == ET_REL ? "not an object file of this machine" : "not a shared object of this machine";
  } else {
    return true;
  }
  return false;
}

namespace {

// Whether the section header table and every section with bytes in the
// file lie inside it: a cut file whose loaded segments are whole still
// lacks them, and tools that read sections take it for damaged.
bool SectionsInside(const std::vector<uint8_t>& file, const Elf64_Ehdr& header, std::string* why) {
  // A file without a section header table passes, since loading needs only the program headers.
  if (header.e_shoff == 0) return true;
  if (header.e_shentsize != sizeof(Elf64_Shdr)) {
    *why = "unexpected section header size";
    return false;
  }
  Elf64_Shdr first;
  if (!ElfRecordAt(file, header.e_shoff, &first)) {
    *why = "the section header table lies outside the file";
    return false;
  }
  // More sections than the header's field holds are counted in the first
  // section header's size.
  const uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  // Dividing the remaining bytes avoids the overflow that multiplying a huge count could cause. In
  // a file of 10000 bytes with the table at 9000, 1000 / 64 leaves room for 15 headers. The
  // subtraction cannot wrap, because the first header was just read at that offset.
  if (count > (file.size() - header.e_shoff) / sizeof(Elf64_Shdr)) {
    *why = "the section header table lies outside the file";
    return false;
  }
  // The section of the names, whose index may also stand in the first
  // section header.
  const uint64_t names = header.e_shstrndx == SHN_XINDEX ? first.sh_link : header.e_shstrndx;
  if (names != SHN_UNDEF && names >= count) {
    *why = "the section names' index lies outside the section header table";
    return false;
  }
  for (uint64_t i = 0; i < count; ++i) {
    Elf64_Shdr section;
    // The result needs no test: the count was already limited to headers that fit in the file.
    ElfRecordAt(file, header.e_shoff + i * sizeof(Elf64_Shdr), &section);
    // Such sections occupy no bytes in the file, so their offset and size say nothing about a cut
    // file.
    if (section.sh_type == SHT_NOBITS || section.sh_type == SHT_NULL) continue;
    if (section.sh_offset > file.size() || file.size() - section.sh_offset < section.sh_size) {
      *why = "a section lies outside the file";
      return false;
    }
  }
  return true;
}

}  // namespace

// The order of the steps matters: segments before any address is resolved, the string table before
// names are checked, and the hash table before the symbols, whose number it supplies. On failure
// elf may be partly filled, so use it only after true.
bool ReadElfTemplate(const std::vector<uint8_t>& file, ElfTemplate* elf, std::string* why) {
  *elf = ElfTemplate();
  Reader reader{file, {}, why};
  Elf64_Ehdr header;
  if (!ReadElfHeader(file, ET_DYN, &header, why) || !SectionsInside(file, header, why)) return false;
  if (header.e_phentsize != sizeof(Elf64_Phdr)) return reader.Fail("unexpected program header size");
  Elf64_Phdr dynamic = {};
  bool hasDynamic = false;
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!ElfRecordAt(file, header.e_phoff + uint64_t{i} * sizeof(Elf64_Phdr), &segment))
      return reader.Fail("a program header lies outside the file");
    if (segment.p_type == PT_LOAD) {
      if (segment.p_offset > file.size() || file.size() - segment.p_offset < segment.p_filesz)
        return reader.Fail("a loaded segment lies outside the file");
      reader.loads.push_back(segment);
      // Only bytes present in the file are recorded, so a block search never runs into zero-filled
      // memory beyond p_filesz.
      if ((segment.p_flags & PF_W) != 0)
        elf->writableRanges.emplace_back(segment.p_offset, segment.p_offset + segment.p_filesz);
    } else if (segment.p_type == PT_DYNAMIC) {
      dynamic = segment;
      hasDynamic = true;
    }
  }
  if (!hasDynamic) return reader.Fail("no dynamic section");
  DynamicEntries entries;
  if (!ReadDynamic(reader, dynamic.p_offset, dynamic.p_filesz, &entries, elf)) return false;
  if (!entries.hasStrtab || !entries.hasStrsz || !entries.hasSymtab || !entries.hasHash)
    return reader.Fail("a dynamic entry the patcher needs is missing");
  if (!entries.hasSyment || entries.syment != sizeof(Elf64_Sym))
    return reader.Fail("the symbol size is not 24");
  // ElfRebuildHash refills only the SysV table; a GNU table would keep the hashes of the old
  // names.
  if (entries.hasGnuHash) return reader.Fail("the object has a GNU hash table");
  if (!reader.FileOffset(entries.strtab, entries.strsz, &elf->stringsOffset))
    return reader.Fail("the dynamic strings lie outside the file");
  elf->stringsSize = entries.strsz;
  uint64_t hashAt = 0;
  // The table is resolved twice: first its two counts, then, once they give its size, the whole of
  // it. With 3 buckets and 10 chains that is 8 + 13 * 4 = 60 bytes.
  if (!reader.FileOffset(entries.hash, 8, &hashAt)) return reader.Fail("the hash table lies outside the file");
  uint32_t buckets = Word(file, hashAt);
  uint32_t chains = Word(file, hashAt + 4);
  uint64_t hashSize = 8 + (uint64_t{buckets} + chains) * 4;
  // Zero buckets are refused because lookup and rebuild both take the hash modulo this count.
  if (buckets == 0 || !reader.FileOffset(entries.hash, hashSize, &hashAt))
    return reader.Fail("the hash table lies outside the file");
  elf->hashOffset = hashAt;
  elf->bucketCount = buckets;
  elf->symbolCount = chains;
  if (!reader.FileOffset(entries.symtab, uint64_t{chains} * sizeof(Elf64_Sym), &elf->symbolsOffset))
    return reader.Fail("the symbols lie outside the file");
  // Symbol 0 is the reserved empty entry, so names start at 1.
  for (uint32_t i = 1; i < chains; ++i) elf->stringReferences.push_back(ElfSymbolAt(file, *elf, i).name);
  elf->stringReferences.insert(elf->stringReferences.end(), entries.stringValues.begin(),
                               entries.stringValues.end());
  if (!ReadVersionNames(reader, entries, elf)) return false;
  // Checked once for all references, so later code may take the string of any of them without
  // meeting a null.
  for (uint64_t reference : elf->stringReferences)
    if (ElfStringAt(file, *elf, reference) == nullptr)
      return reader.Fail("a name lies outside the dynamic strings");
  return true;
}

// The pointer leads into the file's own bytes: it sees later writes to them and becomes invalid
// when the vector reallocates.
const char* ElfStringAt(const std::vector<uint8_t>& file, const ElfLayout& elf, uint64_t offset) {
  if (offset >= elf.stringsSize) return nullptr;
  const char* start = reinterpret_cast<const char*>(file.data() + elf.stringsOffset + offset);
  if (std::memchr(start, '\0', elf.stringsSize - offset) == nullptr) return nullptr;
  return start;
}

// The index is not checked; it must be below symbolCount, whose range ReadElfTemplate has verified
// for a template.
ElfSymbolName ElfSymbolAt(const std::vector<uint8_t>& file, const ElfLayout& elf, uint32_t index) {
  Elf64_Sym symbol;
  std::memcpy(&symbol, file.data() + elf.symbolsOffset + uint64_t{index} * sizeof symbol, sizeof symbol);
  return {symbol.st_name, symbol.st_shndx};
}

uint32_t ElfHash(const char* name) {
  uint32_t hash = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
    hash = (hash << 4) + *p;
    // The top four bits are folded into bits 4 to 7 and then cleared, so the next shift loses
    // nothing. For example 0x12345678 has high 0x10000000, becomes 0x12345668 after the XOR and
    // 0x02345668 after the mask.
    uint32_t high = hash & 0xF0000000u;
    if (high != 0) hash ^= high >> 24;
    hash &= ~high;
  }
  return hash;
}

int64_t ElfLookUp(const std::vector<uint8_t>& file, const ElfTemplate& elf, const char* name) {
  // Two 4-byte counts precede the buckets, and the chains follow them. With the table at 0x200 and
  // 3 buckets, the buckets start at 0x208 and the chains at 0x214.
  uint64_t bucketsAt = elf.hashOffset + 8;
  uint64_t chainsAt = bucketsAt + uint64_t{elf.bucketCount} * 4;
  uint32_t index = Word(file, bucketsAt + uint64_t{ElfHash(name) % elf.bucketCount} * 4);
  // A chain longer than the symbol count loops: the table is damaged.
  for (uint32_t steps = 0; index != STN_UNDEF && steps < elf.symbolCount; ++steps) {
    // Bucket and chain values come from the file, so each index is tested before it selects a
    // symbol.
    if (index >= elf.symbolCount) return -1;
    const char* candidate = ElfStringAt(file, elf, ElfSymbolAt(file, elf, index).name);
    if (candidate != nullptr && std::strcmp(candidate, name) == 0) return index;
    index = Word(file, chainsAt + uint64_t{index} * 4);
  }
  return -1;
}

void ElfRebuildHash(std::vector<uint8_t>& file, const ElfTemplate& elf) {
  uint64_t bucketsAt = elf.hashOffset + 8;
  uint64_t chainsAt = bucketsAt + uint64_t{elf.bucketCount} * 4;
  // Zero is STN_UNDEF, so clearing makes every bucket empty and every chain end at once.
  std::memset(file.data() + bucketsAt, 0, (uint64_t{elf.bucketCount} + elf.symbolCount) * 4);
  for (uint32_t index = 1; index < elf.symbolCount; ++index) {
    const char* name = ElfStringAt(file, elf, ElfSymbolAt(file, elf, index).name);
    if (name == nullptr || *name == '\0') continue;
    uint64_t bucketAt = bucketsAt + uint64_t{ElfHash(name) % elf.bucketCount} * 4;
    // The old head has to be saved in the chain before the bucket is overwritten, or the symbols
    // entered earlier would be lost. If symbols 1 and 4 share a bucket, it ends up holding 4,
    // chain 4 holds 1 and chain 1 holds 0. Of two equal names, the higher index is therefore found
    // first.
    SetWord(file, chainsAt + uint64_t{index} * 4, Word(file, bucketAt));
    SetWord(file, bucketAt, index);
  }
}
