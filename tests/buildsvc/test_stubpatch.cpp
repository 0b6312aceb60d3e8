// The patcher over the real templates: what a template must look like, what
// a patched library exports, and the templates that are refused.
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buildsvc/elftemplate.h"
#include "buildsvc/stubpatch.h"
#include "stubs/stubslots.h"
#include "tests/buildsvc/stub_fixture.h"

namespace {

// Joins the prefix, one digit and the shared digits text into a slot's placeholder name. Adding
// the slot to '0' yields a digit only for 0 to 9, so a tenth slot would need another scheme.
std::string SlotName(const char* prefix, int slot) {
  return std::string(prefix) + char('0' + slot) + STUB_TEXT(STUB_NAME_DIGITS);
}

// The expectation is not fatal: after a failed parse the reason is reported and the caller goes on
// with whatever the reader left in the struct.
ElfTemplate Read(const std::vector<uint8_t>& image) {
  ElfTemplate elf;
  std::string why;
  EXPECT_TRUE(ReadElfTemplate(image, &elf, &why)) << why;
  return elf;
}

// Uses two of the nine slots on purpose, so that tests can also see what becomes of the slots left
// over.
StubLibrary TwoEntries(StubKind kind) {
  return FakeAdapterLibrary(kind, "mylib", {{"main", "~0/srv#main#a\n#mylib"}, {"second", "~0/srv#second#a\n#mylib"}});
}

}  // namespace

TEST(StubTemplates, HaveASysVHashTableAndExportTheirNineSlotsOnly) {
  for (StubKind kind : {StubKind::kStoredProcedure, StubKind::kUserFunction}) {
    std::vector<uint8_t> image = ReadTemplate(kind);
    ASSERT_FALSE(image.empty());
    ElfTemplate elf = Read(image);  // refuses a DT_GNU_HASH, needs DT_HASH
    std::vector<std::string> expected;
    // Slots are pushed in ascending order and their names differ first in that digit, so this list
    // is already sorted and only the exported one needs sorting below.
    for (int slot = 1; slot <= STUB_SLOT_COUNT; ++slot)
      expected.push_back(SlotName(kind == StubKind::kStoredProcedure ? "sub" : "add", slot));
    std::vector<std::string> exported = ExportedNames(image);
    std::sort(exported.begin(), exported.end());
    EXPECT_EQ(exported, expected);
    EXPECT_EQ(DynamicString(image, elf.soname),
              kind == StubKind::kStoredProcedure ? KAVROMIN_SONAME : ZELTRODA_SONAME);
    // The template's run path must fill its room exactly, because that length is the space a
    // patched directory can be written into.
    EXPECT_EQ(DynamicString(image, elf.runpath).size(), size_t{STUB_RUNPATH_ROOM});
  }
}

TEST(StubPatch, APatchedLibraryNamesItselfAndTheAdapterAndExportsExactlyItsEntries) {
  // The flag decides which adapter library the result must need: libKorvinel.so when true,
  // libKorvine2.so when false.
  for (bool userDebugging : {false, true}) {
    std::vector<uint8_t> image = ReadTemplate(StubKind::kStoredProcedure);
    StubLibrary library = TwoEntries(StubKind::kStoredProcedure);
    library.userDebugging = userDebugging;
    std::string message;
    ASSERT_EQ(PatchStubImage(image, library, &message), 0) << message;
    // Parsing again after the patch shows that the result still meets every condition the reader
    // sets for a template.
    ElfTemplate elf = Read(image);
    EXPECT_EQ(DynamicString(image, elf.soname), "libmylib.so");
    EXPECT_EQ(DynamicString(image, elf.runpath), FAKE_ADAPTER_DIR);
    std::vector<std::string> needed;
    // Needed entries are held as string offsets and resolved one by one. Other libraries may be
    // listed too, so the check looks for the adapter among them instead of comparing the whole
    // list.
    for (uint64_t offset : elf.needed) needed.push_back(DynamicString(image, int64_t(offset)));
    EXPECT_NE(std::find(needed.begin(), needed.end(),
                        userDebugging ? "libKorvinel.so" : "libKorvine2.so"),
              needed.end());
    std::vector<std::string> exported = ExportedNames(image);
    std::sort(exported.begin(), exported.end());
    // Equality, not containment: a leftover placeholder from an unused slot would make this fail.
    EXPECT_EQ(exported, (std::vector<std::string>{"main", "second"}));
  }
}

