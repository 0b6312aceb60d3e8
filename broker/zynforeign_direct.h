#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A native called without libffi where its C signature allows: every value
// an integer, a pointer, a float or a double, a fixed argument list, no
// structure by value, and a result in a register or none. On x86-64
// System V the integer-class values of such a call fill the integer
// registers and then the stack, a word each, in their order, the floating
// values the vector registers in theirs, and a native ignores the words it
// does not take. So one prototype serves every such signature: it passes
// kWords words and kFloats floating values, the native's own first and
// zeros after them. That spares the per-call classification libffi makes
// of each argument. The prototype is variadic, so the caller also tells
// the vector-register count that a variadic native reads.
//
// Elsewhere, and for any other signature, nothing is planned and the
// caller keeps to libffi.
class ZynDirectCall {
public:
  static constexpr uint32_t kWords = 12;
  static constexpr uint32_t kFloats = 8;

  // How one argument is taken from its slot (a null slot gives zeros).
  enum class Load : uint8_t {
    Int8, UInt8, Int16, UInt16, Int32, UInt32,  // widened as C widens them
    Word,                                       // 8 bytes: a pointer
    SlotItself,                                 // the slot pointer
    Float,                                      // a float in its vector register
    Double,
    WidenedFloat,                               // a float passed as a double
  };
  // Where the native's result comes back.
  enum class Result : uint8_t { None, Word, Floating };

  // Whether calls go direct on this platform at all.
  static bool Available();

  // Adds the next argument, taken from slot `slot`; false when it does not
  // fit the prototype (the call then stays with libffi).
  bool Add(Load load, uint32_t slot);
  void SetResult(Result result) { result_ = result; }

  // Calls the native at `entry` with the values its slots point at; the
  // first `resultSize` bytes of its result go to `storage` when given.
  void Call(void* entry, void* const* slots, void* storage, size_t resultSize) const;

private:
  struct Step {
    Load load;
    bool floating;
    uint8_t position;  // in the words, or in the floating values
    uint32_t slot;
  };
  std::vector<Step> steps_;
  uint32_t words_ = 0;
  uint32_t floats_ = 0;
  Result result_ = Result::None;
};
