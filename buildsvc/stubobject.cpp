/*
 * Fills in the single slot of a stub object with one entry's name and block. Both placeholders are
 * located before either is written.
 */
#include "buildsvc/stubobject.h"

#include "buildsvc/elfobject.h"
#include "buildsvc/placeholderpatch.h"
#include "foundation/bimessagenumbers.h"
#include "stubs/stubslots.h"

int PatchStubObject(std::vector<uint8_t>& image, StubKind kind, const StubEntry& entry,
                    std::string* message) {
  ElfLayout elf;
  std::string why;
  if (!ReadElfObject(image, &elf, &why)) return PatchFailure(kMsgStubTemplateInvalid, why, message);
  PlaceholderPatch patch(image, elf);
  Placeholder name;
  uint64_t block = 0;
  if (!patch.FindOnce(StubSlotName(kind, 1), patch.SymbolNames(), &name, &why) ||
      !patch.FindBlock(StubSlotBlock(1), &block, &why))
    return PatchFailure(kMsgStubTemplateInvalid, why, message);
  // The room is set to the longest name StubLibraryProblem accepts, whatever the length of the
  // placeholder's text, leaving a byte for the closing NUL.
  name.room = STUB_ENTRY_NAME_SIZE - 1;
  patch.WriteString(name, entry.name);
  patch.WriteBlock(block, entry.block);
  return 0;
}