TEST(StubPatch, TheLoaderFindsThePatchedEntriesAndNoPlaceholder) {
  std::string directory = ScratchDirectory("load");
  std::string message;
  ASSERT_EQ(PatchInto(KAVROMIN_TEMPLATE, directory, TwoEntries(StubKind::kStoredProcedure), &message), 0)
      << message;
  // Five names are asked for and two may be answered. The placeholders cover a slot number within
  // the two entries and one beyond them, and the empty name must not be found either.
  std::string output = RunProbe(directory + "/libmylib.so",
                                {"load", "main", "second", SlotName("sub", 1), SlotName("sub", 3), ""});
  EXPECT_EQ(output, "found main\nfound second\n");
}

TEST(StubPatch, EntryNamesUpTo63BytesAreTaken) {
  struct Case {
    size_t length;
    int code;
  };
  // The limits on both sides: 63 bytes is the longest name taken, while 64 and the empty name both
  // give 1563.
  for (Case c : {Case{63, 0}, Case{64, 1563}, Case{0, 1563}}) {
    std::vector<uint8_t> image = ReadTemplate(StubKind::kUserFunction);
    std::string name(c.length, 'e');
    std::string message;
    EXPECT_EQ(PatchStubImage(image, FakeAdapterLibrary(StubKind::kUserFunction, "lib", {{name, "0##~0"}}), &message),
              c.code)
        << c.length << " " << message;
    if (c.code == 0) {
      EXPECT_EQ(ExportedNames(image), std::vector<std::string>{name});
    }
  }
  // Ten entries are one more than the slots. Numbering them e0 to e9 keeps the names distinct and
  // short, so the count alone is the reason for the 1563.
  std::vector<uint8_t> image = ReadTemplate(StubKind::kStoredProcedure);
  std::vector<StubEntry> ten(10, StubEntry{"e", "~0"});
  for (size_t i = 0; i < ten.size(); ++i) ten[i].name += std::to_string(i);
  std::string message;
  EXPECT_EQ(PatchStubImage(image, FakeAdapterLibrary(StubKind::kStoredProcedure, "lib", ten), &message), 1563);
}

