/*
 * At compile time the code builds a table with one recorder function per built-in slot, null where
 * the slot's shape is not plain. The test walks that table, swaps each recorder in for the slot's
 * routine, pushes arguments made from the kind and position, and calls the slot. The recorder
 * appends what it received to g_log and returns a canned result, so the log and the popped result
 * can be compared with strings computed from the same kinds. g_log and the cell stack are shared
 * by all slots and must be reset before each call.
 */
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "interpreter/bibuiltin_forms.h"
#include "interpreter/bievsupport.h"
#include "tests/interpreter/test_builtin_fixture.h"

// Every slot of the plain shape, driven by its declared value kinds: a
// recording routine of the slot's own type is registered, the arguments are
// pushed last first, and the routine must see them in source order while
// the result takes the deepest argument cell (a new cell without
// arguments), nothing below it touched.

namespace {

std::string g_log;

void Log(int16_t value) { g_log += " I" + std::to_string(value); }
void Log(int32_t value) { g_log += " L" + std::to_string(value); }
// Pointer parameters are logged with the Long prefix, because the slot table declares them as Long
// and Expected builds its text from the declared kind alone.
template <typename T>
void Log(T* address) {
  g_log += " L" + std::to_string(reinterpret_cast<uintptr_t>(address));
}
void Log(double value) { g_log += " D" + std::to_string(value); }
void Log(BiString value) {
  g_log += " S" + StringText(value);
  // The recorder stands in for the real routine and so owns its arguments: the text is copied into
  // the log first, then the temporary is released.
  FreeTemporaryString(value.text, value.length);
}
void Log(VARIANT value) {
  g_log += " V" + Describe(value);
  ClearVariant(&value);
}

constexpr int16_t kIntegerResult = 7;
constexpr int32_t kLongResult = 70000;
constexpr double kDoubleResult = 2.25;
constexpr const char* kStringResult = "result";
const Sample kVariantResult = Str(u"variant");

template <typename T>
T Canned() {
  if constexpr (std::is_same_v<T, int16_t>) return kIntegerResult;
  else if constexpr (std::is_same_v<T, int32_t>) return kLongResult;
  else if constexpr (std::is_same_v<T, double>) return kDoubleResult;
  else return TemporaryStringOf(kStringResult);
}

template <typename Routine>
struct Recorder;
// The comma fold runs the Log calls strictly left to right, so the log order is the parameter
// order.
template <typename Result, typename... Args>
struct Recorder<Result (*)(Args...)> {
  static Result Call(Args... arguments) {
    (Log(arguments), ...);
    if constexpr (!std::is_void_v<Result>) return Canned<Result>();
  }
};
// A routine of this form matches the general specialization too. This one is more specialized and
// wins, which keeps the result pointer out of the log.
template <typename... Args>
struct Recorder<VARIANT* (*)(VARIANT*, Args...)> {
  static VARIANT* Call(VARIANT* result, Args... arguments) {
    (Log(arguments), ...);
    *result = Make(kVariantResult);
    return result;
  }
};

template <int32_t Slot>
BuiltInRoutine RecorderOfSlot() {
  // The branch not taken is discarded at compile time, so no Recorder is instantiated for slots of
  // another shape.
  if constexpr (kBuiltInForms[Slot].shape == BuiltInShape::Plain)
    return reinterpret_cast<BuiltInRoutine>(
        &Recorder<BuiltInRoutineOf<static_cast<BuiltInSlot>(Slot)>>::Call);
  else
    return nullptr;
}

template <size_t... Slots>
std::array<BuiltInRoutine, kBuiltInSlotCount> MakeRecorders(std::index_sequence<Slots...>) {
  return {RecorderOfSlot<static_cast<int32_t>(Slots)>()...};
}

const auto kRecorders = MakeRecorders(std::make_index_sequence<kBuiltInSlotCount>{});

constexpr int32_t kSentinel = 0x5EED;

// The value pushed for argument i of a kind, and how the routine logs it.
std::u16string VariantText(size_t i) { return u"v" + std::u16string(1, char16_t(u'0' + i)); }

// Values differ by position, so swapped arguments show up: an Integer followed by a String must
// log " I10 Ss1".
std::string Expected(BuiltInValue kind, size_t i) {
  switch (kind) {
    case BuiltInValue::Integer: return " I" + std::to_string(10 + i);
    case BuiltInValue::Long: return " L" + std::to_string(100 + i);
    case BuiltInValue::Double: return " D" + std::to_string(i + 0.5);
    case BuiltInValue::String: return " Ss" + std::to_string(i);
    case BuiltInValue::Variant: {
      // The index becomes a single character, a digit for 0 to 9.
      const std::u16string text = VariantText(i);
      VARIANT v = Make(Str(text.c_str()));
      std::string described = " V" + Describe(v);
      ClearVariant(&v);
      return described;
    }
    case BuiltInValue::None: break;
  }
  return "?";
}

}  // namespace

