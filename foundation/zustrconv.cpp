/*
 * Turns narrow text into wide text and back, either into a block the caller owns or into a ring
 * slot that a later call overwrites. The Dup functions measure the text, copy it with its
 * terminator and throw when no memory is had. The Temp functions park a string object in the ring
 * of its type, which keeps the returned pointer alive.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "foundation/zualloc.h"
#include "foundation/zustring.h"
#include "platform/codepage.h"

// Conversions between narrow and wide text as heap copies and as rings of
// temporaries.

namespace {

constexpr int kRingSlots = 16;

// The rings take no lock. Like the unit locks and the message catalog they
// are never destroyed, since destructors that run during exit still convert.
template <class Text>
struct Ring {
  Text slots[kRingSlots];
  int next = 0;

  const auto* Fill(Text text) {
    Text& slot = slots[next];
    // Slots are reused in turn: the 17th call is back at slot 0 and replaces the text the first
    // call returned.
    next = (next + 1) % kRingSlots;
    slot = text;
    return slot.Text();
  }
};

template <class Text>
Ring<Text>& TheRing() {
  static Ring<Text>* ring = new Ring<Text>;
  return *ring;
}

void* AllocateOrThrow(size_t bytes) {
  // The size is checked before the cast, which would otherwise wrap a huge size to a small block.
  void* memory = bytes <= UINT32_MAX ? ZuMalloc(static_cast<uint32_t>(bytes)) : nullptr;
  if (!memory) throw std::bad_alloc();
  return memory;
}

}  // namespace

char* ZuWideToNarrowDup(const char16_t* wide) {
  if (!wide) return nullptr;
  size_t units = std::char_traits<char16_t>::length(wide);
  std::string narrow = CodePageFromUtf16(std::u16string_view(wide, units));
  // Leaves room for the widest characters, not just the result: 3 units in a code page of up to 2
  // bytes get at least 8 bytes.
  size_t bytes = std::max((units + 1) * CodePageMaxCharLen(), narrow.size() + 1);
  char* copy = static_cast<char*>(AllocateOrThrow(bytes));
  memcpy(copy, narrow.c_str(), narrow.size() + 1);
  return copy;
}

char16_t* ZuNarrowToWideDup(const char* text) {
  if (!text) return nullptr;
  size_t bytes = strlen(text);
  std::u16string wide = CodePageToUtf16(std::string_view(text, bytes));
  size_t units = std::max(bytes, wide.size()) + 1;
  auto* copy = static_cast<char16_t*>(AllocateOrThrow(units * sizeof(char16_t)));
  std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, copy);
  return copy;
}

char16_t* ZuWStrDup(const char16_t* wide) {
  if (!wide) return nullptr;
  size_t units = std::char_traits<char16_t>::length(wide) + 1;
  auto* copy = static_cast<char16_t*>(AllocateOrThrow(units * sizeof(char16_t)));
  std::copy(wide, wide + units, copy);
  return copy;
}

const char* ZuWideToNarrowTemp(const char16_t* wide) {
  return TheRing<ZuString>().Fill(ZuString(wide));
}

const char16_t* ZuNarrowToWideTemp(const char* text) {
  return TheRing<ZuWString>().Fill(ZuWString(text));
}
