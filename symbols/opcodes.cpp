/*
 * Builds the opcode table during compilation: the entries of opcodes.def expand into one array,
 * sorted by number, and a second array maps each number to its position there. OpcodeLookup goes
 * through that index, while OpcodeTable hands out the sorted array itself.
 */
#include "symbols/opcodes.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

constexpr OpcodeInfo MakeInfo(int32_t opcode, const char* name, int pops, int pushes,
                              StackRule stack, int flags,
                              std::initializer_list<OperandKind> operands) {
  // A throw reached in constant evaluation is a compile error, so an entry with a seventh operand
  // stops the build.
  if (operands.size() > kOpcodeMaxOperands) throw "too many operands";
  OpcodeInfo info{opcode, name, static_cast<int8_t>(pops), static_cast<int8_t>(pushes),
                  stack, static_cast<uint8_t>(flags), static_cast<uint8_t>(operands.size()), {}};
  std::copy(operands.begin(), operands.end(), info.operands);
  return info;
}

constexpr auto kTable = [] {
  using enum OperandKind;
  using enum StackRule;
  std::array table{
#define FAMILY(base, name)
#define OP(number, name, pops, pushes, stack, flags, ...) \
  MakeInfo(kOp##name, #name, pops, pushes, stack, flags, {__VA_ARGS__}),
#define OPT(family, type, pops, pushes, stack, flags, ...) \
  MakeInfo(kOp##family##type, #family #type, pops, pushes, stack, flags, {__VA_ARGS__}),
#include "symbols/opcodes.def"
#undef FAMILY
#undef OP
#undef OPT
  };
  // Sorting has to come before kIndex is built, since kIndex records positions in this array.
  std::sort(table.begin(), table.end(),
            [](const OpcodeInfo& a, const OpcodeInfo& b) { return a.opcode < b.opcode; });
  return table;
}();

// Position of each opcode's entry in kTable, -1 for an invalid opcode; a
// number listed twice or out of range stops the build.
constexpr auto kIndex = [] {
  std::array<int16_t, kOpcodeMax + 1> index{};
  index.fill(-1);
  for (size_t i = 0; i < kTable.size(); ++i) {
    int32_t opcode = kTable[i].opcode;
    // The range tests come first, so index is not read out of bounds.
    if (opcode < 1 || opcode > kOpcodeMax || index[opcode] != -1) throw "opcode listed twice";
    index[opcode] = static_cast<int16_t>(i);
  }
  return index;
}();

}  // namespace

const OpcodeInfo* OpcodeLookup(uint32_t opcode) {
  // The unsigned comparison also turns away negative code words: -1 arrives as 4294967295. 0
  // passes it, but kIndex[0] stays -1, so the answer is still NULL.
  if (opcode > static_cast<uint32_t>(kOpcodeMax) || kIndex[opcode] < 0) return nullptr;
  return &kTable[kIndex[opcode]];
}

std::span<const OpcodeInfo> OpcodeTable() { return kTable; }
