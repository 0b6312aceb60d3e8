/*
 * Turns each file statement into one call of a run-time routine. The builders first convert their
 * operands to the types the routine takes, then fill in constants for operands that were not
 * written, so that a routine other than Close gets the same number of arguments each time. They
 * return the call node and leave it to the caller to place it among the statements.
 */
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bitypes.h"
#include "symbols/builtin_slots.h"

// The statements on files by number: Open, Close, Name, Get, Put, Seek,
// Width, Lock and Unlock, each a call of its run-time routine.

using namespace stmt_internal;

namespace {

// The record length Open passes when none is written.
constexpr int16_t kRandomRecordLength = 128;
// Serves each mode other than Random.
constexpr int16_t kDefaultRecordLength = 512;
// The Lock and Unlock forms: the whole file, one record, a range.
constexpr int16_t kLockFile = 0;
constexpr int16_t kLockRecord = 1;
constexpr int16_t kLockRange = 2;

// The slot enumeration does not convert to an integer by itself.
int32_t Slot(BuiltInSlot slot) { return static_cast<int32_t>(slot); }

ParseNode* Integer(int16_t value, const BiSourcePosition& position) {
  return NewIntegerConstant(value, &position);
}

// A mode that the access forbids: Append or Output read, Input written.
bool AccessConflicts(int32_t mode, int32_t access) {
  switch (mode) {
    // Append with read and write access passes, while Output with the same access is refused on
    // the next line.
    case kOpenAppend: return access == kAccessRead;
    case kOpenOutput: return access == kAccessRead || access == kAccessReadWrite;
    case kOpenInput: return access == kAccessWrite || access == kAccessReadWrite;
    default: return false;
  }
}

bool IsFixedString(const ParseNode* node) {
  return node->type == kTypeString && IsFixedLengthReference(node);
}

// The record variable of Get and Put as the routine takes it: a user Type
// as it is, a field by its address, anything else by reference.
ParseNode* RecordReference(ParseNode* variable) {
  if (variable->type == kTypeUserType) return variable;
  if (variable->kind == kOpFamilyLoadIndirect && variable->childCount == 1) {
    ParseNode* address = variable->children[0];
    address->memberSymbol = variable->memberSymbol;
    address->memberOffset = variable->memberOffset;
    // The address is unhooked before its load node is freed, so that it survives as the result.
    // The member details were copied first because they live on the node being freed.
    variable->children[0] = nullptr;
    variable->childCount = 0;
    FreeNode(variable, false);
    return address;
  }
  return MakeReferenceNode(variable, nullptr);
}

}  // namespace

ParseNode* BuildOpen(TokenRecord* keyword, ParseNode* fileName, int32_t mode, int32_t access,
                     int32_t lock, ParseNode* fileNumber, ParseNode* recordLength) {
  const BiSourcePosition& position = keyword->position;
  fileName = TextOperand(fileName);
  fileNumber = NumericOperand(fileNumber, kTypeInteger);
  // A written length is converted to Integer; without one, Random passes 128 and the other modes
  // 512.
  if (recordLength)
    recordLength = NumericOperand(recordLength, kTypeInteger);
  else
    recordLength = Integer(mode == kOpenRandom ? kRandomRecordLength : kDefaultRecordLength, position);
  // The operands are converted first, so an error in one of them is reported ahead of a conflict
  // between mode and access.
  if (AccessConflicts(mode, access)) ErrorAtNode(fileNumber, kSyntaxErrorInExpression);
  return NewRoutineCall(Slot(BuiltInSlot::Open), position,
                        {fileName, Integer(static_cast<int16_t>(mode), position),
                         Integer(static_cast<int16_t>(access), position),
                         Integer(static_cast<int16_t>(lock), position), fileNumber, recordLength});
}

ParseNode* BuildClose(TokenRecord* keyword, ParseNode* fileNumbers) {
  std::vector<ParseNode*> numbers = TakeChain(fileNumbers);
  // The count leads the list, since the number of arguments varies: closing files 1 and 2 passes
  // 2, 1, 2, and an empty list passes just 0.
  std::vector<ParseNode*> arguments{Integer(static_cast<int16_t>(numbers.size()), keyword->position)};
  for (ParseNode* number : numbers) arguments.push_back(NumericOperand(number, kTypeInteger));
  return NewRoutineCall(Slot(BuiltInSlot::Close), keyword->position, arguments);
}

ParseNode* BuildName(TokenRecord* keyword, ParseNode* oldName, ParseNode* newName) {
  oldName = TextOperand(oldName);
  newName = TextOperand(newName);
  return NewRoutineCall(Slot(BuiltInSlot::Name), keyword->position, {oldName, newName});
}

