#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/zualloc.h"
#include "interpreter/bievsupport.h"
#include "symbols/bivalue.h"
#include "values/bistringvalue.h"
#include "values/bitextchars.h"

namespace {

// The caller frame whose pending cells take in the stack cell at index.
CallFrame* CallerHoldingCell(uint32_t index) {
  CallFrame* frame = CurrentFrame()->caller;
  while (frame->caller && frame->entryDepth > index) frame = frame->caller;
  return frame;
}

// Puts the record at the end of the frame's temporaries, behind those a
// general call counts from the front.
void AppendTemporary(CallFrame* frame, TemporaryRecord* record) {
  TemporaryRecord** end = &frame->temporaries;
  while (*end) end = &(*end)->next;
  *end = record;
}

}  // namespace

void ReleaseReplacedText(char* text, uint32_t length) {
  ThreadState* state = CurrentThreadState();
  CallFrame* frame = CurrentFrame();
  if ((length & BiStringLengthMask) == 0) return;
  if (state && state->stackBase && frame && frame->caller) {
    for (uint32_t i = 0; i < frame->entryDepth; ++i) {
      if (state->stackBase[i].string.text != text) continue;
      // A caller loaded this text before the call that is replacing it:
      // it stays until the end of that caller's statement.
      TemporaryRecord* record =
          static_cast<TemporaryRecord*>(ZuCalloc(1, sizeof(TemporaryRecord)));
      if (!record) break;  // nothing better to do than free it now
      record->typeCode = kTypeString;
      record->value.string = {text, length & BiStringLengthMask, 0};
      record->ownedString = true;
      AppendTemporary(CallerHoldingCell(i), record);
      return;
    }
  }
  FreeString(text, length);
}

void StoreString(BiString* target, char* text, uint32_t length) {
  BiString stored = (length & BiStringTemporary)
                        ? BiString{text, length & BiStringLengthMask, 0}
                        : CopyString(text, length & BiStringLengthMask);
  if (target->text != stored.text) ReleaseReplacedText(target->text, target->length);
  *target = stored;
}

BiString FixedToString(const char* buffer, int32_t length) {
  size_t size = length > 0 ? static_cast<size_t>(length) : 0;
  BiString text = TemporaryStringOf(std::string_view(buffer, size));
  bool allNul = size > 0 && std::all_of(buffer, buffer + size, [](char c) { return c == '\0'; });
  if (allNul) std::memset(text.text, ' ', size);
  return text;
}

void StoreFixedString(char* buffer, int32_t length, char* text, uint32_t textLength) {
  size_t size = length > 0 ? static_cast<size_t>(length) : 0;
  size_t copied = textLength & BiStringLengthMask;
  // A text too long keeps its whole characters, as LSet keeps them: a
  // character cut in two would leave a byte that is no text.
  if (copied > size)
    copied = CharactersFitting(text, static_cast<uint32_t>(copied), static_cast<uint32_t>(size));
  if (copied > 0) std::memcpy(buffer, text, copied);
  std::memset(buffer + copied, ' ', size - copied);
  FreeTemporaryString(text, textLength);
}

void AssignUserType(void* target, const void* source, BiSymbol* type) {
  if (target == source || !type || type->size <= 0) return;
  ClearValue(type, target, type);
  std::memcpy(target, source, static_cast<size_t>(type->size));
  CopyValue(type, target);
}
