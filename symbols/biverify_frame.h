#pragma once
#include <cstdint>
#include <vector>

#include "symbols/bisym.h"

// The declared slots of a procedure's frame, for the load-time check: each
// parameter, local and the function result. An instruction's frame offset
// must name a value there of the type the instruction reaches: a slot, a
// member of a user Type held in one, or an element of an array held in
// place, never a place inside another value.

// A value a frame offset can name.
struct FrameValue {
  int32_t valueType;  // kTypeFixedString for a fixed-length String
  int64_t size;
  bool reference;     // a by-reference parameter's slot: it holds an address
  bool descriptor;    // an array held through an ArrayDescriptor
  const BiSymbol* declared;  // the variable, member or type that declares it
};

// The values of a declared value (a variable, a member or an array's
// element type) that start at that offset inside it, the whole first.
std::vector<FrameValue> DeclaredValuesAt(const BiSymbol* declared, int64_t offset);

class FrameSlots {
public:
  // The frame of that procedure (kind 6); an empty one for anything else.
  explicit FrameSlots(const BiSymbol* procedure);
  int64_t Bytes() const { return bytes_; }
  // Whether every slot's type has storage; a damaged image can declare one
  // that has none, and its slot is left out.
  bool Complete() const { return complete_; }
  // The values that start at that offset, outermost first: the slots that
  // start there, then the members and elements inside a slot.
  std::vector<FrameValue> ValuesAt(int64_t offset) const;

private:
  struct Slot {
    int64_t offset;
    int64_t size;
    const BiSymbol* variable;
    bool reference;
  };
  void Add(const BiSymbol* variable, int64_t offset, bool reference);
  std::vector<Slot> slots_;
  int64_t bytes_ = 0;
  bool complete_ = true;
};
