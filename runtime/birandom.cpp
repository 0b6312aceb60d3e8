#include "runtime/birandom.h"

#include <cmath>
#include <cstdint>

#include "foundation/zutruncate.h"

namespace {

constexpr double kDrawDivisor = 32769.0;
constexpr double kSeedModulus = 4294967295.0;
constexpr double kFractionScale = 10000.0;

constexpr uint32_t NextState(uint32_t state) { return state * 1103515245u + 12345u; }
constexpr double ValueOf(uint32_t state) {
  return static_cast<double>((state / 65536u) % 32768u + 1) / kDrawDivisor;
}

// The process starts as the run reset leaves it (seed 1, one value
// drawn), so that a sequence never depends on whether a run is the
// process's first.
constexpr uint32_t kResetState = NextState(1);
uint32_t g_state = kResetState;
double g_lastValue = ValueOf(kResetState);

void Seed(uint32_t seed) { g_state = seed; }

void Draw() {
  g_state = NextState(g_state);
  g_lastValue = ValueOf(g_state);
}

}  // namespace

double ZbiBuiltIn_Rnd(double x) {
  if (x < 0) Seed(static_cast<uint32_t>(TruncateToInt32(x)));
  if (x != 0) Draw();
  return g_lastValue;
}

void ZbiBuiltIn_Randomize(double seed) {
  double whole = 0;
  double fraction = std::modf(seed, &whole);
  // Below 2^32 - 1: every bit of the seed counts.
  Seed(static_cast<uint32_t>(
      std::fmod(std::fabs(whole) + std::fabs(fraction) * kFractionScale, kSeedModulus)));
}

void ResetRandom() {
  g_state = kResetState;
  g_lastValue = ValueOf(kResetState);
}
