#pragma once
#include <cstdint>

#include "interpreter/bievprim.h"
#include "platform/oleauto.h"

// What the For loop instructions share.

// Whether the comparison (a relation code of the Variant operators) holds
// between copies of the two Variants; a Null outcome raises 13.
bool VariantRelationHolds(int32_t relation, const VARIANT& left, const VARIANT& right);

// Registers the Next families.
void InstallForInstructions();
