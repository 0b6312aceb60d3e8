/*
 * Keeps each BSTR in one malloc block: a 32-bit byte length, the text, a 2-byte NUL. Callers hold
 * the address of the text, 4 bytes into the block, so freeing and measuring step back through
 * BlockOf first. The live count rises only after an allocation has succeeded and falls with each
 * free of a non-NULL string.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/oleauto.h"

namespace {

constexpr size_t kPrefixBytes = sizeof(uint32_t);
constexpr size_t kMaxByteLength = 0x7FFFFFFF;

std::atomic<int64_t> g_liveStrings{0};

char* BlockOf(BSTR text) { return reinterpret_cast<char*>(text) - kPrefixBytes; }

}  // namespace

BSTR SysAllocStringLen(const char16_t* text, uint32_t length) {
  size_t bytes = size_t{length} * sizeof(char16_t);
  if (bytes > kMaxByteLength) return nullptr;
  // For "ab" this is 4 + 4 + 2 = 10 bytes; the prefix holds 4, leaving out the NUL.
  char* block = static_cast<char*>(std::malloc(kPrefixBytes + bytes + sizeof(char16_t)));
  if (!block) return nullptr;
  uint32_t prefix = static_cast<uint32_t>(bytes);
  std::memcpy(block, &prefix, kPrefixBytes);
  BSTR result = reinterpret_cast<BSTR>(block + kPrefixBytes);
  if (text)
    std::memcpy(result, text, bytes);
  else
    std::memset(result, 0, bytes);
  result[length] = u'\0';
  ++g_liveStrings;
  return result;
}

BSTR SysAllocString(const char16_t* text) {
  if (!text) return nullptr;
  size_t length = 0;
  while (text[length]) ++length;
  if (length > UINT32_MAX) return nullptr;
  return SysAllocStringLen(text, static_cast<uint32_t>(length));
}

void SysFreeString(BSTR text) {
  if (!text) return;
  std::free(BlockOf(text));
  --g_liveStrings;
}

uint32_t SysStringLen(BSTR text) {
  if (!text) return 0;
  uint32_t bytes;
  // The length comes from the prefix, so text with NULs inside keeps its full length.
  std::memcpy(&bytes, BlockOf(text), kPrefixBytes);
  return bytes / sizeof(char16_t);
}

int64_t SysLiveStringCount() { return g_liveStrings.load(); }
