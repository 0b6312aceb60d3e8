#pragma once
#include <cstdint>

#include "broker/zynbase.h"

class ZuAtomMap;

// The best candidate of one lookup so far, and what is wanted. Versions and
// system id -1 mean any. The best object is not counted here.
struct ZynLookupState {
  ZynToplevel* best = nullptr;
  int32_t bestMajor = -1;
  int32_t bestMinor = -1;
  int32_t wantedMajor = -1;
  int32_t wantedMinor = -1;
  int32_t wantedSystem = -1;  // views only
  uint8_t filter = ZynFilterAll;
  bool forView = false;

  // Starts with the hint as the best candidate.
  void SetBest(ZynToplevel* candidate);
  // Applies the selection rules to one candidate.
  void Consider(ZynToplevel* candidate);
  // Visits the table's entries of the name (exact, or ignoring case), the
  // most recently added first, through Consider.
  void Search(const ZuAtomMap* table, const ZuAtom* name, int32_t caseInsensitive);
};

// Whether the object's version is at least the minimum (major above it, or
// the same major and a minor at least the minimum's).
bool ZynVersionAtLeast(ZynToplevel* object, int32_t major, int32_t minor);

// Depth for the next level down: 0 (unlimited) stays 0.
constexpr int32_t ZynDeeper(int32_t depth) { return depth == 0 ? 0 : depth - 1; }