class BuiltInPlainTest : public BuiltInDispatchTest {
protected:
  void PushArgument(BuiltInValue kind, size_t i) {
    switch (kind) {
      case BuiltInValue::Integer: PushInteger(static_cast<int16_t>(10 + i)); break;
      // The cell is filled as an address, so a routine taking a pointer sees exactly 100 + i.
      case BuiltInValue::Long: PushAddress(reinterpret_cast<void*>(uintptr_t{100 + i})); break;
      case BuiltInValue::Double: PushDouble(i + 0.5); break;
      case BuiltInValue::String: PushText(("s" + std::to_string(i)).c_str()); break;
      case BuiltInValue::Variant: {
        const std::u16string text = VariantText(i);
        PushVariant(Str(text.c_str()));
        break;
      }
      case BuiltInValue::None: break;
    }
  }

  // The result on top as the routine gave it, popped; an empty string
  // when the shape leaves none.
  std::string PopResult(BuiltInValue kind) {
    switch (kind) {
      case BuiltInValue::Integer: return std::to_string((--top_)->integer);
      case BuiltInValue::Long: return std::to_string((--top_)->longValue);
      case BuiltInValue::Double: return std::to_string((--top_)->doubleValue);
      case BuiltInValue::String:
        // The flag is checked while the string is still on the stack, before PopText takes it.
        EXPECT_NE(Below(1).string.length & BiStringTemporary, 0u) << "a temporary result";
        return PopText();
      case BuiltInValue::Variant: return PopVariant();
      case BuiltInValue::None: break;
    }
    return "";
  }

  static std::string ExpectedResult(BuiltInValue kind) {
    switch (kind) {
      case BuiltInValue::Integer: return std::to_string(kIntegerResult);
      case BuiltInValue::Long: return std::to_string(kLongResult);
      case BuiltInValue::Double: return std::to_string(kDoubleResult);
      case BuiltInValue::String: return kStringResult;
      case BuiltInValue::Variant: {
        VARIANT v = Make(kVariantResult);
        std::string described = Describe(v);
        ClearVariant(&v);
        return described;
      }
      case BuiltInValue::None: break;
    }
    return "";
  }
};

TEST_F(BuiltInPlainTest, EverySlotReadsItsArgumentsInSourceOrderAndPlacesItsResult) {
  for (int32_t slot = 0; slot < kBuiltInSlotCount; ++slot) {
    if (!kRecorders[slot]) continue;
    const BuiltInSlotInfo& info = *BuiltInSlotLookup(slot);
    // The previous routine is kept and put back at the end of the pass. The checks in between are
    // EXPECTs, which do not leave the function, so the restore is reached even after a mismatch.
    const BuiltInRoutine previous = ExchangeBuiltInRoutine(slot, kRecorders[slot]);
    g_log.clear();
    // Starting from the bottom cell keeps a wrong depth in one slot from shifting the next.
    top_ = cells_.data();
    PushLong(kSentinel);
    std::string expected;
    // The unsigned index is tested before it is decremented: three arguments are pushed as 2, 1,
    // 0, leaving argument 0 on top, and a count of zero pushes nothing.
    for (size_t i = info.argumentCount; i-- > 0;) PushArgument(info.arguments[i], i);
    for (size_t i = 0; i < info.argumentCount; ++i) expected += Expected(info.arguments[i], i);

    EXPECT_EQ(Call(info.slot), 0) << info.name;
    EXPECT_EQ(g_log, expected) << info.name;
    const size_t results = info.result == BuiltInValue::None ? 0 : 1;
    EXPECT_EQ(Depth(), 1 + results) << info.name;
    // Popping at any other depth would read a cell that is not the result.
    if (Depth() == 1 + results) {
      EXPECT_EQ(PopResult(info.result), ExpectedResult(info.result)) << info.name;
    }
    EXPECT_EQ(cells_[0].longValue, kSentinel) << info.name;
    ExchangeBuiltInRoutine(slot, previous);
  }
}
