#pragma once
#include <cstdint>
#include <vector>

#include "symbols/bisym.h"
#include "symbols/biverify_extent.h"
#include "symbols/biverify_frame.h"
#include "symbols/biverify_stack.h"
#include "symbols/codeblock.h"
#include "symbols/opcodes.h"

// The place rules of the load-time check: where the frame offsets, member
// offsets and array locations of one code block's instructions lead, and
// what the addresses they push lead to, so that no instruction reads or
// writes a value as another type or through a place inside another value.
class PlaceRules {
public:
  PlaceRules(const CodeBlock* code, const FrameSlots& frame, const ValueExtents& extents)
      : code_(code), frame_(frame), extents_(extents) {}

  // A frame offset names a declared value that holds what the instruction
  // reaches there (a slot, a member of a Type or an element of an array
  // held in one), and the access stays inside it.
  bool CheckFrameOffset(const DecodedInstruction& instruction, int32_t offset) const;

  // A member offset is aligned for its value and stays inside the module
  // storage it names, elsewhere inside the largest value a symbol holds.
  bool CheckMemberOffset(const DecodedInstruction& instruction, int32_t offset) const;

  // An array location names an array held in the frame, a by-reference
  // parameter or a module variable's storage.
  bool CheckLocation(const DecodedOperand& operand) const;

  // An element instruction reaches a value of its type inside the element
  // of the array its location names.
  bool CheckElement(const DecodedInstruction& instruction) const;

  // An instruction that names a variable and a member offset inside it
  // reaches there a value of its type.
  bool CheckNamedMember(const DecodedInstruction& instruction) const;

  // What the cell the instruction pushes leads to (see PushedPlace); NULL
  // when it may take the cells it takes, else the problem.
  const char* PushedPlaceOf(const DecodedInstruction& instruction, const PlaceBelow& below,
                            AddressedPlace* place) const;

  // Whether the place holds what the reading instruction takes there (see
  // PlaceHolds).
  bool PlaceHoldsValue(const AddressedPlace& place, int32_t memberOffset, int32_t type,
                       const DecodedInstruction& reader, int64_t bytes) const;

private:
  int32_t Word(int32_t index) const { return code_->code[index]; }
  bool InFrame(int32_t offset, int64_t bytes) const;
  int64_t ValueBytes(int32_t t, const DecodedInstruction& instruction) const;
  int64_t FrameAccessBytes(const DecodedInstruction& instruction) const;
  bool HoldsValue(const BiSymbol* declared, int32_t offset, int32_t type,
                  const DecodedInstruction& instruction, int64_t bytes = 0) const;
  const char* NewPlace(const DecodedInstruction& instruction, const PlaceBelow& below,
                       AddressedPlace* place) const;
  const char* StoredTypeProblem(const DecodedInstruction& instruction, const PlaceBelow& below) const;
  std::vector<FrameValue> ReferencedValuesAt(const DecodedInstruction& instruction,
                                             int32_t member) const;
  bool ReferencesLaidOutVariable(const DecodedInstruction& instruction) const;
  std::vector<FrameValue> ModuleValuesAt(const DecodedInstruction& instruction,
                                         int32_t member) const;
  std::vector<FrameValue> ValuesAtPlace(const AddressedPlace* place, int32_t offset) const;
  const BiSymbol* ElementTypeOf(const DecodedInstruction& instruction, const PlaceBelow& below) const;
  const BiSymbol* LoadedObjectClass(const DecodedInstruction& instruction,
                                    const PlaceBelow& below) const;
  const char* ConstantElementPlace(const DecodedInstruction& instruction, const PlaceBelow& below,
                                   AddressedPlace* place) const;
  bool HoldsNamedArray(const AddressedPlace& place, int32_t memberOffset,
                       const DecodedInstruction& reader) const;
  bool InstanceHoldsValue(int64_t offset, const BiSymbol* typeSymbol, int32_t type,
                          const DecodedInstruction& reader, int64_t bytes) const;
  int32_t OperandWord(const DecodedInstruction& instruction, OperandKind kind) const;
  bool CheckFrameArray(int32_t mode, int32_t offset) const;
  int64_t MemberAccessBytes(const DecodedInstruction& instruction) const;
  const BiSymbol* LocatedArray(const DecodedOperand& operand) const;
  const BiSymbol* ArrayAt(const DecodedOperand& location, const PlaceBelow& below,
                          int32_t addressBelow) const;
  const char* ElementCountPlace(const DecodedInstruction& instruction, const PlaceBelow& below,
                                AddressedPlace* place) const;
  const char* FlowArrayProblem(const DecodedInstruction& instruction, const PlaceBelow& below) const;

  const CodeBlock* code_;
  const FrameSlots& frame_;
  const ValueExtents& extents_;
};
