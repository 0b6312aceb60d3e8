#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/bistringcell.h"
#include "foundation/zuerror.h"
#include "tests/values/value_test_fixture.h"
#include "tests/values/variant_samples.h"
#include "values/biclock.h"
#include "values/bivaluecell.h"
#include "values/bivariant.h"

// The set-up of the built-in routine tests: the value tests' engine (errors
// thrown, leak checks on allocator blocks and BSTRs), a switch for Option
// Compatibility Strict, and a fixed clock (15 June 2021 08:30:45.250) in
// universal time.
class BuiltInTest : public ValueTest {
protected:
  static constexpr int64_t kFixedInstant = 1623745845LL * 1000000 + 250000;

  void SetUp() override {
    ValueTest::SetUp();
    strict = false;
    SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, [] { return strict; }, nullptr,
                    nullptr);
    const char* zone = std::getenv("TZ");
    savedZone_ = zone ? zone : "";
    hadZone_ = zone != nullptr;
    setenv("TZ", "UTC0", 1);
    tzset();
    ClockSetSource([] { return kFixedInstant; });
  }

  void TearDown() override {
    ClockSetSource(nullptr);
    if (hadZone_) setenv("TZ", savedZone_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    strict = false;
    ValueTest::TearDown();
  }

  static inline bool strict = false;

private:
  std::string savedZone_;
  bool hadZone_ = false;
};

// Variants in value-stack cells as the dispatcher leaves them for Choose
// and Switch: the first argument in the top cell, the others below it.
class ArgumentCells {
public:
  explicit ArgumentCells(std::initializer_list<Sample> samples) : cells_(samples.size()) {
    size_t i = cells_.size();
    for (const Sample& sample : samples) cells_[--i].variant = Make(sample);
  }
  ~ArgumentCells() {
    for (ValueCell& cell : cells_) ClearVariant(&cell.variant);
  }
  ArgumentCells(const ArgumentCells&) = delete;
  ArgumentCells& operator=(const ArgumentCells&) = delete;

  int16_t Count() const { return static_cast<int16_t>(cells_.size()); }
  ValueCell* First() { return &cells_.back(); }
  VARIANT* Deepest() { return &cells_.front().variant; }
  // Whether the routine left every argument cell Empty (it owns them).
  bool AllCleared() const {
    for (const ValueCell& cell : cells_)
      if (cell.variant.vt != VT_EMPTY) return false;
    return true;
  }

private:
  std::vector<ValueCell> cells_;
};

// Runs a routine that writes a Variant result and compares what it gives
// (its value or its error) with the expectation; the result is cleared.
template <class Call>
void ExpectOutcome(const Outcome& expected, Call call, const std::string& label) {
  VARIANT result;
  VariantInit(&result);
  int32_t error = RaisedBy([&] { call(&result); });
  EXPECT_EQ(error, expected.error) << label;
  if (error == 0 && expected.error == 0) {
    EXPECT_TRUE(Matches(result, expected.value))
        << label << ": " << Describe(result) << ", expected " << Describe(expected.value);
  }
  ClearVariant(&result);
}

inline std::string TextOf(const BiString& s) {
  return std::string(s.text, s.length & BiStringLengthMask);
}
