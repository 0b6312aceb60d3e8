/*
 * Moves values between a program's variables and the cells of the evaluation stack, choosing by
 * type code how many bytes to copy and who owns the result. A load or an inline constant resets
 * the cell and then fills it; a store takes the cell's value out again, so both sides must be
 * given the same type code. Strings and user types are mostly passed by reference to their
 * storage, while a Variant is copied on loading and handed over on storing. A type code without a
 * case raises an internal error.
 */
#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievsupport.h"
#include "symbols/bisym_objects.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

constexpr double kDateMinimum = -657434.99998843;
constexpr double kDateMaximum = 2958465.99998843;

// A Date out of the Date range is kept as the Double it holds.
void DemoteOutOfRangeDate(VARIANT* variant) {
  // Both bounds belong to the range: 2958465.5 stays a Date, 2958466.0 becomes a Double. Changing
  // the tag is enough, because both types keep the same eight-byte number in the same place.
  if (variant->vt == VT_DATE && (variant->date < kDateMinimum || variant->date > kDateMaximum))
    variant->vt = VT_R8;
}

void LoadVariant(ValueCell* cell, const VARIANT* source) {
  // Tags below VT_BSTR (Empty, Null, the plain numbers, Currency and Date) hold their whole value
  // in the structure, so a byte copy is complete. From VT_BSTR on the value may own or refer to
  // something else, and InitCopyVariant has to make the copy.
  if (source->vt < VT_BSTR) {
    std::memcpy(&cell->variant, source, sizeof(VARIANT));
  } else {
    InitCopyVariant(&cell->variant, source);
  }
}

// The value a Variant variable held before a store goes as a cleared
// variable's would: an object reference gives up the variable's use, and
// an instance at its last use is destroyed.
void ReleasePreviousVariant(VARIANT* previous) {
  if (previous->vt == VT_OBJECTREF) {
    DropObjectUse(static_cast<ObjectRef*>(previous->byref));
    return;
  }
  ClearVariant(previous);
}

void LoadString(ValueCell* cell, const BiString* source) {
  // The mask drops the flag bits of the length word. The cell borrows the variable's text without
  // copying it, so it is good only while the variable keeps that text.
  uint32_t length = source->length & BiStringLengthMask;
  cell->string = {source->text && length ? source->text : SharedEmptyText(), length, 0};
}

// A BSTR built from inline UTF-16 text: its byte length word, then the text.
int32_t* ReadInlineBstr(int32_t* pc, VARIANT* variant) {
  uint32_t bytes = static_cast<uint32_t>(*pc++);
  uint32_t units = bytes / 2;
  char16_t* text = reinterpret_cast<char16_t*>(pc);
  // A length of zero has no text words behind it, so the pointer is not used then and a literal
  // stands in for it.
  variant->bstrVal = SysAllocStringLen(units ? text : u"", units);
  if (!variant->bstrVal) {
    // The tag is reset before the error leaves, so that the cell does not claim a BSTR it never
    // got.
    variant->vt = VT_EMPTY;
    RaiseError(kInsufficientMemory);
  }
  // The text is padded to whole words: 6 bytes are 3 units and take (6 + 3) / 4 = 2 words, 0 bytes
  // take none.
  return pc + (bytes + 3) / 4;
}

}  // namespace

// The extra operand matters for two types only: it goes to the conversion of a fixed string, and
// for a user type it is the object number of the declaration.
void LoadValue(ValueCell* cell, void* address, int32_t typeCode, int32_t extra) {
  *cell = {};
  switch (typeCode) {
    case kTypeInteger:
      std::memcpy(&cell->integer, address, 2);
      break;
    case kTypeInt32:
    case kTypeLong:
    case kTypeSingle:
      std::memcpy(&cell->longValue, address, 4);
      break;
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeAddress:
    case kTypeCString:
      // These types are moved as eight raw bytes through one member; no conversion takes place.
      std::memcpy(&cell->currency, address, 8);
      break;
    case kTypeVariant:
      LoadVariant(cell, static_cast<const VARIANT*>(address));
      break;
    case kTypeString:
      LoadString(cell, static_cast<const BiString*>(address));
      break;
    case kTypeFixedString:
      cell->string = FixedToString(static_cast<const char*>(address), extra);
      break;
    case kTypeUserType:
      // Only the address of the block is kept, not its contents: the fields are read when
      // StoreValue assigns them, so the block must live until then.
      reinterpret_cast<UserTypeCell*>(cell)->block = address;
      reinterpret_cast<UserTypeCell*>(cell)->type = ObjectSymbol(extra);
      break;
    default:
      RaiseError(kInternalError);
  }
}

