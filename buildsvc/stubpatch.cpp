/*
 * Makes a procedure library by overwriting placeholders in a prebuilt ELF template.
 * PatchStubLibrary reads the template and passes it to PatchStubImage, which checks the request,
 * locates the placeholders, writes the values, rebuilds the symbol hash and looks the entries up
 * again. The linker path shares the request check and the file reader.
 */
#include "buildsvc/stubpatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "buildsvc/buildreply.h"
#include "buildsvc/elftemplate.h"
#include "foundation/bimessagenumbers.h"
#include "stubs/stubslots.h"

// Returns the first problem found, or an empty string when the library can be made.
std::string StubLibraryProblem(const StubLibrary& library) {
  if (library.entries.empty() || library.entries.size() > STUB_SLOT_COUNT)
    return "a library holds 1 to " + std::to_string(STUB_SLOT_COUNT) + " entries";
  if (library.name.empty() || library.name.size() > 8) return "a library name has 1 to 8 characters";
  if (library.runpath.empty() || library.runpath.size() > STUB_RUNPATH_ROOM)
    return "the dll directory is empty or longer than " + std::to_string(STUB_RUNPATH_ROOM) + " bytes";
  for (size_t i = 0; i < library.entries.size(); ++i) {
    const StubEntry& entry = library.entries[i];
    // A NUL inside a name would cut it short wherever it is read as a C string, as in the lookup
    // by name.
    if (entry.name.empty() || entry.name.size() >= STUB_ENTRY_NAME_SIZE ||
        entry.name.find('\0') != std::string::npos)
      return "entry name \"" + entry.name + "\" is empty or longer than 63 bytes";
    if (entry.block.size() >= STUB_BLOCK_SIZE) return "the block of " + entry.name + " is too long";
    // Comparing with the earlier names is enough to meet each pair once. Two entries of one name
    // could not both be found by lookup.
    for (size_t j = 0; j < i; ++j)
      if (library.entries[j].name == entry.name) return "entry " + entry.name + " is named twice";
  }
  return {};
}

namespace {

// Looks every entry up as the dynamic loader does.
bool EntriesResolve(const std::vector<uint8_t>& image, const StubLibrary& library,
                    const std::vector<uint32_t>& slotSymbols, std::string* why) {
  // The image is parsed again because its names and hash have changed since the first reading.
  ElfTemplate elf;
  if (!ReadElfTemplate(image, &elf, why)) return false;
  for (size_t i = 0; i < library.entries.size(); ++i) {
    const std::string& name = library.entries[i].name;
    int64_t found = ElfLookUp(image, elf, name.c_str());
    // Both sides are compared as 64-bit values, so a negative "not found" cannot equal a symbol
    // index, and the symbol is read only after a match. Finding the name at another symbol than
    // its slot's is a failure too.
    if (found != int64_t(slotSymbols[i]) || ElfSymbolAt(image, elf, uint32_t(found)).section == 0) {
      *why = "entry " + name + " does not resolve";
      return false;
    }
  }
  return true;
}

}  // namespace

