#include <algorithm>
#include <vector>

#include "symbols/biimage_internal.h"
#include "symbols/biimage_reader.h"
#include "symbols/bitypes.h"
#include "symbols/bivalue_parts.h"

// A procedure's frame: every slot a call fills or clears lies inside it,
// aligned for its value, and the frame is no larger than its slots need,
// so that a call neither writes outside its locals nor allocates without
// bound. Slots lie apart, so that what a return clears in one is never
// read as another's.

bool HasSlotLayout(const BiSymbol* symbol) {
  switch (symbol->typeCode) {
    case kTypeVariant:
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeAddress:
    case kTypeString:
    case kTypeCString:
    case kTypeObject: return true;
    case kTypeUserType: return symbol->typeSymbol != nullptr;
    case kTypeArray: {
      if (HeldByDescriptor(symbol)) return true;
      const BiSymbol* element = symbol->typeSymbol;
      while (element && element->typeCode == kTypeArray) element = element->typeSymbol;
      return element && HasSlotLayout(element);
    }
    default: return false;
  }
}

namespace {

// The slot of a frame variable: a reference for a by-reference parameter,
// else the value's own storage.
TypeLayout FrameSlot(const BiSymbol* variable, bool parameter) {
  if (parameter && (variable->flags & kFlagByRef)) return kPointerLayout;
  return StorageLayout(variable);
}

}  // namespace

int64_t ImageReader::CheckFrameSlot(const BiSymbol* procedure, const BiSymbol* variable,
                                    bool parameter) const {
  const int64_t frameSize = procedure->kindWords.procedure.frameSize;
  // A local constant takes no slot: its value is the symbol's own.
  if (!parameter && variable->kind == kSymbolConstant) return 0;
  if (variable->kind != kSymbolVariable)
    ImageReadFail("a local of %s is a record of kind %d", PrintableText(procedure->name),
                  variable->kind);
  if (variable->storageClass != kStorageFrame) return 0;
  const bool byValue = !parameter || !(variable->flags & kFlagByRef);
  // A return clears only a defined slot: one without the mark would keep
  // what it holds.
  if (byValue && !(variable->flags & kFlagDefined))
    ImageReadFail("the local %s of %s has no storage", PrintableText(variable->name),
                  PrintableText(procedure->name));
  if ((byValue && (!HasSlotLayout(variable) || !ValueFits(variable))) ||
      !DeclaresObjectType(variable))
    ImageReadFail("the local %s of %s does not fit its type", PrintableText(variable->name),
                  PrintableText(procedure->name));
  const TypeLayout slot = FrameSlot(variable, parameter);
  const int64_t offset = variable->kindWords.variable.offset;
  // A return leaves the local "Me" alone: only the object slot a method's
  // frame keeps for it, the result of a procedure that gives an object, may
  // carry that mark (a Sub's object local so marked would never be let go).
  if (!parameter && (variable->flags & kFlagMe) &&
      (variable->typeCode != kTypeObject || procedure->typeCode != kTypeObject ||
       offset != procedure->kindWords.procedure.resultOffset))
    ImageReadFail("the local %s of %s is marked as Me", PrintableText(variable->name),
                  PrintableText(procedure->name));
  if (slot.alignment <= 0 || offset % slot.alignment != 0 || offset + slot.size > frameSize)
    ImageReadFail("the local %s of %s lies outside its frame", PrintableText(variable->name),
                  PrintableText(procedure->name));
  return offset + slot.size;
}

namespace {

// The bytes one frame slot takes.
struct SlotSpan {
  int64_t start;
  int64_t end;
  const BiSymbol* variable;
};

// The bytes a procedure's result takes in its frame: a value of its type; a
// fixed-length String or a user Type at the procedure's size.
int64_t ResultBytes(const BiSymbol* procedure) {
  switch (procedure->typeCode) {
    case kTypeUserType:
    case kTypeArray: return StorageLayout(procedure).size;
    case kTypeString:
      if (IsFixedLengthString(procedure)) return StorageLayout(procedure).size;
      return BuiltinTypeLayout(kTypeString).size;
    default: return BuiltinTypeLayout(procedure->typeCode).size;
  }
}

// The first slot that shares bytes with another, or NULL when they all lie
// apart.
const BiSymbol* OverlappingSlot(std::vector<SlotSpan>& spans) {
  std::sort(spans.begin(), spans.end(),
            [](const SlotSpan& a, const SlotSpan& b) { return a.start < b.start; });
  int64_t reached = 0;
  for (const SlotSpan& span : spans) {
    if (span.start < reached) return span.variable;
    reached = std::max(reached, span.end);
  }
  return nullptr;
}

}  // namespace

void ImageReader::CheckFrame(const BiSymbol* procedure) const {
  const ProcedureWords& words = procedure->kindWords.procedure;
  const bool hasResult = HasSlotLayout(procedure);
  const int64_t resultEnd = hasResult ? words.resultOffset + ResultBytes(procedure) : 0;
  std::vector<SlotSpan> spans;
  int64_t needed = hasResult ? words.resultOffset + StorageLayout(procedure).size : 0;
  if (hasResult && resultEnd > words.resultOffset)
    spans.push_back({words.resultOffset, resultEnd, procedure});
  const auto add = [&](const BiSymbol* variable, bool parameter) {
    const int64_t end = CheckFrameSlot(procedure, variable, parameter);
    if (end == 0) return;
    needed = std::max(needed, end);
    const int64_t start = variable->kindWords.variable.offset;
    // A constructor's Me is its result: the two name one slot.
    const bool isResult = hasResult && !parameter && (variable->flags & kFlagMe) &&
                          start == words.resultOffset && end == resultEnd;
    if (!isResult && end > start) spans.push_back({start, end, variable});
  };
  for (const BiSymbol* local = words.locals; local; local = local->sibling) add(local, false);
  for (const BiSymbol* parameter = words.parameters; parameter; parameter = parameter->sibling)
    add(parameter, true);
  if (words.frameSize > needed)
    ImageReadFail("the procedure %s has a frame of %d bytes where its locals need %d",
                  PrintableText(procedure->name), static_cast<int32_t>(words.frameSize),
                  static_cast<int32_t>(needed));
  if (const BiSymbol* shared = OverlappingSlot(spans))
    ImageReadFail("the local %s of %s shares its slot with another",
                  PrintableText(shared->name), PrintableText(procedure->name));
}