// Storing a Variant moves it: the variable takes over the cell's bytes with whatever they own, so
// the cell must not be cleared afterwards.
void StoreValue(void* address, ValueCell* cell, int32_t typeCode, int32_t extra) {
  switch (typeCode) {
    case kTypeInteger:
      std::memcpy(address, &cell->integer, 2);
      break;
    case kTypeInt32:
    case kTypeLong:
    case kTypeSingle:
      std::memcpy(address, &cell->longValue, 4);
      break;
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeAddress:
    case kTypeCString:
      std::memcpy(address, &cell->currency, 8);
      break;
    case kTypeVariant: {
      auto* target = static_cast<VARIANT*>(address);
      DemoteOutOfRangeDate(&cell->variant);
      VARIANT previous;
      // The old value is set aside and released only once the new one is in place. Releasing it
      // can destroy an instance, and anything that then looks at the variable finds the new value,
      // not a half-released one.
      std::memcpy(&previous, target, sizeof(VARIANT));
      std::memcpy(target, &cell->variant, sizeof(VARIANT));
      ReleasePreviousVariant(&previous);
      break;
    }
    case kTypeString:
      StoreString(static_cast<BiString*>(address), cell->string.text, cell->string.length);
      break;
    case kTypeFixedString:
      StoreFixedString(static_cast<char*>(address), extra, cell->string.text,
                       cell->string.length);
      break;
    case kTypeUserType: {
      auto* value = reinterpret_cast<UserTypeCell*>(cell);
      AssignUserType(address, value->block, value->type);
      break;
    }
    default:
      RaiseError(kInternalError);
  }
}

// Returns the address of the first word behind the constant, where the next instruction operand or
// opcode is read.
int32_t* ReadInlineConstant(int32_t* pc, int32_t typeCode, ValueCell* cell) {
  *cell = {};
  switch (typeCode) {
    case kTypeInteger:
      // An Integer fills a whole code word, of which the low 16 bits count: 65535 is read as -1.
      cell->integer = static_cast<int16_t>(*pc);
      return pc + 1;
    case kTypeInt32:
    case kTypeLong:
    case kTypeSingle:
      std::memcpy(&cell->longValue, pc, 4);
      return pc + 1;
    case kTypeAddress:
      // The word is widened with its sign, so -1 becomes a pointer with all bits set.
      cell->address = reinterpret_cast<void*>(static_cast<intptr_t>(*pc));
      return pc + 1;
    case kTypeDouble:
    case kTypeCurrency:
      std::memcpy(&cell->currency, pc, 8);
      return pc + 2;
    case kTypeString: {
      uint32_t length = static_cast<uint32_t>(*pc++);
      // An empty string is its length word alone; the word count used below would wrongly skip one
      // more.
      if (length == 0) {
        cell->string = {SharedEmptyText(), 0, 0};
        return pc;
      }
      // The cell points into the code itself, so the text is neither copied nor owned by the cell.
      cell->string = {reinterpret_cast<char*>(pc), length & BiStringLengthMask, 0};
      // The division leaves at least one byte behind the text: 3 bytes take 1 word, 4 bytes take
      // 2.
      return pc + length / 4 + 1;
    }
    case kTypeUserType: {
      // The storage of the value and the Type's declaration.
      auto* value = reinterpret_cast<UserTypeCell*>(cell);
      value->block = ObjectStorage(pc[0]);
      value->type = ObjectSymbol(pc[1]);
      if (!value->block || !value->type) RaiseError(kInternalError);
      return pc + 2;
    }
    case kTypeVariant: {
      std::memcpy(&cell->variant, pc, sizeof(VARIANT));
      pc += 4;
      // Other Variants are complete in the words just copied. A BSTR needs memory of its own, made
      // from the text that follows, and the cell then owns it.
      if (cell->variant.vt != VT_BSTR) return pc;
      return ReadInlineBstr(pc, &cell->variant);
    }
    default:
      RaiseError(kInternalError);
      return pc;
  }
}
