/*
 * Finds placeholder names and blocks in a stub's bytes and overwrites them without moving
 * anything. The finders demand a single match and return an offset, which the writers then use on
 * the same image, held by reference and so changed for the caller. Name offsets count from the
 * string table, block offsets from the start of the file. Writing a name leaves the hash table as
 * it was, so a template needs ElfRebuildHash afterwards.
 */
#include "buildsvc/placeholderpatch.h"

#include <algorithm>
#include <cstring>

#include "foundation/bierrmsg.h"
#include "stubs/stubslots.h"

std::string StubSlotName(StubKind kind, int slot) {
  // The slot becomes a single character, so it must be from 0 to 9.
  return std::string(kind == StubKind::kStoredProcedure ? KAVROMIN_NAME_PREFIX : ZELTRODA_NAME_PREFIX) +
         char('0' + slot) + STUB_TEXT(STUB_NAME_DIGITS);
}

std::string StubSlotBlock(int slot) {
  std::string block = STUB_BLOCK_PLACEHOLDER_PREFIX;
  block += char('0' + slot);
  block.resize(STUB_BLOCK_SIZE, '\0');
  return block;
}

int PatchFailure(int code, const std::string& detail, std::string* message) {
  *message = (detail.empty() ? "" : detail + "\n") + RVNVGetMsg(code, nullptr);
  return code;
}

bool PlaceholderPatch::FindOnce(const std::string& text, const std::vector<uint64_t>& candidates,
                                Placeholder* found, std::string* why) const {
  std::string_view strings(reinterpret_cast<const char*>(image_.data() + elf_.stringsOffset), elf_.stringsSize);
  size_t occurrences = 0;
  // Searches the whole table, so a copy inside a longer string counts as well.
  for (size_t at = strings.find(text); at != std::string_view::npos; at = strings.find(text, at + 1))
    ++occurrences;
  int64_t offset = -1;
  for (uint64_t candidate : candidates) {
    const char* name = ElfStringAt(image_, elf_, candidate);
    if (name == nullptr || text != name) continue;
    // Several candidates may hold the same offset; only a different one makes the text ambiguous.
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
    // Both ends include the NUL. For 8 bytes of text at 100, a name starting at 108 is refused and
    // one at 109 accepted, as is one whose NUL is at 99.
    if (reference <= end && referenceEnd >= uint64_t(offset)) {
      *why = "\"" + text + "\" shares its bytes with another name";
      return false;
    }
  }
  found->offset = uint64_t(offset);
  found->room = text.size();
  return true;
}

bool PlaceholderPatch::FindBlock(const std::string& block, uint64_t* offset, std::string* why) const {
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

// The text must not exceed the room, since the copy takes its length from the text.
void PlaceholderPatch::WriteString(const Placeholder& at, std::string_view text) {
  char* target = reinterpret_cast<char*>(image_.data() + elf_.stringsOffset + at.offset);
  std::memset(target, 0, at.room);
  std::memcpy(target, text.data(), text.size());
}

void PlaceholderPatch::WriteBlock(uint64_t offset, const std::string& block) {
  std::memset(image_.data() + offset, 0, STUB_BLOCK_SIZE);
  std::memcpy(image_.data() + offset, block.data(), block.size());
}

// Symbol 0 is included, so a position in the result equals the symbol's index.
std::vector<uint64_t> PlaceholderPatch::SymbolNames() const {
  std::vector<uint64_t> names;
  for (uint32_t index = 0; index < elf_.symbolCount; ++index) names.push_back(ElfSymbolAt(image_, elf_, index).name);
  return names;
}
