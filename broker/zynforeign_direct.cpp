/*
 * Calls a native through one fixed prototype instead of through libffi. Add gives each argument
 * the next free place among the words or the floating values, so arguments must be added in the
 * native's order. Call reads the slots into two zeroed arrays and passes both in full. Two forms
 * of the prototype exist because integer and floating results come back in different registers.
 */
#include "broker/zynforeign_direct.h"

#include <bit>
#include <cstring>

#include "foundation/zuunaligned.h"

namespace {

using Load = ZynDirectCall::Load;

// The prototype of every direct call: the words, then the floating values.
using WordEntry = uint64_t (*)(uint64_t, ...);
using FloatingEntry = double (*)(uint64_t, ...);

template <class T>
uint64_t Widened(const void* slot) {
  // Going through int64_t extends the sign: an int8_t of -1 becomes a word with all 64 bits set.
  return static_cast<uint64_t>(static_cast<int64_t>(ReadUnaligned<T>(slot)));
}

bool IsFloating(Load load) {
  return load == Load::Float || load == Load::Double || load == Load::WidenedFloat;
}

uint64_t WordOf(Load load, void* slot) {
  if (load == Load::SlotItself) return reinterpret_cast<uintptr_t>(slot);
  if (slot == nullptr) return 0;
  switch (load) {
    case Load::Int8: return Widened<int8_t>(slot);
    case Load::UInt8: return ReadUnaligned<uint8_t>(slot);
    case Load::Int16: return Widened<int16_t>(slot);
    case Load::UInt16: return ReadUnaligned<uint16_t>(slot);
    case Load::Int32: return Widened<int32_t>(slot);
    case Load::UInt32: return ReadUnaligned<uint32_t>(slot);
    default: return ReadUnaligned<uint64_t>(slot);
  }
}

// The bits a floating value takes in its vector register: a float fills
// the low four bytes.
double FloatingOf(Load load, const void* slot) {
  if (slot == nullptr) return 0.0;
  switch (load) {
    // The bits are kept, not converted: 1.0f is 0x3F800000 and lands in the low half of the
    // double.
    case Load::Float: return std::bit_cast<double>(uint64_t{ReadUnaligned<uint32_t>(slot)});
    case Load::WidenedFloat: return ReadUnaligned<float>(slot);
    default: return ReadUnaligned<double>(slot);
  }
}

}  // namespace

bool ZynDirectCall::Available() {
#if defined(__x86_64__) && defined(__linux__)
  return true;
#else
  return false;
#endif
}

bool ZynDirectCall::Add(Load load, uint32_t slot) {
  if (!Available()) return false;
  const bool floating = IsFloating(load);
  uint32_t& used = floating ? floats_ : words_;
  // With all 12 words taken, a thirteenth is refused and no step is recorded.
  if (used == (floating ? kFloats : kWords)) return false;
  steps_.push_back(Step{load, floating, static_cast<uint8_t>(used++), slot});
  return true;
}

// The native's own type is not the prototype's: the sanitizer's check of
// the function type would refuse every call.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
void ZynDirectCall::Call(void* entry, void* const* slots, void* storage, size_t resultSize) const {
  uint64_t w[kWords] = {};
  double f[kFloats] = {};
  for (const Step& step : steps_) {
    void* slot = slots[step.slot];
    if (step.floating) f[step.position] = FloatingOf(step.load, slot);
    else w[step.position] = WordOf(step.load, slot);
  }
  if (result_ == Result::Floating) {
    const double answer = reinterpret_cast<FloatingEntry>(entry)(
        w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11],
        f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    if (storage != nullptr) std::memcpy(storage, &answer, resultSize);
    return;
  }
  const uint64_t answer = reinterpret_cast<WordEntry>(entry)(
      w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11],
      f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
  // On x86-64 the low bytes come first, so copying 2 bytes of the word stores a 16-bit result
  // correctly.
  if (storage != nullptr && result_ == Result::Word) std::memcpy(storage, &answer, resultSize);
}
