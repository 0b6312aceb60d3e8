/*
 * Checks a relocatable 64-bit ELF object held in memory and records where its symbols, strings and
 * writable data lie. One pass over the section headers checks their bounds and finds the single
 * symbol table; name offsets are then gathered and resolved last, so a failure can leave the
 * layout partly filled.
 */
#include "buildsvc/elfobject.h"

bool ReadElfObject(const std::vector<uint8_t>& file, ElfLayout* elf, std::string* why) {
  *elf = ElfLayout();
  auto fail = [why](const char* reason) {
    *why = reason;
    return false;
  };
  Elf64_Ehdr header;
  if (!ReadElfHeader(file, ET_REL, &header, why)) return false;
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0)
    return fail("unexpected section headers");
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  int symbolTable = -1;
  for (uint16_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr& section = sections[i];
    if (!ElfRecordAt(file, header.e_shoff + uint64_t{i} * sizeof section, &section))
      return fail("a section header lies outside the file");
    // SHT_NOBITS sections occupy no file bytes, so their size is not checked. Subtracting avoids
    // overflow in offset plus size: in a 100-byte file, offset 90 with size 20 fails because 10 <
    // 20.
    if (section.sh_type != SHT_NOBITS &&
        (section.sh_offset > file.size() || file.size() - section.sh_offset < section.sh_size))
      return fail("a section lies outside the file");
    if (section.sh_type == SHT_SYMTAB) {
      if (symbolTable >= 0) return fail("the object has two symbol tables");
      symbolTable = i;
    }
    // Ranges are file offsets with an exclusive end; .bss, being SHT_NOBITS, adds none.
    if (section.sh_type == SHT_PROGBITS && (section.sh_flags & SHF_WRITE) != 0 &&
        (section.sh_flags & SHF_ALLOC) != 0)
      elf->writableRanges.emplace_back(section.sh_offset, section.sh_offset + section.sh_size);
  }
  if (symbolTable < 0) return fail("the object has no symbol table");
  const Elf64_Shdr& symbols = sections[size_t(symbolTable)];
  if (symbols.sh_entsize != sizeof(Elf64_Sym) || symbols.sh_link >= sections.size() ||
      sections[symbols.sh_link].sh_type != SHT_STRTAB)
    return fail("the symbol table is not of 24-byte entries with its strings");
  elf->symbolsOffset = symbols.sh_offset;
  elf->symbolCount = uint32_t(symbols.sh_size / sizeof(Elf64_Sym));
  elf->stringsOffset = sections[symbols.sh_link].sh_offset;
  elf->stringsSize = sections[symbols.sh_link].sh_size;
  // Entry 0 is ELF's reserved null symbol. ElfSymbolAt takes the layout, so its offsets are set
  // first.
  for (uint32_t i = 1; i < elf->symbolCount; ++i) elf->stringReferences.push_back(ElfSymbolAt(file, *elf, i).name);
  // Some assemblers keep the section names in the symbols' string table.
  if (header.e_shstrndx == symbols.sh_link)
    for (const Elf64_Shdr& section : sections) elf->stringReferences.push_back(section.sh_name);
  for (uint64_t reference : elf->stringReferences)
    if (ElfStringAt(file, *elf, reference) == nullptr) return fail("a name lies outside the strings");
  return true;
}
