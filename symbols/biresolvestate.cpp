/*
 * Holds the single name resolution state, zeroed at start, so it begins as kNotDeclaring.
 */
#include "symbols/biresolvestate.h"

namespace {
NameResolutionState g_state = {};
}  // namespace

NameResolutionState& ResolutionState() { return g_state; }
