#include <cstring>
#include <string_view>

#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievsupport.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// By-reference arguments of another type than their variable: the callee
// gets the address of a converted copy, which goes back to the variable
// (or array element) after the call.

namespace {

void FillWriteBack(TemporaryRecord* record, void* source) {
  int32_t target = record->typeCode;
  int32_t sourceType = record->sourceType;
  if (target == kTypeString) {
    record->ownedString = true;
    if (sourceType == kTypeString) {
      auto* text = static_cast<BiString*>(source);
      record->value.string = CopyString(text->text, text->length & BiStringLengthMask);
    } else if (sourceType == kTypeFixedString) {
      record->value.string = CopyString(static_cast<char*>(source),
                                        static_cast<uint32_t>(record->fixedLength));
    } else {
      InternalError(-1, __LINE__, __FILE__);
    }
  } else if (target == kTypeVariant) {
    if (sourceType == kTypeFixedString) {
      BiString text = TemporaryStringOf(
          std::string_view(static_cast<char*>(source), static_cast<size_t>(record->fixedLength)));
      StringToVariant(&record->value.variant, text.text, text.length);
    } else {
      ValueToVariant(&record->value.variant, source, sourceType);
    }
  } else {
    InternalError(-1, __LINE__, __FILE__);
  }
}

// A String value that goes back: into a String variable (adopted) or into a
// fixed-length one (copied, blank-filled).
void StoreBackText(TemporaryRecord* record, void* target, BiString text) {
  if (record->sourceType == kTypeFixedString) {
    StoreFixedString(static_cast<char*>(target), record->fixedLength, text.text, text.length);
  } else if (record->sourceType == kTypeString) {
    StoreString(static_cast<BiString*>(target), text.text, text.length);
  } else {
    FreeTemporaryString(text.text, text.length);
    InternalError(-1, __LINE__, __FILE__);
  }
}

void WriteBack(TemporaryRecord* record, void* target) {
  ValueCell& value = record->value;
  switch (record->typeCode) {
    case kTypeVariant: {
      VARIANT copy;
      InitCopyVariant(&copy, &value.variant);
      if (record->sourceType == kTypeString || record->sourceType == kTypeFixedString)
        StoreBackText(record, target, VariantToString(&copy, true));
      else {
        // A Variant variable's old value goes before the new one comes.
        if (record->sourceType == kTypeVariant) ClearVariant(static_cast<VARIANT*>(target));
        VariantToValue(target, &copy, record->sourceType);
      }
      break;
    }
    case kTypeCString:
      // A foreign routine may have written the text: it ends at its NUL.
      value.string.length = static_cast<uint32_t>(std::strlen(value.string.text));
      [[fallthrough]];
    case kTypeString: {
      BiString text = value.string;
      text.length = (text.length & BiStringLengthMask) | BiStringTemporary;
      if (record->sourceType == kTypeFixedString) text.length &= BiStringLengthMask;
      else value.string = {SharedEmptyText(), 0, 0};  // adopted by the variable
      StoreBackText(record, target, text);
      break;
    }
    case kTypeNone:
      break;
    default:
      InternalError(-1, __LINE__, __FILE__);
  }
}

}  // namespace

int32_t* MakeWriteBack(int32_t* pc, ValueCell* cell, const ElementReference* element) {
  int32_t sourceType = pc[0];
  int32_t targetType = pc[1] & ~kTypeByRefTemp;
  int32_t fixedLength = sourceType == kTypeFixedString ? pc[2] : 0;
  pc += sourceType == kTypeFixedString ? 3 : 2;
  void* source = cell->address;
  TemporaryRecord* record = AddTemporary(&CurrentFrame()->writeBacks, targetType);
  record->sourceType = sourceType;
  record->fixedLength = fixedLength < 0 ? 0 : fixedLength;
  if (element)
    record->element = *element;
  else
    record->target = source;
  FillWriteBack(record, source);
  cell->address = &record->value;
  return pc;
}

void WriteBackArguments(int32_t count) {
  CallFrame* frame = CurrentFrame();
  for (; count > 0 && frame->writeBacks; --count) {
    TemporaryRecord* record = frame->writeBacks;
    frame->writeBacks = record->next;
    record->next = nullptr;
    void* target = record->target ? record->target : ElementAddress(record->element);
    if (target) WriteBack(record, target);
    // A copy that a foreign routine was given is still the String copy the
    // record made (unless a String variable adopted it): it goes with the
    // record.
    if (record->typeCode == kTypeCString) record->typeCode = kTypeString;
    FreeTemporaries(record);
  }
}

void* ElementAddress(const ElementReference& element) {
  const ArrayDescriptor* descriptor = element.descriptor;
  if (!descriptor || !descriptor->data || descriptor->dimensionCount == 0 ||
      descriptor->elementSize == 0 || element.memberOffset < 0 ||
      element.memberOffset >= descriptor->elementSize)
    return nullptr;
  if (element.index >= descriptor->dataSize / descriptor->elementSize) return nullptr;
  return static_cast<char*>(descriptor->data) +
         static_cast<size_t>(element.index) * descriptor->elementSize + element.memberOffset;
}
