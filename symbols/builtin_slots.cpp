/*
 * Builds the table of built-in slots at compile time from the entries of builtin_slots.def and
 * answers lookups from it. Each entry passes through MakeSlot, and the finished table is checked
 * for order, because BuiltInSlotLookup uses the slot number directly as the index. The other two
 * queries also take raw slot numbers and answer false or -1 for one they do not know.
 */
#include "symbols/builtin_slots.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

constexpr BuiltInSlotInfo MakeSlot(BuiltInSlot slot, const char* name, const char* keyword,
                                   BuiltInShape shape, bool host, BuiltInValue result,
                                   std::initializer_list<BuiltInValue> arguments) {
  // The table is constexpr, so reaching this throw stops the build rather than raising anything at
  // run time.
  if (arguments.size() > kBuiltInMaxArguments) throw "too many arguments";
  BuiltInSlotInfo info{slot, name, keyword, shape, host, result,
                       static_cast<uint8_t>(arguments.size()), {}};
  std::copy(arguments.begin(), arguments.end(), info.arguments);
  return info;
}

constexpr std::array<BuiltInSlotInfo, kBuiltInSlotCount> kSlots = [] {
  using enum BuiltInValue;
  using enum BuiltInShape;
  std::array<BuiltInSlotInfo, kBuiltInSlotCount> slots{{
#define BUILTIN(slot, name, keyword, shape, host, result, ...) \
  MakeSlot(BuiltInSlot::name, #name, keyword, shape, host, result, {__VA_ARGS__}),
#include "symbols/builtin_slots.def"
#undef BUILTIN
  }};
  // The list is in slot order, each slot once, so an entry's position is its slot.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (static_cast<size_t>(slots[i].slot) != i) throw "slots out of order";
  }
  return slots;
}();

}  // namespace

const BuiltInSlotInfo* BuiltInSlotLookup(int32_t slot) {
  if (slot < 0 || slot >= kBuiltInSlotCount) return nullptr;
  return &kSlots[slot];
}

bool BuiltInSlotTakesObjectNumber(int32_t slot) {
  const BuiltInSlotInfo* info = BuiltInSlotLookup(slot);
  return info && (info->shape == BuiltInShape::New || info->shape == BuiltInShape::EventBinding);
}

// Positions count from 0, so the 1 for NPV is its second argument.
int32_t FlowArrayArgument(int32_t slot) {
  switch (static_cast<BuiltInSlot>(slot)) {
    case BuiltInSlot::IRR:
    case BuiltInSlot::MIRR: return 0;
    case BuiltInSlot::NPV: return 1;
    default: return -1;
  }
}
