#pragma once
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bierrmsg.h"
#include "interpreter/bibuiltin.h"
#include "interpreter/bithread.h"
#include "symbols/bisym_objects.h"
#include "tests/values/value_test_fixture.h"
#include "tests/values/variant_samples.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// The set-up of the dispatch tests: a running thread state whose value
// stack is a small array, so that a test pushes cells, calls CallBuiltIn
// on a slot whose routine it registered and reads what is left. Errors
// raised inside a call leave by ZuRunTimeErrorThrow; every block and BSTR
// must be freed.
class BuiltInDispatchTest : public ValueTest {
protected:
  static constexpr size_t kCells = 24;

  void SetUp() override {
    MakeLazyTables();
    ValueTest::SetUp();
    context_.emplace();
    cells_ = {};
    state_ = {};
    state_.stackBase = cells_.data();
    state_.stackCapacity = kCells;
    state_.running = true;
    SetCurrentThreadState(&state_);
    SetCurrentFrame(nullptr);
    top_ = cells_.data();
  }

  void TearDown() override {
    context_.reset();
    ValueTest::TearDown();
  }

  // Calls the slot with the operand words that follow it: the error it
  // raised, or 0.
  int32_t Call(BuiltInSlot slot, std::vector<int32_t> operands = {}) {
    operands.push_back(0);
    int32_t* pc = operands.data();
    const int32_t error = RaisedBy([&] {
      EXPECT_EQ(CallBuiltIn(static_cast<int32_t>(slot), &pc, &top_), 0);
    });
    if (!error) {
      EXPECT_EQ(pc, &operands.back()) << "operand words consumed";
    }
    return error;
  }

  size_t Depth() const { return static_cast<size_t>(top_ - cells_.data()); }
  // The cell n below the top (1 = the top cell).
  ValueCell& Below(size_t n) { return top_[-static_cast<ptrdiff_t>(n)]; }

  ValueCell& Push() {
    *top_ = {};
    return *top_++;
  }
  void PushInteger(int16_t value) { Push().integer = value; }
  void PushLong(int32_t value) { Push().longValue = value; }
  void PushDouble(double value) { Push().doubleValue = value; }
  void PushAddress(void* address) { Push().address = address; }
  void PushText(const char* text) { Push().string = TemporaryStringOf(text); }
  void PushVariant(const Sample& sample) { Push().variant = Make(sample); }

  // Pops a String result and gives its text, freed.
  std::string PopText() {
    BiString s = (--top_)->string;
    std::string text(s.text, s.length & BiStringLengthMask);
    FreeTemporaryString(s.text, s.length);
    return text;
  }
  // Pops a Variant result and describes it, cleared.
  std::string PopVariant() {
    VARIANT v = (--top_)->variant;
    std::string text = Describe(v);
    ClearVariant(&v);
    return text;
  }

  std::array<ValueCell, kCells> cells_{};
  ValueCell* top_ = nullptr;
  ThreadState state_{};

private:
  // The process-wide tables made on first use (the object table, the
  // buffer of formatted messages) exist before the leak count is taken.
  static void MakeLazyTables() {
    ErrorFormat(MessageText(-1), 1000, "bibuiltin");
    BiSymbol* symbol = NewSymbol("lazy", kSymbolVariable);
    ClearObject(SymbolObjectNumber(symbol));
    ZuFree(symbol->name);
    ZuFree(symbol);
  }

  std::optional<RunContextGuard> context_;
};

// Registers a routine in its slot for the length of a scope.
template <BuiltInSlot S>
class ScopedBuiltIn {
public:
  explicit ScopedBuiltIn(BuiltInRoutineOf<S> routine) : previous_(RegisterBuiltIn<S>(routine)) {}
  ~ScopedBuiltIn() { RegisterBuiltIn<S>(previous_); }
  ScopedBuiltIn(const ScopedBuiltIn&) = delete;
  ScopedBuiltIn& operator=(const ScopedBuiltIn&) = delete;

private:
  BuiltInRoutineOf<S> previous_;
};

inline std::string StringText(BiString s) { return std::string(s.text, s.length & BiStringLengthMask); }