ParseNode* BuildGetPut(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* recordNumber,
                       ParseNode* variable) {
  const BiSourcePosition& position = keyword->position;
  const bool isGet = keyword->code == kTokenGet;
  // Get stores into the variable and so needs something that can be referred to; Put takes any
  // expression. Whole arrays are refused for both.
  if ((isGet && !IsReferenceKind(variable->kind)) || variable->type == kTypeArray)
    ErrorAtNode(variable, kVariableExpected);
  fileNumber = NumericOperand(fileNumber, kTypeInteger);
  // A record number left out can be null or a placeholder node; the placeholder is freed before a
  // constant takes its place.
  const bool positioned = !IsMissing(recordNumber);
  if (recordNumber && !positioned) FreeNode(recordNumber, true);
  recordNumber = positioned ? NumericOperand(recordNumber, kTypeLong) : NewLongConstant(0, &position);
  // Size stays 0 for a Variant, a user Type and a String of varying length; for these the type
  // code alone tells the routine what it gets.
  int32_t typeCode = variable->type;
  int32_t size = 0;
  switch (variable->type) {
    case kTypeVariant:
    case kTypeUserType:
      break;
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
      size = TypeSize(variable->type);
      break;
    case kTypeString:
      // The test expects the type String, so it has to come before the node is retyped. Both the
      // code passed and the node itself change to the fixed form.
      if (IsFixedString(variable)) {
        size = FixedLengthOfValue(variable);
        typeCode = kTypeFixedString;
        variable->type = kTypeFixedString;
      }
      break;
    case kTypeObject:
      // There is no break, because the error is counted on not to return.
      ErrorAtNode(variable, kObjectUseNotValid);
    default:
      // No record form for the other types (the internal 32-bit integer,
      // addresses, _CString).
      ErrorAtNode(variable, kTypeMismatch);
  }
  // This may free the variable's node, so its type and length are read above and the node is not
  // touched afterwards.
  ParseNode* reference = RecordReference(variable);
  // The third argument is 1 when a record number was written and 0 otherwise, which keeps a
  // written record 0 apart from none at all.
  return NewRoutineCall(Slot(isGet ? BuiltInSlot::Get : BuiltInSlot::Put), position,
                        {fileNumber, recordNumber, NewInt32Constant(positioned ? 1 : 0, &position),
                         Integer(static_cast<int16_t>(typeCode), position), reference,
                         NewInt32Constant(size, &position)});
}

ParseNode* BuildSeek(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* position) {
  fileNumber = NumericOperand(fileNumber, kTypeInteger);
  position = NumericOperand(position, kTypeLong);
  // The operand is named position here, so the source position is taken from the keyword directly.
  return NewRoutineCall(Slot(BuiltInSlot::SeekStatement), keyword->position, {fileNumber, position});
}

ParseNode* BuildWidth(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* width) {
  fileNumber = NumericOperand(fileNumber, kTypeInteger);
  // The width is converted to the internal 32-bit integer, unlike the file number, which is an
  // Integer.
  width = NumericOperand(width, kTypeInt32);
  return NewRoutineCall(Slot(BuiltInSlot::Width), keyword->position, {fileNumber, width});
}

// File number, first, last and form are passed in each case. For file 1 alone that is 1, 0, 0, 0;
// for record 5 it is 1, 5, 0, 1; for a range up to 9 without a start it is 1, 1, 9, 2.
ParseNode* BuildLockUnlock(TokenRecord* keyword, ParseNode* fileNumber, ParseNode* first,
                           ParseNode* last, bool isRange) {
  const BiSourcePosition& position = keyword->position;
  fileNumber = NumericOperand(fileNumber, kTypeInteger);
  int16_t form = kLockFile;
  if (isRange) {
    form = kLockRange;
    // A range without a start begins at record 1; the placeholder, if there is one, is freed
    // first.
    if (IsMissing(first)) {
      if (first) FreeNode(first, true);
      first = NewLongConstant(1, &position);
    }
  } else if (first) {
    form = kLockRecord;
  }
  first = first ? NumericOperand(first, kTypeLong) : NewLongConstant(0, &position);
  last = last ? NumericOperand(last, kTypeLong) : NewLongConstant(0, &position);
  // A keyword other than Lock is taken as Unlock, so the caller must pass one of the two.
  const BuiltInSlot slot = keyword->code == kTokenLock ? BuiltInSlot::Lock : BuiltInSlot::Unlock;
  return NewRoutineCall(Slot(slot), position, {fileNumber, first, last, Integer(form, position)});
}
