// The checked-arithmetic routines that the typed instructions, the Variant
// operators and constant folding call, in operations per second: each run
// walks a table of operand pairs, most of which fit and some of which
// overflow, so both outcomes are taken.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "values/bicheckedarith.h"

namespace {

constexpr size_t kPairs = 256;

// Operands from -1000 to 1000 times the scale, drawn by a fixed linear
// congruence, so every run sees the same mix.
template <typename T>
std::array<T, kPairs> Operands(uint32_t seed, T scale) {
  std::array<T, kPairs> values{};
  uint32_t state = seed;
  for (T& value : values) {
    state = state * 1664525u + 1013904223u;
    value = static_cast<T>(static_cast<int32_t>(state >> 8) % 2001 - 1000) * scale;
  }
  return values;
}

// The whole-number routines take (a, b, result), the floating ones
// (result, a, b).
template <typename T, auto Operation>
int32_t Call(T a, T b, T* result) {
  if constexpr (std::is_invocable_v<decltype(Operation), T, T, T*>)
    return Operation(a, b, result);
  else
    return Operation(result, a, b);
}

template <typename T, auto Operation>
void BM_Checked(benchmark::State& state, T scale) {
  const auto left = Operands<T>(1, scale);
  const auto right = Operands<T>(2, scale);
  for (auto _ : state) {
    int32_t failures = 0;
    for (size_t i = 0; i < kPairs; ++i) {
      T result = 0;
      failures += Call<T, Operation>(left[i], right[i], &result);
      benchmark::DoNotOptimize(result);
    }
    benchmark::DoNotOptimize(failures);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}

// Integer operands up to 32000 in magnitude, so sums and products overflow
// often; floating operands up to 1000 times the scale, so the largest
// scales overflow.
const bool g_registered = [] {
  benchmark::RegisterBenchmark("IntegerAdd", BM_Checked<int16_t, CheckedIntegerAdd>, int16_t{32});
  benchmark::RegisterBenchmark("IntegerSubtract", BM_Checked<int16_t, CheckedIntegerSubtract>,
                               int16_t{32});
  benchmark::RegisterBenchmark("IntegerMultiply", BM_Checked<int16_t, CheckedIntegerMultiply>,
                               int16_t{32});
  benchmark::RegisterBenchmark("LongAdd", BM_Checked<int32_t, CheckedLongAdd>, 2000000);
  benchmark::RegisterBenchmark("LongSubtract", BM_Checked<int32_t, CheckedLongSubtract>, 2000000);
  benchmark::RegisterBenchmark("LongMultiply", BM_Checked<int32_t, CheckedLongMultiply>, 2000);
  benchmark::RegisterBenchmark("SingleAdd", BM_Checked<float, SingleAdd>, 1.5e35f);
  benchmark::RegisterBenchmark("SingleSubtract", BM_Checked<float, SingleSubtract>, 1.5e35f);
  benchmark::RegisterBenchmark("SingleMultiply", BM_Checked<float, SingleMultiply>, 1.5e17f);
  benchmark::RegisterBenchmark("SingleDivide", BM_Checked<float, SingleDivide>, 1.5e17f);
  benchmark::RegisterBenchmark("DoubleAdd", BM_Checked<double, DoubleAdd>, 1.5e305);
  benchmark::RegisterBenchmark("DoubleSubtract", BM_Checked<double, DoubleSubtract>, 1.5e305);
  benchmark::RegisterBenchmark("DoubleMultiply", BM_Checked<double, DoubleMultiply>, 1.5e153);
  benchmark::RegisterBenchmark("DoubleDivide", BM_Checked<double, DoubleDivide>, 1.5e153);
  return true;
}();

}  // namespace
