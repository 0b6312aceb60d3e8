/*
 * Keeps the program's option statements as text in options_, each made of a prefix chosen by the
 * item's kind and the item's value. Items come from an event's payload or from an option set, and
 * both paths go through AppendOptionText.
 */
#include "engine/ziprogram.h"
#include "foundation/zuproperty.h"

namespace {

// The option text that an item of that kind begins with, or NULL.
const char* OptionPrefix(int32_t kind) {
  switch (kind) {
    case ZuPropertyKindOption: return "Option ";
    case ZuPropertyKindOptionCompatibility: return "Option Compatibility ";
    case ZuPropertyKindOptionCompare: return "Option Compare ";
    case ZuPropertyKindOptionBase: return "Option Base ";
    // The form the directive parser accepts.
    case ZuPropertyKindOptionTypeCheck: return "Option Type Checking ";
    default: return nullptr;
  }
}

}  // namespace

bool ZiProgramDecl::AppendOptionText(const ZuProperty* item) {
  const char* prefix = item != nullptr ? OptionPrefix(item->Kind()) : nullptr;
  if (prefix == nullptr) return false;
  ZuString value;
  item->GetValueText(value, -1);
  // An empty value adds no text, yet the item still counts as handled. A base item with the value
  // text 1 adds "Option Base 1".
  if (!value.IsEmpty()) options_.Add(ZuString(prefix).Concat(value), nullptr, false);
  return true;
}

int32_t ZiProgramDecl::ApplyOptionEvent(ZuEvent& event) {
  ZuPtrArray* items = event.Payload()->Items();
  if (items == nullptr) return -1;
  // Counting down keeps the indexes still to be visited valid after a removal. Items of other
  // kinds stay in the payload.
  for (int32_t i = items->Count() - 1; i >= 0; --i)
    if (AppendOptionText(static_cast<const ZuProperty*>(items->GetAt(i)))) items->RemoveAt(i);
  return 0;
}

void ZiProgramDecl::SetOptionTexts(const ZuOptionSet& options) {
  for (const ZuProperty* item : {options.Option(), options.Compatibility(), options.Compare(),
                                 options.Base(), options.TypeCheck()})
    AppendOptionText(item);
}
