#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "buildsvc/elftemplate.h"

// The placeholders of the stub templates (shared objects) and the stub
// objects (relocatable objects): found by their content, each exactly once,
// and overwritten in place.

enum class StubKind {
  kStoredProcedure,  // the templates KAVROMIN
  kUserFunction,     // the templates ZELTRODA
};

// Slot k's entry-name placeholder (a stub object has slot 1 only).
std::string StubSlotName(StubKind kind, int slot);
// Slot k's block as the template holds it: its text, then NULs to 1024
// bytes.
std::string StubSlotBlock(int slot);

// The message of a failure code: its detail (the reason) first, on a line
// of its own, then the code's text; the code.
int PatchFailure(int code, const std::string& detail, std::string* message);

// A string the patch overwrites: where it lies in the string table and how
// many bytes it may take (its length; a name slot takes its NUL's place
// too).
struct Placeholder {
  uint64_t offset = 0;
  size_t room = 0;
};

class PlaceholderPatch {
public:
  PlaceholderPatch(std::vector<uint8_t>& image, const ElfLayout& elf) : image_(image), elf_(elf) {}

  // The one reference to the text among the given string offsets, which
  // shares its bytes with no other name; false when the text is not there,
  // is there twice, or overlaps another name.
  bool FindOnce(const std::string& text, const std::vector<uint64_t>& candidates, Placeholder* found,
                std::string* why) const;
  // The one copy of the block in the writable ranges.
  bool FindBlock(const std::string& block, uint64_t* offset, std::string* why) const;

  // The text over the placeholder, NUL-padded to its room.
  void WriteString(const Placeholder& at, std::string_view text);
  // The block over the 1024 bytes at the offset, NUL-padded.
  void WriteBlock(uint64_t offset, const std::string& block);

  // The name offsets of the symbols, in order.
  std::vector<uint64_t> SymbolNames() const;

private:
  std::vector<uint8_t>& image_;
  const ElfLayout& elf_;
};
