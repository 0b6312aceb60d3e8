#include "symbols/biverify_places.h"

#include "symbols/builtin_slots.h"
#include "values/typecodes.h"

// The cash flows of IRR, MIRR and NPV: an address, and after it the count
// of Doubles the routine reads from there.

// An element count divides the data size of the array its location names
// by the Integer on top: that must be the size of the array's element, or
// the count would pass its last element.
const char* PlaceRules::ElementCountPlace(const DecodedInstruction& instruction,
                                          const PlaceBelow& below, AddressedPlace* place) const {
  const BiSymbol* array = ArrayAt(instruction.operands[0], below, 1);
  const AddressedPlace* divisor = below(0);
  if (!array || array->typeCode != kTypeArray || !array->typeSymbol || !divisor ||
      divisor->constant != array->typeSymbol->size)
    return "an element count divides by another size than its array's element";
  place->countOf = array;
  return nullptr;
}

// IRR, MIRR and NPV read as many Doubles from their flows' address as the
// count tells. The address and the count are those of one array of
// Doubles: its elements and their count, read from its descriptor, or for
// a fixed-size array held in place (a Type's or an object's) its own
// storage and a constant that stays inside it.
const char* PlaceRules::FlowArrayProblem(const DecodedInstruction& instruction,
                                         const PlaceBelow& below) const {
  const int32_t flows = FlowArrayArgument(OperandWord(instruction, OperandKind::Slot));
  if (flows < 0) return nullptr;
  const char* problem = "a routine's cash flows are counted past their array";
  // The arguments are pushed last first: the first is on top.
  const AddressedPlace* address = below(flows);
  const AddressedPlace* count = below(flows + 1);
  if (!address || !count) return problem;
  if (count->countOf) {
    const BiSymbol* array = count->countOf;
    return array == address->elementsOf && array->typeSymbol->typeCode == kTypeDouble ? nullptr
                                                                                      : problem;
  }
  if (count->constant < 0) return problem;
  for (const FrameValue& value : ValuesAtPlace(address, 0)) {
    const BiSymbol* element = value.declared->typeSymbol;
    if (value.valueType == kTypeArray && !value.descriptor && !value.reference && element &&
        element->typeCode == kTypeDouble && count->constant * element->size <= value.size)
      return nullptr;
  }
  return problem;
}
