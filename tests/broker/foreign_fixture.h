#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "broker/zyncodeword.h"
#include "broker/zynforeign.h"
#include "platform/dynlib.h"

// A symbol of the test library of natives, opened once for the binary.
inline void* ForeignTestSymbol(const char* name) {
  static void* library = PlatformLibraryOpen(ZYN_FOREIGN_TEST_LIBRARY);
  void* symbol = library != nullptr ? PlatformLibrarySymbol(library, name) : nullptr;
  EXPECT_NE(symbol, nullptr) << name;
  return symbol;
}

// Calls the natives of the test library.
class ForeignTest : public ::testing::Test {
protected:

  static void* Entry(const char* name) { return ForeignTestSymbol(name); }

  // Calls a native whose slots point at the given values; the answer is
  // the native error number.
  static int32_t Call(const char* name, std::vector<uint32_t> codes, std::vector<void*> slots,
                      uint16_t flags, uint32_t returnCode, void* result,
                      uint32_t fixedCount = ZynNotVariadic) {
    return ZynInvokeForeign(Entry(name), codes.data(), slots.data(),
                            static_cast<uint32_t>(codes.size()), flags, returnCode, result,
                            fixedCount);
  }

  // A result buffer filled with a marker, so a result written too wide shows.
  struct Marked {
    alignas(16) unsigned char bytes[64];
    Marked() { std::memset(bytes, 0xA5, sizeof bytes); }
    template <class T>
    T As() const {
      T value;
      std::memcpy(&value, bytes, sizeof value);
      return value;
    }
    bool UntouchedFrom(size_t offset) const {
      for (size_t i = offset; i < sizeof bytes; ++i)
        if (bytes[i] != 0xA5) return false;
      return true;
    }
  };
};

template <class T>
uint32_t BlockOf() {
  return ZynBlockCodeWord(sizeof(T), alignof(T));
}