int PatchStubImage(std::vector<uint8_t>& image, const StubLibrary& library, std::string* message) {
  std::string why = StubLibraryProblem(library);
  if (!why.empty()) {
    *message = RefusalText(why);
    return kMsgBuildRefused;
  }
  ElfTemplate elf;
  if (!ReadElfTemplate(image, &elf, &why)) return PatchFailure(kMsgStubTemplateInvalid, why, message);
  PlaceholderPatch patch(image, elf);
  bool procedure = library.kind == StubKind::kStoredProcedure;
  Placeholder soname, adapter, runpath;
  std::vector<uint64_t> sonames, runpaths;
  // A negative offset means that the template has no such entry, and the list of candidates stays
  // empty.
  if (elf.soname >= 0) sonames.push_back(uint64_t(elf.soname));
  if (elf.runpath >= 0) runpaths.push_back(uint64_t(elf.runpath));
  // The expected library name depends on the kind, so a template of the other kind is refused
  // here.
  if (!patch.FindOnce(procedure ? KAVROMIN_SONAME : ZELTRODA_SONAME, sonames, &soname, &why) ||
      !patch.FindOnce(STUB_ADAPTER_NEEDED, elf.needed, &adapter, &why))
    return PatchFailure(kMsgStubTemplateInvalid, why, message);
  const char* runpathText = elf.runpath >= 0 ? ElfStringAt(image, elf, uint64_t(elf.runpath)) : nullptr;
  // The template's run path must fill its room exactly, which ensures that a directory of up to
  // STUB_RUNPATH_ROOM bytes fits over it.
  if (runpathText == nullptr || std::strlen(runpathText) != STUB_RUNPATH_ROOM ||
      !patch.FindOnce(runpathText, runpaths, &runpath, &why))
    return PatchFailure(kMsgStubTemplateInvalid, runpathText == nullptr ? "no run path" : why, message);
  // The symbols of the nine slots and their names and blocks.
  std::vector<uint64_t> symbolNames = patch.SymbolNames();
  Placeholder names[STUB_SLOT_COUNT];
  uint32_t symbols[STUB_SLOT_COUNT];
  uint64_t blocks[STUB_SLOT_COUNT];
  for (int slot = 0; slot < STUB_SLOT_COUNT; ++slot) {
    if (!patch.FindOnce(StubSlotName(library.kind, slot + 1), symbolNames, &names[slot], &why) ||
        !patch.FindBlock(StubSlotBlock(slot + 1), &blocks[slot], &why))
      return PatchFailure(kMsgStubTemplateInvalid, why, message);
    // A name's position in the list is its symbol's index: with name offsets 0, 17 and 40, a slot
    // name at 40 belongs to symbol 2.
    symbols[slot] = uint32_t(std::find(symbolNames.begin(), symbolNames.end(), names[slot].offset) -
                             symbolNames.begin());
    names[slot].room = STUB_ENTRY_NAME_SIZE - 1;
  }
  // Writing starts once all placeholders are found, so a template of the wrong shape is refused
  // before it is changed.
  patch.WriteString(soname, "lib" + library.name + ".so");
  patch.WriteString(adapter, library.userDebugging ? STUB_ADAPTER_NEEDED : STUB_ADAPTER_NEEDED_BUILT);
  patch.WriteString(runpath, library.runpath);
  std::vector<uint32_t> used;
  for (int slot = 0; slot < STUB_SLOT_COUNT; ++slot) {
    bool inUse = size_t(slot) < library.entries.size();
    // Slots beyond the entries get an empty name so that their placeholder names disappear; with
    // two entries, slots 0 and 1 are filled and the rest emptied. The blocks of unused slots are
    // left alone.
    patch.WriteString(names[slot], inUse ? std::string_view(library.entries[slot].name) : "");
    if (inUse) {
      patch.WriteBlock(blocks[slot], library.entries[slot].block);
      used.push_back(symbols[slot]);
    }
  }
  // The hash depends on the symbol names, so it is rebuilt after the last rename and before the
  // lookup that checks it.
  ElfRebuildHash(image, elf);
  if (!EntriesResolve(image, library, used, &why)) return PatchFailure(kMsgLibraryNotBuilt, why, message);
  return 0;
}

int ReadStubTemplate(const std::string& path, std::vector<uint8_t>* image, std::string* message) {
  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A failed open gives this code whatever its cause, with the path as the text.
  if (file < 0) return PatchFailure(kMsgStubTemplateMissing, path, message);
  struct stat status;
  // Type and size are checked before the buffer is sized, so a directory or an oversized file is
  // not read.
  bool read = fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
              uint64_t(status.st_size) <= kStubTemplateLimit;
  if (read) {
    image->resize(size_t(status.st_size));
    // A short read counts as a failure, since a partial image must not be patched.
    read = pread(file, image->data(), image->size(), 0) == ssize_t(image->size());
  }
  close(file);
  if (!read) return PatchFailure(kMsgStubTemplateInvalid, "the template cannot be read whole or is over 4 MiB", message);
  return 0;
}

int PatchStubLibrary(const std::string& templatePath, const StubLibrary& library, std::vector<uint8_t>* image,
                     std::string* message) {
  // The image is patched in place, and a failure can leave it partly changed: the caller may use
  // it only when the result is 0.
  int result = ReadStubTemplate(templatePath, image, message);
  if (result == 0) result = PatchStubImage(*image, library, message);
  return result;
}
