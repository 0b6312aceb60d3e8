#include "buildsvc/stubpatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "buildsvc/elftemplate.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "platform/file_replace.h"
#include "stubs/stubslots.h"

namespace {

// The refusal's text with its reason.
std::string BuildRefusal(const std::string& why) {
  std::string text = RVNVGetMsg(kMsgBuildRefused, nullptr);
  size_t at = text.find("%s");
  return at == std::string::npos ? text : text.replace(at, 2, why);
}

int Fail(int code, const std::string& detail, std::string* message) {
  *message = RVNVGetMsg(code, nullptr);
  if (!detail.empty()) *message += " (" + detail + ")";
  return code;
}

std::string SlotName(StubKind kind, int slot) {
  return std::string(kind == StubKind::kStoredProcedure ? KAVROMIN_NAME_PREFIX : ZELTRODA_NAME_PREFIX) +
         char('0' + slot) + STUB_TEXT(STUB_NAME_DIGITS);
}

std::string SlotBlock(int slot) {
  std::string block = STUB_BLOCK_PLACEHOLDER_PREFIX;
  block += char('0' + slot);
  block.resize(STUB_BLOCK_SIZE, '\0');
  return block;
}

// A dynamic string the patcher overwrites: where it lies and how many
// bytes it may take (its length; a name slot takes its NUL's place too).
struct Placeholder {
  uint64_t offset = 0;
  size_t room = 0;
};

class TemplatePatch {
public:
  TemplatePatch(std::vector<uint8_t>& image, const ElfTemplate& elf) : image_(image), elf_(elf) {}

  std::string_view Strings() const {
    return {reinterpret_cast<const char*>(image_.data() + elf_.stringsOffset), elf_.stringsSize};
  }

  // The one reference to the text among the given string offsets, which
  // shares its bytes with no other dynamic string; false when the text is
  // not there, is there twice, or overlaps another name.
  bool FindOnce(const std::string& text, const std::vector<uint64_t>& candidates,
                Placeholder* found, std::string* why) const {
    std::string_view strings = Strings();
    size_t occurrences = 0;
    for (size_t at = strings.find(text); at != std::string_view::npos; at = strings.find(text, at + 1))
      ++occurrences;
    int64_t offset = -1;
    for (uint64_t candidate : candidates) {
      const char* name = ElfStringAt(image_, elf_, candidate);
      if (name == nullptr || text != name) continue;
      if (offset >= 0 && uint64_t(offset) != candidate) occurrences = 2;
      offset = static_cast<int64_t>(candidate);
    }
    if (offset < 0 || occurrences != 1) {
      *why = "\"" + text + "\" " + (offset < 0 ? "is missing" : "occurs more than once");
      return false;
    }
    uint64_t end = uint64_t(offset) + text.size();
    for (uint64_t reference : elf_.stringReferences) {
      if (reference == uint64_t(offset)) continue;
      uint64_t referenceEnd = reference + std::strlen(ElfStringAt(image_, elf_, reference));
      if (reference <= end && referenceEnd >= uint64_t(offset)) {
        *why = "\"" + text + "\" shares its bytes with another name";
        return false;
      }
    }
    found->offset = uint64_t(offset);
    found->room = text.size();
    return true;
  }

  // The one copy of the block in the writable segments.
  bool FindBlock(const std::string& block, uint64_t* offset, std::string* why) const {
    int count = 0;
    for (const auto& [first, last] : elf_.writableRanges) {
      auto begin = image_.begin() + first;
      auto end = image_.begin() + last;
      for (auto at = std::search(begin, end, block.begin(), block.end()); at != end;
           at = std::search(at + 1, end, block.begin(), block.end())) {
        *offset = uint64_t(at - image_.begin());
        ++count;
      }
    }
    if (count == 1) return true;
    *why = "block placeholder \"" + std::string(block.c_str()) + "\" " +
           (count == 0 ? "is missing" : "occurs more than once");
    return false;
  }

  void WriteString(const Placeholder& at, std::string_view text) {
    char* target = reinterpret_cast<char*>(image_.data() + elf_.stringsOffset + at.offset);
    std::memset(target, 0, at.room);
    std::memcpy(target, text.data(), text.size());
  }

  void WriteBlock(uint64_t offset, const std::string& block) {
    std::memset(image_.data() + offset, 0, STUB_BLOCK_SIZE);
    std::memcpy(image_.data() + offset, block.data(), block.size());
  }

private:
  std::vector<uint8_t>& image_;
  const ElfTemplate& elf_;
};

std::string CheckRequest(const StubLibrary& library) {
  if (library.entries.empty() || library.entries.size() > STUB_SLOT_COUNT)
    return "a library holds 1 to " + std::to_string(STUB_SLOT_COUNT) + " entries";
  if (library.name.empty() || library.name.size() > 8) return "a library name has 1 to 8 characters";
  if (library.runpath.empty() || library.runpath.size() > STUB_RUNPATH_ROOM)
    return "the dll directory is empty or longer than " + std::to_string(STUB_RUNPATH_ROOM) + " bytes";
  for (size_t i = 0; i < library.entries.size(); ++i) {
    const StubEntry& entry = library.entries[i];
    if (entry.name.empty() || entry.name.size() >= STUB_ENTRY_NAME_SIZE ||
        entry.name.find('\0') != std::string::npos)
      return "entry name \"" + entry.name + "\" is empty or longer than 63 bytes";
    if (entry.block.size() >= STUB_BLOCK_SIZE) return "the block of " + entry.name + " is too long";
    for (size_t j = 0; j < i; ++j)
      if (library.entries[j].name == entry.name) return "entry " + entry.name + " is named twice";
  }
  return {};
}

// Looks every entry up as the dynamic loader does.
bool EntriesResolve(const std::vector<uint8_t>& image, const StubLibrary& library,
                    const std::vector<uint32_t>& slotSymbols, std::string* why) {
  ElfTemplate elf;
  if (!ReadElfTemplate(image, &elf, why)) return false;
  for (size_t i = 0; i < library.entries.size(); ++i) {
    const std::string& name = library.entries[i].name;
    int64_t found = ElfLookUp(image, elf, name.c_str());
    if (found != int64_t(slotSymbols[i]) || ElfSymbolAt(image, elf, uint32_t(found)).section == 0) {
      *why = "entry " + name + " does not resolve";
      return false;
    }
  }
  return true;
}

}  // namespace

