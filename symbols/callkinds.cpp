#include "symbols/callkinds.h"

#include "symbols/builtin_slots.h"

int32_t CallTargetWordCount(int32_t kind, int32_t second) {
  switch (kind) {
    case kCallProcedure:  // the entry and the procedure
    case kCallMember:     // the accessor flag and the member
      return 3;
    case kCallBuiltIn: {  // the slot; a slot that makes an object names its class
      const BuiltInSlotInfo* slot = BuiltInSlotLookup(second);
      return slot && slot->shape == BuiltInShape::New ? 3 : 2;
    }
    case kCallDeclared:            // the routine
    case kCallClass:               // the class
    case kCallDefaultAssignment:   // the flag
      return 2;
    default:
      return 0;
  }
}
