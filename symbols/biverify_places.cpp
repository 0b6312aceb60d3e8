#include "symbols/biverify_places.h"

#include <algorithm>
#include <cstring>

#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym_objects.h"
#include "symbols/bitypes.h"
#include "symbols/biverify_kinds.h"
#include "symbols/builtin_slots.h"
#include "symbols/callkinds.h"
#include "values/biarray.h"

namespace {

// The typed families whose frame offsets address values of their type t.
struct ValueFamily {
  int32_t base;
  const char* name;
};
constexpr ValueFamily kValueFamilies[] = {
    {kOpFamilyNextIndirect, "NextIndirect"}, {kOpFamilyNextModule, "NextModule"},
    {kOpFamilyNextFrame, "NextFrame"},       {kOpFamilyNextStepIndirect, "NextStepIndirect"},
    {kOpFamilyNextStepModule, "NextStepModule"}, {kOpFamilyNextStepFrame, "NextStepFrame"},
    {kOpFamilyStoreFrame, "StoreFrame"},     {kOpFamilySetFrame, "SetFrame"},
    {kOpFamilyLoadFrame, "LoadFrame"},       {kOpFamilyIncFrame, "IncFrame"},
    {kOpFamilyDecFrame, "DecFrame"},
};

// The typed families that reach a value of their type t at a member offset.
constexpr ValueFamily kMemberFamilies[] = {
    {kOpFamilyStoreModule, "StoreModule"},     {kOpFamilySetModule, "SetModule"},
    {kOpFamilyLoadModule, "LoadModule"},       {kOpFamilyIncModule, "IncModule"},
    {kOpFamilyDecModule, "DecModule"},         {kOpFamilyStoreRef, "StoreRef"},
    {kOpFamilyLoadRef, "LoadRef"},             {kOpFamilyLoadIndirect, "LoadIndirect"},
    {kOpFamilyStoreIndirect, "StoreIndirect"},
};

// The element families of one-dimension arrays, whose element is of type t.
constexpr ValueFamily kElement1Families[] = {
    {kOpFamilyLoadElement1, "LoadElement1"}, {kOpFamilyStoreElement1, "StoreElement1"},
};

// The typed families that name the variable they reach: a by-reference
// parameter or a module variable, and a member offset inside it.
constexpr ValueFamily kNamedMemberFamilies[] = {
    {kOpFamilyStoreModule, "StoreModule"}, {kOpFamilySetModule, "SetModule"},
    {kOpFamilyLoadModule, "LoadModule"},   {kOpFamilyIncModule, "IncModule"},
    {kOpFamilyDecModule, "DecModule"},     {kOpFamilyNextModule, "NextModule"},
    {kOpFamilyNextStepModule, "NextStepModule"}, {kOpFamilyStoreRef, "StoreRef"},
    {kOpFamilyLoadRef, "LoadRef"},
};

// Families whose frame offset holds a reference (a by-reference parameter).
constexpr const char* kReferenceFamilies[] = {"StoreRef", "LoadRef", "AddressRef"};

bool HasPrefix(const char* name, const char* prefix) {
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// What the instruction reaches at its frame offset: an address (the
// reference families), a value of its family's type t, or any slot.
struct FrameAccess {
  bool reference;
  int32_t valueType;  // 0 for any slot
};

FrameAccess FrameAccessOf(const DecodedInstruction& instruction) {
  const OpcodeInfo* info = instruction.info;
  for (const char* family : kReferenceFamilies) {
    if (HasPrefix(info->name, family)) return {true, 0};
  }
  for (const ValueFamily& family : kValueFamilies) {
    int32_t t = info->opcode - family.base;
    if (t > 0 && t <= kTypeObject && HasPrefix(info->name, family.name)) return {false, t};
  }
  return {false, 0};
}

// The type a value is declared of: the symbol itself where it is a type
// (the element type of an array), else its type symbol.
const BiSymbol* TypeOfValue(const FrameValue& value) {
  const BiSymbol* declared = value.declared;
  return declared->kind == kSymbolType ? declared : declared->typeSymbol;
}

AddressedPlace FirstOf(const std::vector<FrameValue>& values) {
  return values.empty() ? AddressedPlace{} : AddressedPlace{values[0].declared, values[0].valueType};
}

// The class an Object variable, member or result declared of that type
// holds; NULL for an object of no class the code names.
const BiSymbol* ClassOf(const BiSymbol* type) {
  if (type && (type->flags & kFlagDeclaredOnly)) type = type->typeSymbol;
  return IsClassSymbol(type) ? type : nullptr;
}

// The class of the base part whose reference an instance of the place's
// class holds at that offset; NULL where the place is no such reference.
const BiSymbol* BasePartClass(const AddressedPlace* place, int32_t offset) {
  if (!place || place->instanceOffset < 0 || !place->typeSymbol) return nullptr;
  for (const BaseClassEntry* base = place->typeSymbol->bases; base; base = base->next) {
    if (base->offset == place->instanceOffset + int64_t{offset}) return ClassOf(base->baseClass);
  }
  return nullptr;
}

// The class of the object the first object value of those holds.
const BiSymbol* ObjectClassIn(const std::vector<FrameValue>& values) {
  for (const FrameValue& value : values) {
    if (value.valueType == kTypeObject) return ClassOf(TypeOfValue(value));
  }
  return nullptr;
}

bool IsNumberType(int32_t type) {
  switch (type) {
    case kTypeInteger: case kTypeInt32: case kTypeLong: case kTypeSingle: case kTypeDouble:
    case kTypeCurrency:
      return true;
    default:
      return false;
  }
}

// The alignment of a value of the type t of a typed family the
// instruction belongs to; 1 for none, a fixed-length String or a user
// Type (whose layout the slot gives).
template <size_t n>
int32_t FamilyAlignment(const DecodedInstruction& instruction, const ValueFamily (&families)[n]) {
  const OpcodeInfo* info = instruction.info;
  for (const ValueFamily& family : families) {
    int32_t t = info->opcode - family.base;
    if (t <= 0 || t > kTypeObject || !HasPrefix(info->name, family.name)) continue;
    if (t == kTypeInt32) return alignof(int32_t);
    if (t == kTypeFixedString || t == kTypeUserType) return 1;
    return std::max(BuiltinTypeLayout(t).alignment, 1);
  }
  return 1;
}

const DecodedOperand* Operand(const DecodedInstruction& instruction, OperandKind kind) {
  for (int i = 0; i < instruction.info->operandCount; ++i) {
    if (instruction.operands[i].kind == kind && instruction.operands[i].words > 0)
      return &instruction.operands[i];
  }
  return nullptr;
}

}  // namespace

bool PlaceRules::InFrame(int32_t offset, int64_t bytes) const {
  return offset >= 0 && bytes >= 0 && offset + bytes <= frame_.Bytes();
}

// Bytes a value of type t takes in a frame; at least 1 where the size is
// only known when the code runs.
int64_t PlaceRules::ValueBytes(int32_t t, const DecodedInstruction& instruction) const {
  if (t == kTypeInt32) return sizeof(int32_t);
  if (t == kTypeFixedString || t == kTypeUserType) {
    for (int i = 0; i < instruction.info->operandCount; ++i) {
      const DecodedOperand& operand = instruction.operands[i];
      if (operand.kind == OperandKind::FixedLength) return Word(operand.index);
      if (operand.kind == OperandKind::ObjectNumber) {
        const BiSymbol* type = ObjectSymbol(Word(operand.index));
        return type && type->size > 0 ? type->size : 1;
      }
    }
    return 1;
  }
  int32_t size = BuiltinTypeLayout(t).size;
  return size > 0 ? size : 1;
}

// Bytes the instruction reads or writes at its frame offset.
int64_t PlaceRules::FrameAccessBytes(const DecodedInstruction& instruction) const {
  const OpcodeInfo* info = instruction.info;
  for (const char* family : kReferenceFamilies) {
    if (HasPrefix(info->name, family)) return sizeof(void*);
  }
  for (const ValueFamily& family : kValueFamilies) {
    int32_t t = info->opcode - family.base;
    if (t > 0 && t <= kTypeObject && HasPrefix(info->name, family.name))
      return ValueBytes(t, instruction);
  }
  return 1;
}

// A frame offset names a declared value that holds what the instruction
// reaches there (a slot, a member of a Type or an element of an array
// held in one), and the access stays inside it, so that no value is read
// or written as another type or through a place inside another value.
bool PlaceRules::CheckFrameOffset(const DecodedInstruction& instruction, int32_t offset) const {
  const int64_t bytes = FrameAccessBytes(instruction);
  if (!InFrame(offset, bytes)) return false;
  const FrameAccess access = FrameAccessOf(instruction);
  const BiSymbol* userType =
      access.valueType == kTypeUserType
          ? ObjectSymbol(OperandWord(instruction, OperandKind::ObjectNumber))
          : nullptr;
  for (const FrameValue& value : frame_.ValuesAt(offset)) {
    if (access.reference != value.reference) continue;
    if (access.valueType && value.valueType != access.valueType) continue;
    if (userType && TypeOfValue(value) != userType) continue;
    if (bytes <= value.size) return true;
  }
  return false;
}

// The typed families that name a variable and a member offset inside it
// (a by-reference parameter, or a module variable by its storage) reach
// there a value of their type: a String is never read or stored through
// the place of an Integer, nor a dynamic String into a fixed-length one.
bool PlaceRules::CheckNamedMember(const DecodedInstruction& instruction) const {
  const OpcodeInfo* info = instruction.info;
  int32_t type = 0;
  for (const ValueFamily& family : kNamedMemberFamilies) {
    const int32_t t = info->opcode - family.base;
    if (t > 0 && t <= kTypeObject && HasPrefix(info->name, family.name)) type = t;
  }
  if (type == 0) return true;
  const DecodedOperand* memberOffset = Operand(instruction, OperandKind::MemberOffset);
  const int32_t member = memberOffset ? Word(memberOffset->index) : 0;
  if (const DecodedOperand* storage = Operand(instruction, OperandKind::StorageNumber)) {
    const BiSymbol* variable = extents_.StorageVariable(Word(storage->index));
    return variable && HoldsValue(variable, member, type, instruction);
  }
  const DecodedOperand* frameOffset = Operand(instruction, OperandKind::FrameOffset);
  if (!frameOffset) return false;
  for (const FrameValue& slot : frame_.ValuesAt(Word(frameOffset->index))) {
    if (slot.reference && HoldsValue(slot.declared, member, type, instruction)) return true;
  }
  return false;
}

// Whether a value of type t, as large as the instruction reaches, starts
// at that offset inside the declared value (of the instruction's Type
// where it names one).
bool PlaceRules::HoldsValue(const BiSymbol* declared, int32_t offset, int32_t type,
                const DecodedInstruction& instruction, int64_t reached) const {
  const int64_t bytes = reached > 0 ? reached : ValueBytes(type, instruction);
  const BiSymbol* userType =
      type == kTypeUserType ? ObjectSymbol(OperandWord(instruction, OperandKind::ObjectNumber))
                            : nullptr;
  for (const FrameValue& value : DeclaredValuesAt(declared, offset)) {
    if (value.valueType != type || value.size < bytes) continue;
    if (!userType) return true;
    const BiSymbol* held = value.declared;
    if ((held->kind == kSymbolType ? held : held->typeSymbol) == userType) return true;
  }
  return false;
}

// What the cell the instruction pushes leads to: the place of an address
// (a frame, module or reference place, an element, a temporary, a
// conversion, a place in an object's instance) or the class of an object
// reference, where the instruction and the cells it takes tell.
const char* PlaceRules::PushedPlaceOf(const DecodedInstruction& instruction, const PlaceBelow& below,
                          AddressedPlace* place) const {
  const int32_t member = OperandWord(instruction, OperandKind::MemberOffset);
  switch (instruction.info->opcode) {
    case kOpAddressFrame: {
      const std::vector<FrameValue> values =
          frame_.ValuesAt(OperandWord(instruction, OperandKind::FrameOffset));
      if (!values.empty() && !values[0].reference) *place = FirstOf(values);
      return nullptr;
    }
    case kOpAddressRef: {
      // Inside the variable a by-reference parameter refers to, the address
      // leads to the start of a value: whoever takes it reads one there.
      const std::vector<FrameValue> values = ReferencedValuesAt(instruction, member);
      if (values.empty() && ReferencesLaidOutVariable(instruction))
        return "an address leads into no value of the variable its reference refers to";
      *place = FirstOf(values);
      return nullptr;
    }
    case kOpAddressModule:
      *place = FirstOf(ModuleValuesAt(instruction, member));
      return nullptr;
    case kOpObjectAddress: {
      const AddressedPlace* object = below(0);
      *place = {nullptr, 0, member, object ? object->typeSymbol : nullptr};
      return nullptr;
    }
    case kOpMakeTemporary:
      place->valueType = OperandWord(instruction, OperandKind::TypeWord) & ~kTypeByRefTemp;
      return nullptr;
    case kOpConvertReference:
    case kOpConvertElementReference:
      place->valueType = Word(instruction.operands[1].index) & ~kTypeByRefTemp;
      return nullptr;
    case kOpElementAddress: {
      const BiSymbol* element = ElementTypeOf(instruction, below);
      if (element) *place = FirstOf(DeclaredValuesAt(element, member));
      return nullptr;
    }
    case kOpConstantElementAddress: return ConstantElementPlace(instruction, below, place);
    case kOpArrayReference: {
      // A descriptor over the storage of the fixed-size array it names,
      // when the address it takes leads there.
      const BiSymbol* array = ObjectSymbol(OperandWord(instruction, OperandKind::ObjectNumber));
      for (const FrameValue& value : ValuesAtPlace(below(0), 0)) {
        if (array && value.declared == array && value.valueType == kTypeArray && !value.descriptor)
          place->madeDescriptor = true;
      }
      return nullptr;
    }
    case kOpNew:
      place->typeSymbol = ClassOf(ObjectSymbol(OperandWord(instruction, OperandKind::ObjectNumber)));
      return nullptr;
    case kOpCallProcedure: {
      const BiSymbol* callee = CalledProcedure(code_->code, instruction);
      if (callee && callee->typeCode == kTypeObject) place->typeSymbol = ClassOf(callee->typeSymbol);
      if (callee && callee->typeCode == kTypeUserType) place->typeSymbol = callee->typeSymbol;
      return nullptr;
    }
    case kOpArrayValue:
      place->elementsOf = ArrayAt(instruction.operands[0], below, 0);
      return nullptr;
    case kOpArrayElementCount: return ElementCountPlace(instruction, below, place);
    case kOpCallBuiltIn:
      if (const char* problem = FlowArrayProblem(instruction, below)) return problem;
      return NewPlace(instruction, below, place);
    case kOpGeneralCall: {
      // A Declare'd routine's user-Type result is a value of its Type.
      const DecodedOperand* target = Operand(instruction, OperandKind::CallTarget);
      const int32_t result = OperandWord(instruction, OperandKind::TypeWord) & ~kTypeByRefTemp;
      const BiSymbol* routine =
          target && Word(target->index) == kCallDeclared ? ObjectSymbol(Word(target->index + 1))
                                                             : nullptr;
      if (routine && routine->kind == kSymbolRoutine && result == kTypeUserType &&
          routine->typeCode == kTypeUserType)
        place->typeSymbol = routine->typeSymbol;
      return nullptr;
    }
    case kOpLoadElement:
      if ((Word(instruction.operands[0].index) & ~kTypeByRefTemp) == kTypeUserType) {
        place->typeSymbol = ObjectSymbol(Word(instruction.operands[4].index));
        return nullptr;
      }
      break;
    case kOpConstantInteger:
    case kOpConstantInt32:
    case kOpConstantLong:
      place->constant = Word(instruction.operands[0].index);
      return nullptr;
    case kOpLoadModuleUserType:
    case kOpLoadFrameUserType:
    case kOpLoadRefUserType:
    case kOpLoadIndirectUserType:
    case kOpConstantUserType:
      place->typeSymbol = ObjectSymbol(OperandWord(instruction, OperandKind::ObjectNumber));
      return nullptr;
    case kOpStoreModuleUserType:
    case kOpStoreRefUserType:
    case kOpStoreFrameUserType:
    case kOpStoreIndirectUserType:
      return StoredTypeProblem(instruction, below);
    default:
      break;
  }
  place->typeSymbol = LoadedObjectClass(instruction, below);
  return nullptr;
}

// The built-in New makes an instance of its class of the size on top:
// it must be the class's, or the instance is smaller than its members.
const char* PlaceRules::NewPlace(const DecodedInstruction& instruction, const PlaceBelow& below,
                     AddressedPlace* place) const {
  const BuiltInSlotInfo* slot = BuiltInSlotLookup(OperandWord(instruction, OperandKind::Slot));
  if (!slot || slot->shape != BuiltInShape::New) return nullptr;
  const BiSymbol* classSymbol = ClassOf(ObjectSymbol(Word(instruction.operands[1].index)));
  const AddressedPlace* size = below(0);
  if (!classSymbol || !size || size->constant != classSymbol->kindWords.type.instanceSize)
    return "a New makes an instance of another size than its class's";
  // Only the instance of a class the program defines is destroyed when
  // its last use goes.
  if (!IsBasicClass(classSymbol))
    return "a New makes an instance of a class the program does not define";
  place->typeSymbol = classSymbol;
  return nullptr;
}

// A Type's value is stored whole into a place declared of its own Type:
// the store clears and copies the place by the value's Type.
const char* PlaceRules::StoredTypeProblem(const DecodedInstruction& instruction, const PlaceBelow& below) const {
  const char* problem = "a Type's value is stored where no value of its Type is";
  const AddressedPlace* value = below(0);
  const BiSymbol* type = value ? value->typeSymbol : nullptr;
  if (!type || type->kind != kSymbolType) return problem;
  const int32_t member = OperandWord(instruction, OperandKind::MemberOffset);
  std::vector<FrameValue> values;
  switch (instruction.info->opcode) {
    case kOpStoreFrameUserType:
      values = frame_.ValuesAt(OperandWord(instruction, OperandKind::FrameOffset));
      break;
    case kOpStoreModuleUserType: values = ModuleValuesAt(instruction, member); break;
    case kOpStoreRefUserType: values = ReferencedValuesAt(instruction, member); break;
    default: {
      const AddressedPlace* target = below(1);
      if (!target) return nullptr;  // an address whose place the code does not tell
      if (!target->declared && target->instanceOffset < 0)
        return target->valueType == kTypeUserType && member == 0 ? nullptr : problem;
      values = ValuesAtPlace(target, member);
    }
  }
  for (const FrameValue& held : values) {
    if (held.valueType == kTypeUserType && !held.reference && TypeOfValue(held) == type)
      return nullptr;
  }
  return problem;
}

// The values at the member offset of the variable a by-reference
// parameter's slot refers to.
std::vector<FrameValue> PlaceRules::ReferencedValuesAt(const DecodedInstruction& instruction,
                                           int32_t member) const {
  for (const FrameValue& slot :
       frame_.ValuesAt(OperandWord(instruction, OperandKind::FrameOffset))) {
    if (slot.reference) return DeclaredValuesAt(slot.declared, member);
  }
  return {};
}

// Whether the instruction's frame slot is a by-reference parameter of a
// type whose values the code can tell.
bool PlaceRules::ReferencesLaidOutVariable(const DecodedInstruction& instruction) const {
  for (const FrameValue& slot :
       frame_.ValuesAt(OperandWord(instruction, OperandKind::FrameOffset))) {
    if (slot.reference) return HasStorageLayout(slot.declared);
  }
  return false;
}

// The values at the member offset of the module variable the storage
// number names.
std::vector<FrameValue> PlaceRules::ModuleValuesAt(const DecodedInstruction& instruction,
                                       int32_t member) const {
  const BiSymbol* variable =
      extents_.StorageVariable(OperandWord(instruction, OperandKind::StorageNumber));
  return variable ? DeclaredValuesAt(variable, member) : std::vector<FrameValue>{};
}

// The values that start where the place leads: inside its declared value,
// or inside a member variable of an instance of its class (of any class
// where the code does not tell which).
std::vector<FrameValue> PlaceRules::ValuesAtPlace(const AddressedPlace* place, int32_t offset) const {
  if (!place) return {};
  if (place->declared) return DeclaredValuesAt(place->declared, offset);
  std::vector<FrameValue> found;
  if (place->instanceOffset < 0) return found;
  const int64_t start = place->instanceOffset + int64_t{offset};
  for (const BiSymbol* classSymbol : extents_.Classes()) {
    if (place->typeSymbol && classSymbol != place->typeSymbol) continue;
    for (const BiSymbol* variable = classSymbol->kindWords.type.memberVariables; variable;
         variable = variable->sibling) {
      const std::vector<FrameValue> inside =
          DeclaredValuesAt(variable, start - variable->kindWords.variable.offset);
      found.insert(found.end(), inside.begin(), inside.end());
    }
  }
  return found;
}

// The element type of the array an element instruction reaches (see
// ArrayAt; the address of one on the stack lies below the subscripts).
const BiSymbol* PlaceRules::ElementTypeOf(const DecodedInstruction& instruction, const PlaceBelow& below) const {
  const DecodedOperand* location = Operand(instruction, OperandKind::Location);
  if (!location) return nullptr;
  const BiSymbol* array =
      ArrayAt(*location, below, OperandWord(instruction, OperandKind::SubscriptCount));
  return array && array->typeCode == kTypeArray ? array->typeSymbol : nullptr;
}

// The class of the object a typed load of an Object pushes: the declared
// class of the variable, member or element it loads from.
const BiSymbol* PlaceRules::LoadedObjectClass(const DecodedInstruction& instruction,
                                  const PlaceBelow& below) const {
  const OpcodeInfo* info = instruction.info;
  const int32_t member = OperandWord(instruction, OperandKind::MemberOffset);
  if (info->opcode == kOpLoadElement) {
    if ((Word(instruction.operands[0].index) & ~kTypeByRefTemp) != kTypeObject) return nullptr;
    const BiSymbol* element = ElementTypeOf(instruction, below);
    return element ? ObjectClassIn(DeclaredValuesAt(element, member)) : nullptr;
  }
  if (info->opcode == kOpLoadElement1Object) {
    const BiSymbol* element = ElementTypeOf(instruction, below);
    return element ? ObjectClassIn(DeclaredValuesAt(element, 0)) : nullptr;
  }
  if (info->opcode == kOpLoadFrameObject)
    return ObjectClassIn(frame_.ValuesAt(OperandWord(instruction, OperandKind::FrameOffset)));
  if (info->opcode == kOpLoadRefObject)
    return ObjectClassIn(ReferencedValuesAt(instruction, member));
  if (info->opcode == kOpLoadModuleObject)
    return ObjectClassIn(ModuleValuesAt(instruction, member));
  if (info->opcode == kOpLoadIndirectObject) {
    const AddressedPlace* place = below(0);
    if (const BiSymbol* base = BasePartClass(place, member)) return base;
    return ObjectClassIn(ValuesAtPlace(place, member));
  }
  if (info->opcode == kOpMemberObject) {
    const AddressedPlace* place = below(0);
    if (Word(instruction.operands[0].index) != 0) return ObjectClassIn(ValuesAtPlace(place, 0));
    return place ? place->typeSymbol : nullptr;
  }
  return nullptr;
}

// An element address with constant bounds moves the address below its
// subscripts, which must lead to an array held in place whose elements
// are of its element size and which holds as many as its bounds count,
// to a value inside the element.
const char* PlaceRules::ConstantElementPlace(const DecodedInstruction& instruction, const PlaceBelow& below,
                                 AddressedPlace* place) const {
  const int32_t subscripts = Word(instruction.operands[0].index);
  const int32_t elementSize = Word(instruction.operands[1].index);
  const DecodedOperand& pairs = instruction.operands[2];
  const int32_t member = OperandWord(instruction, OperandKind::MemberOffset);
  int64_t elements = 1;
  for (int32_t i = 1; i < pairs.words; i += 2) {
    elements *= Word(pairs.index + i);
    if (elements > INT32_MAX) break;
  }
  for (const FrameValue& value : ValuesAtPlace(below(subscripts), 0)) {
    const BiSymbol* element = value.declared->typeSymbol;
    if (value.valueType != kTypeArray || value.descriptor || !element) continue;
    if (element->size != elementSize || elements * elementSize > value.size) continue;
    const std::vector<FrameValue> inside = DeclaredValuesAt(element, member);
    if (member >= elementSize || inside.empty()) continue;
    *place = FirstOf(inside);
    return nullptr;
  }
  return "an element address leads into no array of its bounds";
}

// Whether the place holds what the reading instruction takes: a value of
// type t at the member offset for a load, store or Next through it, a
// value of the parameter's type for a call that passes it by reference,
// an array's descriptor for a whole array passed to a routine, an array
// like the one it names for a ReDim or an Erase.
bool PlaceRules::PlaceHoldsValue(const AddressedPlace& place, int32_t memberOffset, int32_t type,
                     const DecodedInstruction& reader, int64_t bytes) const {
  if (reader.info->opcode == kOpReDim || reader.info->opcode == kOpErase)
    return HoldsNamedArray(place, memberOffset, reader);
  // A routine's array argument is read through a descriptor, and a new
  // object's control array made in one.
  const bool makesControls = reader.info->opcode == kOpInitControlArray;
  if ((reader.info->opcode == kOpGeneralCall && type == kTypeArray) || makesControls) {
    if (place.madeDescriptor) return !makesControls;
    for (const FrameValue& value : ValuesAtPlace(&place, memberOffset)) {
      if (value.valueType == kTypeArray && value.descriptor && !value.reference) return true;
    }
    return false;
  }
  if (place.instanceOffset >= 0)
    return InstanceHoldsValue(place.instanceOffset + int64_t{memberOffset}, place.typeSymbol,
                              type, reader, bytes);
  if (reader.info->opcode == kOpCallProcedure) {
    if (!place.declared) return place.valueType == type;
    for (const FrameValue& value : DeclaredValuesAt(place.declared, 0)) {
      if (value.valueType == type) return true;
    }
    return false;
  }
  if (place.declared) return HoldsValue(place.declared, memberOffset, type, reader, bytes);
  // A temporary known by its type only: a Type's members are not told, nor
  // the length of a fixed-length String.
  if (place.valueType == kTypeUserType) return true;
  if (memberOffset != 0) return false;
  if (place.valueType == type) return bytes == 0;
  return IsNumberType(type) && IsNumberType(place.valueType) &&
         BuiltinTypeLayout(type).size <= BuiltinTypeLayout(place.valueType).size;
}

// Whether the place holds an array of the elements a ReDim or an Erase
// names, held as that array is: the instruction makes or clears the
// elements there as values of the named array's element type.
bool PlaceRules::HoldsNamedArray(const AddressedPlace& place, int32_t memberOffset,
                                 const DecodedInstruction& reader) const {
  const BiSymbol* array = ObjectSymbol(OperandWord(reader, OperandKind::ObjectNumber));
  if (!array) return false;
  const bool descriptor = HeldByDescriptor(array);
  for (const FrameValue& value : ValuesAtPlace(&place, memberOffset)) {
    if (value.valueType == kTypeArray && value.descriptor == descriptor &&
        value.declared->typeSymbol == array->typeSymbol && (descriptor || value.size == array->size))
      return true;
  }
  return false;
}

// Whether the instance of some class holds a value of type t at that
// offset: a base-class reference, or a value inside a member variable.
bool PlaceRules::InstanceHoldsValue(int64_t offset, const BiSymbol* typeSymbol, int32_t type,
                        const DecodedInstruction& reader, int64_t bytes) const {
  const bool call = reader.info->opcode == kOpCallProcedure;
  for (const BiSymbol* classSymbol : extents_.Classes()) {
    if (typeSymbol && classSymbol != typeSymbol) continue;
    for (const BaseClassEntry* base = classSymbol->bases; base; base = base->next) {
      if (base->offset == offset && type == kTypeObject) return true;
    }
    for (const BiSymbol* member = classSymbol->kindWords.type.memberVariables; member;
         member = member->sibling) {
      const int64_t inside = offset - member->kindWords.variable.offset;
      if (inside < 0 || inside > INT32_MAX) continue;
      if (!call && HoldsValue(member, static_cast<int32_t>(inside), type, reader, bytes))
        return true;
      if (!call) continue;
      for (const FrameValue& value : DeclaredValuesAt(member, inside)) {
        if (value.valueType == type) return true;
      }
    }
  }
  return false;
}

int32_t PlaceRules::OperandWord(const DecodedInstruction& instruction, OperandKind kind) const {
  const DecodedOperand* operand = Operand(instruction, kind);
  return operand ? Word(operand->index) : 0;
}

// An array's frame location: mode 0 a descriptor held in the frame, mode
// 1 a by-reference parameter that holds a descriptor's address.
bool PlaceRules::CheckFrameArray(int32_t mode, int32_t offset) const {
  for (const FrameValue& value : frame_.ValuesAt(offset)) {
    if (mode == 0 ? value.descriptor : value.reference) return true;
  }
  return false;
}

// Bytes the instruction reads or writes at its member offset: a value of
// its family's type, none for an address.
int64_t PlaceRules::MemberAccessBytes(const DecodedInstruction& instruction) const {
  const OpcodeInfo* info = instruction.info;
  for (const ValueFamily& family : kMemberFamilies) {
    int32_t t = info->opcode - family.base;
    if (t > 0 && t <= kTypeObject && HasPrefix(info->name, family.name))
      return ValueBytes(t, instruction);
  }
  return 0;
}

// A member offset is aligned for its value. One into module storage
// stays inside that block; any other
// stays inside the largest value a symbol holds.
bool PlaceRules::CheckMemberOffset(const DecodedInstruction& instruction, int32_t offset) const {
  if (offset < 0 || offset % FamilyAlignment(instruction, kMemberFamilies) != 0) return false;
  int64_t bound = extents_.LargestValue();
  for (int i = 0; i < instruction.info->operandCount; ++i) {
    const DecodedOperand& operand = instruction.operands[i];
    if (operand.kind != OperandKind::StorageNumber) continue;
    const int64_t storage = extents_.StorageBytes(Word(operand.index));
    if (storage >= 0) bound = storage;
  }
  return offset + MemberAccessBytes(instruction) <= bound;
}

bool PlaceRules::CheckLocation(const DecodedOperand& operand) const {
  int32_t mode = Word(operand.index);
  if (mode == 0)
    return InFrame(Word(operand.index + 1), sizeof(ArrayDescriptor)) &&
           CheckFrameArray(mode, Word(operand.index + 1));
  if (mode == 1)
    return InFrame(Word(operand.index + 1), sizeof(void*)) &&
           CheckFrameArray(mode, Word(operand.index + 1));
  if (mode == 2) return ObjectStorage(Word(operand.index + 1)) != nullptr;
  return true;
}

// The array a Location names: the declared variable, member or
// parameter; NULL for one on the stack, which the code does not name.
const BiSymbol* PlaceRules::LocatedArray(const DecodedOperand& operand) const {
  const int32_t mode = Word(operand.index);
  if (mode == 2) return extents_.StorageVariable(Word(operand.index + 1));
  if (mode != 0 && mode != 1) return nullptr;
  for (const FrameValue& value : frame_.ValuesAt(Word(operand.index + 1))) {
    if (mode == 0 ? value.descriptor : value.reference) return value.declared;
  }
  return nullptr;
}

// The array a location names, or for one on the stack the first array
// held through a descriptor where the address that far below the top
// leads; NULL where neither tells.
const BiSymbol* PlaceRules::ArrayAt(const DecodedOperand& location, const PlaceBelow& below,
                                    int32_t addressBelow) const {
  const BiSymbol* array = LocatedArray(location);
  if (array || Word(location.index) != 3) return array;
  for (const FrameValue& value : ValuesAtPlace(below(addressBelow), 0)) {
    if (value.descriptor && value.valueType == kTypeArray) return value.declared;
  }
  return nullptr;
}

// An element instruction reaches a value of its type in the element of
// the array its location names, at its member offset: never a place
// inside another value, nor a value of another type. An element address
// leads to whatever starts there (a part of a Type included).
bool PlaceRules::CheckElement(const DecodedInstruction& instruction) const {
  const OpcodeInfo* info = instruction.info;
  int32_t type = 0;
  int32_t memberOffset = 0;
  int64_t bytes = 1;
  const BiSymbol* userType = nullptr;
  if (info->opcode == kOpLoadElement || info->opcode == kOpElementAddress ||
      info->opcode == kOpStoreElement) {
    type = Word(instruction.operands[0].index) & ~kTypeByRefTemp;
    memberOffset = Word(instruction.operands[2].index);
    const DecodedOperand& extra = instruction.operands[4];
    if (info->opcode != kOpElementAddress && extra.words > 0) {
      if (type == kTypeFixedString) bytes = Word(extra.index);
      if (type == kTypeUserType) userType = ObjectSymbol(Word(extra.index));
    }
  } else {
    for (const ValueFamily& family : kElement1Families) {
      const int32_t t = info->opcode - family.base;
      if (t > 0 && t <= kTypeObject && HasPrefix(info->name, family.name)) type = t;
    }
    if (type == 0) return true;
  }
  const DecodedOperand* location = Operand(instruction, OperandKind::Location);
  if (!location) return false;
  const BiSymbol* array = LocatedArray(*location);
  if (!array) return Word(location->index) == 3;
  if (array->typeCode != kTypeArray || !array->typeSymbol) return false;
  const std::vector<FrameValue> values = DeclaredValuesAt(array->typeSymbol, memberOffset);
  if (info->opcode == kOpElementAddress) return !values.empty();
  if (type != kTypeFixedString && type != kTypeUserType) bytes = ValueBytes(type, instruction);
  for (const FrameValue& value : values) {
    if (value.valueType != type || value.size < bytes) continue;
    if (!userType) return true;
    const BiSymbol* declared = value.declared;
    if ((declared->kind == kSymbolType ? declared : declared->typeSymbol) == userType) return true;
  }
  return false;
}