// A damaged or foreign template is refused as a whole, and nothing is
// written in the target.
TEST(StubPatch, ATemplateUnlikeTheLinkedOnesIsRefused) {
  std::vector<uint8_t> good = ReadTemplate(StubKind::kStoredProcedure);
  ElfTemplate elf = Read(good);
  // Gives a file offset, searching only the dynamic string table of the undamaged image. The
  // damages run on copies of that image, so offsets found here hold for them too.
  auto at = [&](const std::string& text) {
    auto found = std::search(good.begin() + elf.stringsOffset,
                             good.begin() + elf.stringsOffset + elf.stringsSize, text.begin(), text.end());
    return size_t(found - good.begin());
  };
  // Finds the file offset of the first dynamic entry with the tag, going through the program
  // headers, or 0 if there is none. Callers add 8 to step over the tag to the entry's value. Both
  // returns are size_t because the lambda's return type is deduced.
  auto dynamicTag = [&](int64_t tag) {
    Elf64_Ehdr header;
    std::memcpy(&header, good.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr segment;
      std::memcpy(&segment, good.data() + header.e_phoff + i * sizeof segment, sizeof segment);
      if (segment.p_type != PT_DYNAMIC) continue;
      for (size_t d = segment.p_offset; d < segment.p_offset + segment.p_filesz; d += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        std::memcpy(&entry, good.data() + d, sizeof entry);
        if (entry.d_tag == tag) return d;
      }
    }
    return size_t{0};
  };
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
  };
  // Each entry spoils one property and leaves the rest intact, so a refusal can be put down to it.
  // In the ELF header, byte 16 starts the file type and byte 18 the machine.
  std::vector<Damage> damages = {
      {"32-bit class", [](auto& f) { f[EI_CLASS] = ELFCLASS32; }},
      {"another machine", [](auto& f) { uint16_t machine = EM_S390; std::memcpy(f.data() + 18, &machine, 2); }},
      {"not a shared object", [](auto& f) { f[16] = ET_EXEC; }},
      {"cut short", [](auto& f) { f.resize(f.size() / 3); }},
      {"cut inside its section headers", [](auto& f) {
         Elf64_Ehdr header;
         std::memcpy(&header, f.data(), sizeof header);
         // Keeps half of what follows the start of the section headers: with headers at 600 in a
         // file of 1000 bytes, 800 remain.
         f.resize(header.e_shoff + (f.size() - header.e_shoff) / 2); }},
      {"a section past the end", [](auto& f) {
         Elf64_Ehdr header;
         std::memcpy(&header, f.data(), sizeof header);
         Elf64_Shdr last;
         const size_t at = header.e_shoff + (header.e_shnum - 1) * sizeof last;
         std::memcpy(&last, f.data() + at, sizeof last);
         // A NOBITS section takes up no bytes in the file, whatever its size. Making this one
         // PROGBITS ensures that its size counts against the file's end.
         last.sh_type = SHT_PROGBITS;
         last.sh_size = f.size();
         std::memcpy(f.data() + at, &last, sizeof last); }},
      {"section names out of range", [](auto& f) {
         // 65520 lies far beyond the section count, and differs from 0xFFFF, which ELF reserves
         // for an index stored elsewhere.
         const uint16_t index = 0xFFF0;
         std::memcpy(f.data() + offsetof(Elf64_Ehdr, e_shstrndx), &index, sizeof index); }},
      {"GNU hash table", [&](auto& f) {
         // Retagging the one DT_HASH entry both adds a GNU table and removes the SysV one; the
         // next case only removes it, by way of an unrelated tag.
         Elf64_Sxword tag = DT_GNU_HASH;
         std::memcpy(f.data() + dynamicTag(DT_HASH), &tag, sizeof tag); }},
      {"no hash table", [&](auto& f) {
         Elf64_Sxword tag = DT_DEBUG;
         std::memcpy(f.data() + dynamicTag(DT_HASH), &tag, sizeof tag); }},
      {"strings outside the file", [&](auto& f) {
         Elf64_Xword size = uint64_t(1) << 40;
         std::memcpy(f.data() + dynamicTag(DT_STRSZ) + 8, &size, sizeof size); }},
      {"entry placeholder missing", [&](auto& f) { f[at(SlotName("sub", 4))] = 'x'; }},
      {"block placeholder missing", [&](auto& f) {
         // Blocks are searched for in the whole file, not through at(), which sees only the
         // dynamic strings. Changing the first byte is enough to break the match.
         std::string block = STUB_BLOCK_PLACEHOLDER(7);
         auto found = std::search(f.begin(), f.end(), block.begin(), block.end());
         *found = '%'; }},
      {"block placeholder twice", [&](auto& f) {
         std::string block = STUB_BLOCK_PLACEHOLDER(2);
         auto found = std::search(f.begin(), f.end(), block.begin(), block.end());
         std::string three = STUB_BLOCK_PLACEHOLDER(3);
         auto other = std::search(f.begin(), f.end(), three.begin(), three.end());
         // Block 2 overwrites block 3, so one placeholder occurs twice and another is gone while
         // the file keeps its size.
         std::copy(found, found + 1024, other); }},
      {"soname missing", [&](auto& f) { f[at(KAVROMIN_SONAME) + 3] = 'Q'; }},
      {"adapter missing", [&](auto& f) { f[at(STUB_ADAPTER_NEEDED) + 3] = 'Q'; }},
      {"placeholder sharing bytes", [&](auto& f) {
         // The adapter's name made to point at the tail of the soname.
         Elf64_Xword tail = at(KAVROMIN_SONAME) - elf.stringsOffset + 3;
         // The value of DT_NEEDED counts from the start of the string table, which is why
         // stringsOffset was taken off the file offset.
         std::memcpy(f.data() + dynamicTag(DT_NEEDED) + 8, &tail, sizeof tail); }},
  };
  // Every round starts from a fresh copy and an own target directory, so no damage carries over to
  // the next.
  for (const Damage& damage : damages) {
    std::vector<uint8_t> image = good;
    damage.apply(image);
    std::string path = ScratchDirectory("template") + "/libbroken.so";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    std::string target = ScratchDirectory("target");
    std::string message;
    EXPECT_EQ(PatchInto(path, target, TwoEntries(StubKind::kStoredProcedure), &message), 1573)
        << damage.what << ": " << message;
    // rmdir refuses a directory that is not empty, so its success proves that the refused patch
    // left no file behind.
    EXPECT_EQ(std::system(("rmdir '" + target + "'").c_str()), 0) << damage.what << ": something was written";
  }
  std::string message;
  // A template that cannot be opened has its own code, 1545, distinct from the 1573 for one that
  // is read and refused.
  EXPECT_EQ(PatchInto("/nonexistent/libkavromin.so", ScratchDirectory("none"),
                             TwoEntries(StubKind::kStoredProcedure), &message), 1545);
}