int PatchStubImage(std::vector<uint8_t>& image, const StubLibrary& library, std::string* message) {
  std::string why = CheckRequest(library);
  if (!why.empty()) {
    *message = BuildRefusal(why);
    return kMsgBuildRefused;
  }
  ElfTemplate elf;
  if (!ReadElfTemplate(image, &elf, &why)) return Fail(kMsgStubTemplateInvalid, why, message);
  TemplatePatch patch(image, elf);
  bool procedure = library.kind == StubKind::kStoredProcedure;
  Placeholder soname, adapter, runpath;
  std::vector<uint64_t> sonames, runpaths;
  if (elf.soname >= 0) sonames.push_back(uint64_t(elf.soname));
  if (elf.runpath >= 0) runpaths.push_back(uint64_t(elf.runpath));
  if (!patch.FindOnce(procedure ? KAVROMIN_SONAME : ZELTRODA_SONAME, sonames, &soname, &why) ||
      !patch.FindOnce(STUB_ADAPTER_NEEDED, elf.needed, &adapter, &why))
    return Fail(kMsgStubTemplateInvalid, why, message);
  const char* runpathText = elf.runpath >= 0 ? ElfStringAt(image, elf, uint64_t(elf.runpath)) : nullptr;
  if (runpathText == nullptr || std::strlen(runpathText) != STUB_RUNPATH_ROOM ||
      !patch.FindOnce(runpathText, runpaths, &runpath, &why))
    return Fail(kMsgStubTemplateInvalid, runpathText == nullptr ? "no run path" : why, message);
  // The symbols of the nine slots and their names and blocks.
  std::vector<uint64_t> symbolNames;
  for (uint32_t index = 0; index < elf.symbolCount; ++index)
    symbolNames.push_back(ElfSymbolAt(image, elf, index).name);
  Placeholder names[STUB_SLOT_COUNT];
  uint32_t symbols[STUB_SLOT_COUNT];
  uint64_t blocks[STUB_SLOT_COUNT];
  for (int slot = 0; slot < STUB_SLOT_COUNT; ++slot) {
    if (!patch.FindOnce(SlotName(library.kind, slot + 1), symbolNames, &names[slot], &why) ||
        !patch.FindBlock(SlotBlock(slot + 1), &blocks[slot], &why))
      return Fail(kMsgStubTemplateInvalid, why, message);
    symbols[slot] = uint32_t(std::find(symbolNames.begin(), symbolNames.end(), names[slot].offset) -
                             symbolNames.begin());
    names[slot].room = STUB_ENTRY_NAME_SIZE - 1;
  }
  patch.WriteString(soname, "lib" + library.name + ".so");
  patch.WriteString(adapter, library.userDebugging ? STUB_ADAPTER_NEEDED : STUB_ADAPTER_NEEDED_BUILT);
  patch.WriteString(runpath, library.runpath);
  std::vector<uint32_t> used;
  for (int slot = 0; slot < STUB_SLOT_COUNT; ++slot) {
    bool inUse = size_t(slot) < library.entries.size();
    patch.WriteString(names[slot], inUse ? std::string_view(library.entries[slot].name) : "");
    if (inUse) {
      patch.WriteBlock(blocks[slot], library.entries[slot].block);
      used.push_back(symbols[slot]);
    }
  }
  ElfRebuildHash(image, elf);
  if (!EntriesResolve(image, library, used, &why)) return Fail(kMsgLibraryNotBuilt, why, message);
  return 0;
}

int PatchStubLibrary(const std::string& templatePath, const std::string& targetDirectory,
                     const StubLibrary& library, std::string* message) {
  int file = open(templatePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return Fail(kMsgStubTemplateMissing, templatePath, message);
  struct stat status;
  std::vector<uint8_t> image;
  bool read = fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
              uint64_t(status.st_size) <= kStubTemplateLimit;
  if (read) {
    image.resize(size_t(status.st_size));
    read = pread(file, image.data(), image.size(), 0) == ssize_t(image.size());
  }
  close(file);
  if (!read) return Fail(kMsgStubTemplateInvalid, "the template cannot be read whole or is over 4 MiB", message);
  int result = PatchStubImage(image, library, message);
  if (result != 0) return result;
  std::string why;
  int directory = OpenTargetDirectory(targetDirectory, &why);
  if (directory < 0) return Fail(kMsgLibraryProtected, why, message);
  bool renameRefused = false;
  bool written = ReplaceFileIn(directory, "lib" + library.name + ".so", image.data(), image.size(),
                               0755, &why, &renameRefused);
  close(directory);
  if (!written) return Fail(renameRefused ? kMsgLibraryProtected : kMsgLibraryNotBuilt, why, message);
  return 0;
}
